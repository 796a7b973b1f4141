/*
 * Runs the engine's frames and works out when the next one is needed. RunFrame drives the task
 * queue, input, world and tweens in a fixed order, with each stage's hooks after its own work.
 * NextDue asks the same parts through StateDue, along with the registered due sources. The two
 * share worked_: a frame that found something due when it began is followed by another at once.
 */
#include "engine/scene/frame_loop.h"

#include <stdexcept>

#include "engine/base/log.h"

namespace eng {
namespace {
Engine* g_current = nullptr;
}

void MainLoopQueue::Post(std::function<void()> task) {
  std::function<void()> waker;
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    waker = waker_;
  }
  // Called on a copy after the lock is released, so a waker can call Size or SetWaker without
  // blocking on mutex_.
  if (waker) waker();
}

void MainLoopQueue::SetWaker(std::function<void()> waker) {
  std::lock_guard lock(mutex_);
  waker_ = std::move(waker);
}

void MainLoopQueue::RunPending() {
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // Tasks run without the lock, so they can post more; those land in tasks_ and wait for the
    // next call.
    batch.swap(tasks_);
  }
  for (auto& task : batch) World::Guard("host message", task);
}

std::size_t MainLoopQueue::Size() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

Engine::Engine() {
  if (g_current) throw std::logic_error("only one Engine may exist at a time");
  g_current = this;
}

Engine::~Engine() {
  // g_current is cleared last, so code run by this teardown can still reach Engine::Current().
  world_.DestroyAll();
  tweens_.KillAll();
  g_current = nullptr;
}

Engine& Engine::Current() {
  if (!g_current) throw std::logic_error("no Engine exists: create one before using scene objects");
  return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::Start(int buildIndex) { world_.LoadSceneNow(buildIndex); }

void Engine::RunHooks(Stage stage, float dt) {
  // Iterates over a copy, so a hook can add or remove hooks; one removed during the loop still
  // runs this time.
  for (auto& h : std::vector<HookEntry>(hooks_)) {
    if (h.stage == stage) World::Guard("engine stage hook", [&] { h.hook(dt); });
  }
}

void Engine::RunFrame(float dt) {
  if (quit_) return;
  inFrame_ = true;
  dt_ = dt;
  double before = now_;
  now_ += dt;
  ++frames_;
  // Judged before any stage changes the state: with a frame going from 1.000 to 1.016, a wait
  // ending at 1.010 counts as work. Until NextDue has been called once, every frame counts.
  worked_ = !paced_ || StateDue(before).By(now_);
  mainLoop_.RunPending();
  RunHooks(Stage::HostMessages, dt);
  input_.BeginFrame();
  RunHooks(Stage::Input, dt);
  world_.RunPendingFirstActive();
  RunHooks(Stage::PendingHooks, dt);
  world_.RunFrame(dt);
  RunHooks(Stage::Frame, dt);
  world_.RunRoutines(now_);
  RunHooks(Stage::Routines, dt);
  tweens_.Update(dt);
  RunHooks(Stage::Tweens, dt);
  world_.RunLateFrame(dt);
  RunHooks(Stage::LateFrame, dt);
  world_.CompletePendingLoad();
  RunHooks(Stage::SceneLoad, dt);
  RunHooks(Stage::Render, dt);
  inFrame_ = false;
}

Due Engine::StateDue(double asOf) const {
  if (mainLoop_.Size() > 0 || !input_.Settled() || tweens_.AnyPlaying()) return Due::Now();
  Due due = world_.NextDue(asOf);
  for (const auto& [id, source] : dueSources_) {
    if (due.IsNow()) break;
    due = Earliest(due, source(asOf));
  }
  return due;
}

Due Engine::NextDue() const {
  paced_ = true;
  if (worked_) return Due::Now();
  Due due = StateDue(now_);
  return due.By(now_) ? Due::Now() : due;
}

int Engine::AddDueSource(std::function<Due(double now)> source) {
  int id = nextDueSourceId_++;
  dueSources_.emplace_back(id, std::move(source));
  return id;
}

void Engine::RemoveDueSource(int id) {
  std::erase_if(dueSources_, [id](const auto& entry) { return entry.first == id; });
}

void Engine::SetFocus(bool focused) { world_.NotifyFocus(focused); }

void Engine::Quit() {
  if (quit_) return;
  world_.NotifyQuit();
  quit_ = true;
}

int Engine::AddStageHook(Stage stage, StageHook hook) {
  int id = nextHookId_++;
  hooks_.push_back({id, stage, std::move(hook)});
  return id;
}

void Engine::RemoveStageHook(int id) {
  std::erase_if(hooks_, [id](const HookEntry& h) { return h.id == id; });
}

void Engine::PostHostMessage(std::string objectName, std::string message, std::string text) {
  // The task owns the strings, since it runs after the caller has returned.
  mainLoop_.Post(
      [this, o = std::move(objectName), m = std::move(message), t = std::move(text)] { world_.SendMessage(o, m, t); });
}

namespace Time {
double Now() { return Engine::Current().Now(); }
float Delta() { return Engine::Current().DeltaTime(); }
}  // namespace Time

}  // namespace eng
