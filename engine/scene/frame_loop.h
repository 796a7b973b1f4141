#pragma once
// The frame loop. One frame runs these stages, always in this order:
//
//   1. host messages   queued from any thread, delivered in arrival order
//   2. input           this frame's raw events applied; UI clicks dispatched (the
//                      back key first, to a shown window's back button)
//   3. pending hooks   first-activation hooks queued since the last frame
//   4. frame ticks     OnFrame of every started, enabled component of an active object
//   5. routines        waiting routines whose wait has run out
//   6. tweens          every playing tween advanced by the frame's duration
//   7. late ticks      OnLateFrame
//   8. scene load      a load requested during the frame completes here, then
//                      the scene-loaded listeners run
//   9. render          whatever the frontend draws (nothing when headless)
//
// Game time advances at the start of a frame by that frame's duration, so
// everything inside frame k sees Time::Now() = sum of the durations so far.
//
// Whoever runs the frames may ask NextDue() when the next one is needed and
// sleep until then (or until an event comes): a frame is due at once while
// anything moves or waits to be handled, at a game time when all that is left
// is a routine's wait or a component's timer, never when only an event can
// change what is shown. A frame of any lesser length shows the same.
// Systems outside the scene core (UI event dispatch, renderer, transcript)
// attach to a stage with AddStageHook and run after the stage's own work.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/scene/due.h"
#include "engine/scene/input.h"
#include "engine/scene/tween.h"
#include "engine/scene/world.h"

namespace eng {

enum class Stage { HostMessages, Input, PendingHooks, Frame, Routines, Tweens, LateFrame, SceneLoad, Render };

// Tasks posted from any thread, run on the main loop in the order they arrived.
class MainLoopQueue {
 public:
  void Post(std::function<void()> task);
  // Runs the tasks that were queued when the call began.
  void RunPending();
  std::size_t Size() const;
  // Called after every Post, on the posting thread: a loop that sleeps
  // between frames wakes by it. Thread-safe; empty: none.
  void SetWaker(std::function<void()> waker);

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  std::function<void()> waker_;
};

class Engine {
 public:
  Engine();  // becomes the current engine; only one at a time
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  World& GetWorld() { return world_; }
  Input& GetInput() { return input_; }
  TweenManager& Tweens() { return tweens_; }
  MainLoopQueue& MainLoop() { return mainLoop_; }

  // Loads the first scene now (before the first frame).
  void Start(int buildIndex = 0);
  void RunFrame(float dt);
  void SetFocus(bool focused);
  // Quit hooks run; the loop stops.
  void Quit();
  bool QuitRequested() const { return quit_; }

  double Now() const { return now_; }
  float DeltaTime() const { return dt_; }
  std::uint64_t FrameCount() const { return frames_; }
  bool InFrame() const { return inFrame_; }

  using StageHook = std::function<void(float dt)>;
  int AddStageHook(Stage stage, StageHook hook);
  void RemoveStageHook(int id);

  // Host message: delivered at the start of the next frame (thread-safe).
  void PostHostMessage(std::string objectName, std::string message, std::string text);

  // When the next frame is needed. At once while a host message or input is
  // waiting, a tween plays, a hook or scene load is pending, a routine waits
  // for the next frame or a component ticks without saying when it is due;
  // and once after every frame that had something to do, so what it changed
  // late (a layout, a scroll limit) reaches a frame too. Otherwise the
  // earliest routine wait, component report and due source, or Never.
  Due NextDue() const;
  // Something outside the scene that wants frames (audio waiting to start,
  // a window that lost its picture); asked by NextDue with the game time.
  int AddDueSource(std::function<Due(double now)> source);
  void RemoveDueSource(int id);

 private:
  void RunHooks(Stage stage, float dt);
  // What is due by the state as it stood at game time `asOf`.
  Due StateDue(double asOf) const;

  World world_;
  Input input_;
  TweenManager tweens_;
  MainLoopQueue mainLoop_;
  double now_ = 0;
  float dt_ = 0;
  std::uint64_t frames_ = 0;
  bool inFrame_ = false;
  bool quit_ = false;
  struct HookEntry {
    int id;
    Stage stage;
    StageHook hook;
  };
  std::vector<HookEntry> hooks_;
  int nextHookId_ = 1;
  std::vector<std::pair<int, std::function<Due(double)>>> dueSources_;
  int nextDueSourceId_ = 1;
  mutable bool paced_ = false;  // someone asks NextDue: frames note whether they had work
  bool worked_ = false;         // the last frame had something to do
};

// Game time of the current engine.
namespace Time {
double Now();
float Delta();
}  // namespace Time

}  // namespace eng
