#include "wiring/launch.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/std_compat.h"
#include "engine/ui/text_layout.h"
#include "wiring/command_line.h"
#include "wiring/game_app.h"
#include "wiring/scenario/runner.h"
#include "wiring/scenario/scenario.h"
#include "wiring/scenario/transcript.h"

#if LIECHAT_WINDOW
#include <SDL.h>

#include "engine/audio/sdl/sdl_audio.h"
#include "engine/scene/frame_pacer.h"
#include "frontend/capture.h"
#include "frontend/prefetch.h"
#include "frontend/renderer.h"
#include "frontend/window.h"
#endif

namespace {

// SIGTERM, SIGINT and SIGHUP end a run as quitting does, in every mode: the
// game's quit hooks run (the record is saved) at the start of the next frame,
// or when the run ends first, and the process then ends by that signal. A run
// stuck inside a frame (a host call that never returns) ends by the signal all
// the same after a grace period, unsaved, as it does at a second signal.
volatile std::sig_atomic_t g_stopSignal = 0;
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr unsigned kGraceSeconds = 5;
// The handler writes a byte here, and a thread waiting on it wakes the main
// loop: a window asleep until its next event must see the signal too.
int g_signalPipe[2] = {-1, -1};

void WriteSignalByte() {
  if (g_signalPipe[1] < 0) return;
  char byte = 0;
  [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &byte, 1);
}

// Only async-signal-safe calls in here: signal, raise, alarm.
void EndByStopSignal(int) {
  std::signal(g_stopSignal, SIG_DFL);
  std::raise(g_stopSignal);
}

void OnStopSignal(int signo) {
  if (g_stopSignal) {
    std::signal(signo, SIG_DFL);
    std::raise(signo);
    return;
  }
  g_stopSignal = signo;
  alarm(kGraceSeconds);
  WriteSignalByte();
}

// An app that runs the game keeps its process's signals: there it does nothing.
class QuitOnSignals {
 public:
  QuitOnSignals(eng::Engine& engine, Launcher launcher) : engine_(engine) {
    if (launcher != Launcher::Executable) return;
    struct sigaction grace {};
    grace.sa_handler = EndByStopSignal;
    sigemptyset(&grace.sa_mask);
    sigaction(SIGALRM, &grace, nullptr);
    for (int s : kStopSignals) {
      struct sigaction action {};
      action.sa_handler = OnStopSignal;
      sigemptyset(&action.sa_mask);
      sigaction(s, &action, nullptr);
    }
    hook_ = engine_.AddStageHook(eng::Stage::HostMessages, [this](float) {
      if (g_stopSignal) engine_.Quit();
    });
    // Where no thread can start (a web build), nothing sleeps between frames to wake.
    if (compat::kThreads && (g_signalPipe[0] >= 0 || pipe2(g_signalPipe, O_CLOEXEC) == 0)) {
      watcher_ = std::thread([this] {
        char byte = 0;
        while (read(g_signalPipe[0], &byte, 1) == 1 && !done_) engine_.MainLoop().Post([] {});
      });
    }
  }
  ~QuitOnSignals() {
    if (!hook_) return;
    if (watcher_.joinable()) {
      done_ = true;
      WriteSignalByte();
      watcher_.join();
    }
    engine_.RemoveStageHook(hook_);
    if (g_stopSignal) engine_.Quit();
  }
  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

  // Called last: a caught signal ends the process as it would have without us.
  static void EndIfCaught() {
    if (!g_stopSignal) return;
    std::signal(g_stopSignal, SIG_DFL);
    std::raise(g_stopSignal);
  }

 private:
  eng::Engine& engine_;
  int hook_ = 0;
  std::thread watcher_;
  std::atomic<bool> done_{false};
};

// A transcript that cannot take more (a full disk, /dev/full) ends the run as
// quitting does, at the next frame: what follows would be lost.
class StopWhenTranscriptFails {
 public:
  StopWhenTranscriptFails(eng::Engine& engine, std::ostream& out) : engine_(engine) {
    hook_ = engine_.AddStageHook(eng::Stage::HostMessages, [this, &out](float) {
      if (!out && !engine_.QuitRequested()) engine_.Quit();
    });
  }
  ~StopWhenTranscriptFails() { engine_.RemoveStageHook(hook_); }
  StopWhenTranscriptFails(const StopWhenTranscriptFails&) = delete;
  StopWhenTranscriptFails& operator=(const StopWhenTranscriptFails&) = delete;

 private:
  eng::Engine& engine_;
  int hook_ = 0;
};

// Whether the whole transcript reached its file; if not, says so once.
bool TranscriptWritten(std::ostream& out, const std::string& name) {
  out.flush();
  if (out) return true;
  std::cerr << "liechat: cannot write the transcript to " << name << "; the run was stopped there\n";
  return false;
}

// The run that an app's Java threads reach (pause, resume, low memory): set
// while a game runs, and only then.
std::mutex g_runningMutex;
eng::Engine* g_running = nullptr;
std::vector<std::function<void()>>* g_dropCaches = nullptr;

// Marks a run as the running one for as long as it lives. What it lets go
// of on low memory is added to `drops` (main loop only).
class RunningGame {
 public:
  explicit RunningGame(eng::Engine& engine) {
    std::lock_guard lock(g_runningMutex);
    g_running = &engine;
    g_dropCaches = &drops_;
    drops_.push_back([] {
      std::size_t advances = eng::CachedAdvanceCount();
      eng::SetFontPath(eng::FontPath());  // closes the font; it opens again on first use
      eng::Log::Info("low memory: let go of the font and " + std::to_string(advances) + " glyph advances");
    });
  }
  ~RunningGame() {
    std::lock_guard lock(g_runningMutex);
    g_running = nullptr;
    g_dropCaches = nullptr;
  }
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  void AddDrop(std::function<void()> drop) { drops_.push_back(std::move(drop)); }

 private:
  std::vector<std::function<void()>> drops_;
};

#if LIECHAT_WINDOW

void Screenshot(GameApp& app, const std::string& file) {
  front::SaveScreenshot(app.Engine().GetWorld(), app.Engine().Now(), file);
}

// --window: a scenario's frames drawn in a real window as they run (on the
// virtual clock, as fast as they come).
class ScenarioWindow {
 public:
  ScenarioWindow(GameApp& app, bool on) : engine_(app.Engine()) {
    if (!on) return;
    window_.emplace(front::Window::Options{.bottomBand = app.Engine().GetWorld().BottomBand()});
    renderer_.emplace(window_->Renderer());
    hook_ = engine_.AddStageHook(eng::Stage::Render, [this](float) {
      renderer_->Draw(engine_.GetWorld(), engine_.Now());
      window_->Present();
    });
  }
  ~ScenarioWindow() {
    if (hook_) engine_.RemoveStageHook(hook_);
  }
  ScenarioWindow(const ScenarioWindow&) = delete;
  ScenarioWindow& operator=(const ScenarioWindow&) = delete;

 private:
  eng::Engine& engine_;
  std::optional<front::Window> window_;
  std::optional<front::SceneRenderer> renderer_;
  int hook_ = 0;
};
#else
class ScenarioWindow {
 public:
  ScenarioWindow(GameApp&, bool on) {
    if (on) throw std::runtime_error("this build has no window (SDL2 was not found)");
  }
};

void Screenshot(GameApp&, const std::string&) {
  throw std::runtime_error("this build has no renderer (SDL2 was not found)");
}
#endif

int RunHeadless(const AppOptions& options, const std::optional<std::string>& screenshot, Launcher launcher) {
  std::vector<scenario::Command> commands;
  std::string scriptName = options.script.value_or("-");
  try {
    if (scriptName == "-") {
      commands = scenario::Parse(std::cin);
    } else {
      std::ifstream in(scriptName);
      if (!in) {
        std::cerr << "liechat: cannot read the scenario " << scriptName << "\n";
        return 2;
      }
      commands = scenario::Parse(in);
    }
  } catch (const scenario::ParseError& e) {
    std::cerr << "liechat: " << scriptName << ": " << e.what() << "\n";
    return 2;
  }

  std::ofstream file;
  std::ostream* out = &std::cout;
  if (options.transcript) {
    file.open(*options.transcript);
    if (!file) {
      std::cerr << "liechat: cannot write the transcript " << *options.transcript << "\n";
      return 2;
    }
    out = &file;
  }

  // Log lines go to the transcript while the game runs.
  struct ConsoleOff {
    ConsoleOff() { eng::Log::SetConsoleEnabled(false); }
    ~ConsoleOff() { eng::Log::SetConsoleEnabled(true); }
  };
  std::optional<ConsoleOff> consoleOff(std::in_place);
  GameApp app(options);
  RunningGame running(app.Engine());
  bool ok;
  {
    ScenarioWindow window(app, options.window);
    scenario::Transcript transcript(*out, app.Engine(), app.Control(), app.Audio(), app.DataDir());
    scenario::Runner runner(app, transcript);
    runner.SetScreenshot([&app](const std::string& f) { Screenshot(app, f); });
    QuitOnSignals signals(app.Engine(), launcher);
    StopWhenTranscriptFails stop(app.Engine(), *out);
    // The host answers as the scenario's first hostcfg lines say from the very start.
    std::size_t first = 0;
    while (first < commands.size() && commands[first].name == "hostcfg") ++first;
    std::vector<scenario::Command> prelude(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(first));
    commands.erase(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(first));
    ok = runner.Run(prelude);
    app.Start();
    ok = ok && runner.Run(commands);
  }
  consoleOff.reset();
  if (ok && screenshot) Screenshot(app, *screenshot);
  int status = ok ? 0 : 1;
  if (!TranscriptWritten(*out, options.transcript.value_or("standard output"))) status = 1;
  // A scripted run whose record was not saved has not done its job, whatever the scenario said.
  if (app.SaveFailures() > 0) {
    std::cerr << "liechat: " << app.SaveFailures() << (app.SaveFailures() == 1 ? " save" : " saves")
              << " failed; the transcript's log says why\n";
    status = 1;
  }
  return status;
}

#if LIECHAT_WINDOW
// SDL_mixer on the default device, opened once the first frame is shown
// (OpenWindowAudio): the window does not wait for the device. Without one the
// game plays on silently.
AudioBackend WindowAudio(eng::AudioItems items, eng::SdlAudio*& sdlOut) {
  try {
    auto sdl = std::make_unique<eng::SdlAudio>(items, eng::SdlAudio::Deferred{});
    eng::SdlAudio* raw = sdl.get();
    sdlOut = raw;
    return {std::move(sdl), [raw](float dt) { raw->Advance(dt); }, [raw](double now) { return raw->NextDue(now); }};
  } catch (const std::exception& e) {
    eng::Log::Info(std::string("audio: ") + e.what() + "; playing without sound");
    return SilentAudioBackend(std::move(items));
  }
}

void OpenWindowAudio(eng::SdlAudio* sdl) {
  if (!sdl) return;
  try {
    sdl->OpenDevice();
  } catch (const std::exception& e) {
    eng::Log::Info(std::string("audio: ") + e.what() + "; playing without sound");
  }
}

// The window's clock and its sleep, for the frame pacer.
class WindowClock : public eng::FramePacer::Clock {
 public:
  WindowClock(front::Window& window, eng::Engine& engine) : window_(window), engine_(engine) {}
  double Seconds() override { return front::Window::Seconds(); }
  bool Wait(double until) override { return window_.WaitEvent(engine_, until); }

 private:
  front::Window& window_;
  eng::Engine& engine_;
};

}  // namespace

// Everything a windowed run holds while its frames run, in the order it is
// set up (and the reverse of the order it is ended in).
struct WindowedRun::State {
  State(const AppOptions& options, Launcher launcher)
      : transcriptName(options.transcript),
        transcriptFile(OpenTranscript(options.transcript)),
        app(options, [this](eng::AudioItems items) { return WindowAudio(std::move(items), sdlAudio); }),
        running(app.Engine()) {
    // A played session can be written down too, to turn it into a scenario test.
    if (transcriptName) {
      transcript.emplace(transcriptFile, app.Engine(), app.Control(), app.Toolkit(), app.DataDir());
      stop.emplace(app.Engine(), transcriptFile);
    }
    signals.emplace(app.Engine(), launcher);
    // Without the desktop host nothing answers the game: show what it asks
    // (a transcript has the calls already).
    if (!transcript && !app.Desktop())
      hostLog = app.Control().AddObserver([](std::string_view line) { eng::Log::Info("host: " + std::string(line)); });
    // The start scene is loaded before the window opens: its pictures decode
    // while the display makes the window, most of the wait before the first frame.
    app.Start();
    prefetch.emplace(front::SpritesInView(app.Engine().GetWorld()));
    window.emplace(front::Window::Options{.bottomBand = app.Engine().GetWorld().BottomBand()});
    renderer.emplace(window->Renderer());
    renderer->UsePrefetch(&*prefetch);
    running.AddDrop([this] {
      eng::Log::Info("low memory: let go of " + std::to_string(renderer->DropCaches()) + " textures and glyphs");
    });
    eng::Engine& engine = app.Engine();
    // A frame that looks as the last one did is not drawn again: a still
    // screen (a chat waiting for its reply, the level select) costs no drawing.
    engine.AddStageHook(eng::Stage::Render, [this, &engine](float) {
      if (renderer->DrawIfChanged(engine.GetWorld(), engine.Now(), window->TakeExposed())) window->Present();
    });
    eng::Log::Info("liechat: seed " + std::to_string(app.Seed()));
  }

  static std::ofstream OpenTranscript(const std::optional<std::string>& name) {
    std::ofstream file;
    if (!name) return file;
    file.open(*name);
    if (!file) throw UsageError("cannot write the transcript " + *name);
    return file;
  }

  // Once the first frame is shown.
  void FirstFrameShown() {
    eng::Log::Info("window: first frame shown");
    renderer->UsePrefetch(nullptr);
    prefetch.reset();  // what the first frame did not draw is read when it is
    OpenWindowAudio(std::exchange(sdlAudio, nullptr));
  }

  std::optional<std::string> transcriptName;
  std::ofstream transcriptFile;
  eng::SdlAudio* sdlAudio = nullptr;
  GameApp app;
  RunningGame running;
  std::optional<scenario::Transcript> transcript;
  std::optional<StopWhenTranscriptFails> stop;
  std::optional<QuitOnSignals> signals;
  int hostLog = 0;
  std::optional<front::SpritePrefetch> prefetch;
  std::optional<front::Window> window;
  std::optional<front::SceneRenderer> renderer;
};

WindowedRun::WindowedRun(const AppOptions& options, Launcher launcher)
    : state_(std::make_unique<State>(options, launcher)) {}

WindowedRun::~WindowedRun() = default;

int WindowedRun::Run() {
  front::Window& window = *state_->window;
  GameApp& app = state_->app;
  eng::Engine& engine = app.Engine();
  // Between frames the window sleeps until the next due time or event; a
  // task posted from another thread (a host's answer, a signal) wakes it.
  engine.MainLoop().SetWaker([&window] { window.Wake(); });
  struct Waker {
    eng::Engine& engine;
    ~Waker() { engine.MainLoop().SetWaker({}); }
  } waker{engine};
  WindowClock clock(window, engine);
  eng::FramePacer pacer(engine, clock, [&app](float dt) { app.RunFrame(dt); });
  window.PumpEvents(engine);
  if (!engine.QuitRequested()) {
    pacer.RunFirstFrame();
    state_->FirstFrameShown();
    pacer.Restart();  // game time does not count the device's opening
  }
  while (!engine.QuitRequested()) {
    window.PumpEvents(engine);
    if (engine.QuitRequested()) break;
    pacer.RunNextFrame();
  }
  eng::Log::Info("window: " + std::to_string(pacer.Frames()) + " frames and " + std::to_string(pacer.Sleeps()) +
                 " sleeps in " + std::to_string(static_cast<int>(std::lround(engine.Now()))) + " s of game time");
  return End();
}

bool WindowedRun::Frame(float dt) {
  GameApp& app = state_->app;
  eng::Engine& engine = app.Engine();
  if (engine.QuitRequested()) return false;
  state_->window->PumpEvents(engine);
  if (engine.QuitRequested()) return false;
  app.RunFrame(dt);
  if (engine.FrameCount() == 1) state_->FirstFrameShown();
  return !engine.QuitRequested();
}

int WindowedRun::Finish() {
  eng::Engine& engine = state_->app.Engine();
  eng::Log::Info("window: " + std::to_string(engine.FrameCount()) + " frames in " +
                 std::to_string(static_cast<int>(std::lround(engine.Now()))) + " s of game time");
  return End();
}

int WindowedRun::End() {
  if (state_->hostLog) state_->app.Control().RemoveObserver(std::exchange(state_->hostLog, 0));
  state_->transcript.reset();
  state_->stop.reset();
  const auto& name = state_->transcriptName;
  return name && !TranscriptWritten(state_->transcriptFile, *name) ? 1 : 0;
}

namespace {

int RunWindowed(const AppOptions& options, Launcher launcher) { return WindowedRun(options, launcher).Run(); }
#else
int RunWindowed(const AppOptions&, Launcher) {
  std::cerr << "liechat: this build has no window (SDL2 was not found); run it with --headless --script FILE\n";
  return 1;
}
#endif

}  // namespace

int RunGame(const std::vector<std::string>& args, const Embedding* embedding) {
  Launcher launcher = embedding ? Launcher::Embedded : Launcher::Executable;
  CommandLine line;
  try {
    line = ParseCommandLine(args, launcher);
  } catch (const UsageError& e) {
    std::cerr << "liechat: " << e.what() << "\n";
    return 2;
  }
  if (line.help) {
    std::cout << Usage(launcher);
    return 0;
  }
  AppOptions& options = line.options;
  if (embedding) {
    options.programFile = embedding->libraryFile;
    options.jvm.vm = embedding->vm;
    options.jvm.activityObject = embedding->activity;
  }
  try {
    int status = options.headless ? RunHeadless(options, line.screenshot, launcher) : RunWindowed(options, launcher);
    if (launcher == Launcher::Executable) QuitOnSignals::EndIfCaught();
    return status;
  } catch (const UsageError& e) {  // an option that names nothing the run can use
    std::cerr << "liechat: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "liechat: " << e.what() << "\n";
    return 1;
  }
}

void PostFocus(bool focused) {
  std::lock_guard lock(g_runningMutex);
  if (!g_running) return;
  eng::Engine* engine = g_running;
  engine->MainLoop().Post([engine, focused] { engine->SetFocus(focused); });
}

void PostLowMemory() {
  std::lock_guard lock(g_runningMutex);
  if (!g_running) return;
  g_running->MainLoop().Post([] {
    std::vector<std::function<void()>> drops;
    {
      std::lock_guard lock(g_runningMutex);
      if (g_dropCaches) drops = *g_dropCaches;
    }
    for (auto& drop : drops) drop();
  });
}
