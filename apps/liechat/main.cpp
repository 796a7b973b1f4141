// liechat: the game. Windowed by default, with the desktop host; --headless /
// --script run it on a virtual clock with the recording host (or --host
// desktop), writing a transcript.
#include <CLI/CLI.hpp>

#include <signal.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "engine/base/log.h"
#include "wiring/game_app.h"
#include "wiring/scenario/runner.h"
#include "wiring/scenario/scenario.h"
#include "wiring/scenario/transcript.h"

#if LIECHAT_WINDOW
#include <SDL.h>

#include "engine/audio/sdl/sdl_audio.h"
#include "frontend/capture.h"
#include "frontend/renderer.h"
#include "frontend/window.h"
#endif

namespace {

// SIGTERM, SIGINT and SIGHUP end a run as quitting does, in every mode: the
// game's quit hooks run (the record is saved) at the start of the next frame,
// or when the run ends first, and the process then ends by that signal.
volatile std::sig_atomic_t g_stopSignal = 0;
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Turns a caught signal into an ordinary engine quit. The handler only stores the number, as
// little else may be done inside a signal handler; the stage hook and the destructor act on it
// later in normal code. It keeps a reference to the engine, so declare it after the GameApp: it is
// then destroyed first, while the engine still exists.
class QuitOnSignals {
 public:
  explicit QuitOnSignals(eng::Engine& engine) : engine_(engine) {
    for (int s : kStopSignals) {
      // Zeroed flags mean no SA_RESTART, so a system call blocked when the signal arrives can
      // return early with EINTR.
      struct sigaction action {};
      action.sa_handler = [](int signo) { g_stopSignal = signo; };
      sigemptyset(&action.sa_mask);
      sigaction(s, &action, nullptr);
    }
    // Polled once a frame at the HostMessages stage. The captured this is why the class cannot be
    // copied and why the destructor has to remove the hook.
    hook_ = engine_.AddStageHook(eng::Stage::HostMessages, [this](float) {
      if (g_stopSignal) engine_.Quit();
    });
  }
  ~QuitOnSignals() {
    // The hook goes first because it points at this object. The second look at the flag covers a
    // signal that arrived after the last frame's poll. The handlers stay installed, so a signal
    // during the rest of the teardown is still recorded for EndIfCaught.
    engine_.RemoveStageHook(hook_);
    if (g_stopSignal) engine_.Quit();
  }
  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

  // Called last: a caught signal ends the process as it would have without us.
  static void EndIfCaught() {
    if (!g_stopSignal) return;
    // The default action has to be back before the raise, or the handler would just store the
    // number again and the process would carry on. The parent then sees a death by signal: a shell
    // reports 143 for SIGTERM (128 + 15).
    std::signal(g_stopSignal, SIG_DFL);
    std::raise(g_stopSignal);
  }

 private:
  eng::Engine& engine_;
  int hook_ = 0;
};

// --seed takes the decimal text of a 64-bit seed, nothing else.
std::string CheckSeed(const std::string& text) {
  // Returns an empty string for a good seed and the error text otherwise, as a CLI11 validator
  // does. from_chars skips no spaces and takes no sign for an unsigned type. "12x" stops at the x,
  // so end is not the end of the text; 18446744073709551616 is one too many and sets ec. Both are
  // refused.
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) return {};
  // Quotes at most 40 characters of the input, with dots when it was cut, so a huge argument
  // cannot flood the message.
  return "\"" + text.substr(0, 40) + (text.size() > 40 ? "...\"" : "\"") +
         " is not a seed: give a whole number from 0 to 18446744073709551615";
}

#if LIECHAT_WINDOW

// A frame never covers more game time than this, however long the process
// was stopped (a debugger, a dragged window).
constexpr float kMaxFrameSeconds = 0.1f;
constexpr Uint64 kFrameMillis = 16;

void Screenshot(GameApp& app, const std::string& file) {
  front::SaveScreenshot(app.Engine().GetWorld(), app.Engine().Now(), file);
}

// --window: a scenario's frames drawn in a real window as they run (on the
// virtual clock, as fast as they come).
class ScenarioWindow {
 public:
  // With on false nothing is opened: both optionals stay empty and hook_ stays 0, which the
  // destructor reads as no hook to remove.
  ScenarioWindow(GameApp& app, bool on) : engine_(app.Engine()) {
    if (!on) return;
    window_.emplace(front::Window::Options{});
    renderer_.emplace(window_->Renderer());
    hook_ = engine_.AddStageHook(eng::Stage::Render, [this](float) {
      renderer_->Draw(engine_.GetWorld(), engine_.Now());
      window_->Present();
    });
  }
  ~ScenarioWindow() {
    // The hook uses renderer_ and window_, so it is removed before the members go. They are then
    // destroyed in reverse order, the renderer before the window whose SDL renderer it draws with;
    // keep their declaration order.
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
// Same interface as the windowed class, so RunHeadless needs no conditional code. It throws only
// when a window was asked for, and main turns that into a message and status 1.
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

// Returns 0 when every command passed, 1 when the run failed, and 2 when the scenario or
// transcript file cannot be used. The whole scenario is parsed before the game is built, so a
// syntax error on its last line stops the run before anything has happened.
int RunHeadless(const AppOptions& options, const std::optional<std::string>& screenshot) {
  std::vector<scenario::Command> commands;
  // Plain --headless without --script reads the scenario from standard input, just as --script -
  // does.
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
  // Points at standard output unless a file was asked for. The file stream is declared before the
  // game and the transcript, so it outlives everything that writes to it.
  std::ostream* out = &std::cout;
  if (options.transcript) {
    file.open(*options.transcript);
    if (!file) {
      std::cerr << "liechat: cannot write the transcript " << *options.transcript << "\n";
      return 2;
    }
    out = &file;
  }

  eng::Log::SetConsoleEnabled(false);  // log lines go to the transcript
  GameApp app(options);
  bool ok;
  {
    // These objects share a block of their own so that they end before the screenshot below and
    // before console logging returns. They go in reverse order: signals first, so a late quit is
    // requested while the runner, transcript and window still exist.
    ScenarioWindow window(app, options.window);
    scenario::Transcript transcript(*out, app.Engine(), app.Control(), app.Audio(), app.DataDir());
    scenario::Runner runner(app, transcript);
    runner.SetScreenshot([&app](const std::string& f) { Screenshot(app, f); });
    QuitOnSignals signals(app.Engine());
    // The host answers as the scenario's first hostcfg lines say from the very start.
    std::size_t first = 0;
    while (first < commands.size() && commands[first].name == "hostcfg") ++first;
    // Splits off the leading run of hostcfg lines. For hostcfg, hostcfg, tap, hostcfg, first is 2:
    // the prelude gets two commands, and tap and the last hostcfg stay in commands to run in their
    // place after Start.
    std::vector<scenario::Command> prelude(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(first));
    commands.erase(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(first));
    ok = runner.Run(prelude);
    app.Start();
    // Start runs even when the prelude failed, but the short circuit then skips the remaining
    // commands and the result stays false.
    ok = ok && runner.Run(commands);
  }
  eng::Log::SetConsoleEnabled(true);
  // Taken only after a scenario that passed, while app is still alive and its world holds the
  // final scene.
  if (ok && screenshot) Screenshot(app, *screenshot);
  return ok ? 0 : 1;
}

#if LIECHAT_WINDOW
// SDL_mixer on the default device; without one the game plays on silently.
AudioBackend WindowAudio(eng::AudioItems items) {
  try {
    // items is passed without a move because the catch below still needs it for the silent
    // backend.
    auto sdl = std::make_unique<eng::SdlAudio>(items);
    eng::SdlAudio* raw = sdl.get();
    // raw is read before the pointer is moved. Moving a unique_ptr leaves the object where it is,
    // so the callback stays valid for as long as the returned backend keeps its audio object.
    return {std::move(sdl), [raw](float dt) { raw->Advance(dt); }};
  } catch (const std::exception& e) {
    eng::Log::Info(std::string("audio: ") + e.what() + "; playing without sound");
    return SilentAudioBackend(std::move(items));
  }
}

// Opens the transcript before the window, so a bad path ends with status 2 and no window flashes
// up. The window is made before the game and so outlives it.
int RunWindowed(const AppOptions& options) {
  std::ofstream transcriptFile;
  if (options.transcript) {
    transcriptFile.open(*options.transcript);
    if (!transcriptFile) {
      std::cerr << "liechat: cannot write the transcript " << *options.transcript << "\n";
      return 2;
    }
  }
  front::Window window({});
  GameApp app(options, WindowAudio);
  // A played session can be written down too, to turn it into a scenario test.
  std::optional<scenario::Transcript> transcript;
  if (options.transcript) transcript.emplace(transcriptFile, app.Engine(), app.Control(), app.Toolkit(), app.DataDir());
  // Without the desktop host nothing answers the game: show what it asks
  // (a transcript has the calls already).
  QuitOnSignals signals(app.Engine());
  // The condition groups as (transcript or desktop host) ? 0 : observer. Zero means that no
  // observer was added, and the check after the loop relies on that.
  int hostLog = transcript || app.Desktop() ? 0 : app.Control().AddObserver([](std::string_view line) {
    eng::Log::Info("host: " + std::string(line));
  });
  front::SceneRenderer renderer(window.Renderer());
  eng::Engine& engine = app.Engine();
  // Drawing and presenting hang on the engine's Render stage, which is why the loop below has no
  // draw call of its own.
  engine.AddStageHook(eng::Stage::Render, [&](float) {
    renderer.Draw(engine.GetWorld(), engine.Now());
    window.Present();
  });
  eng::Log::Info("liechat: seed " + std::to_string(app.Seed()));
  app.Start();
  Uint64 frameStart = SDL_GetTicks64();
  // The first frame has no earlier one to measure, so it is given a sixtieth of a second.
  float dt = 1.0f / 60;
  while (!engine.QuitRequested()) {
    window.PumpEvents(engine);
    // Pumping events can itself bring a quit, and no further frame should run after that.
    if (engine.QuitRequested()) break;
    app.RunFrame(dt);
    // Not every vsync blocks (virtual displays): never run faster than ~60 fps.
    Uint64 now = SDL_GetTicks64();
    // A frame that took 5 ms sleeps for 11. The clock is read again afterwards because SDL_Delay
    // may sleep longer than asked, and dt has to cover the real time.
    if (now - frameStart < kFrameMillis) {
      SDL_Delay(static_cast<Uint32>(kFrameMillis - (now - frameStart)));
      now = SDL_GetTicks64();
    }
    // Measured from frame start to frame start, sleep included: 16 ms gives 0.016, while a stop of
    // 5 seconds gives 0.1, so the game slows down rather than jumping ahead.
    dt = std::min(kMaxFrameSeconds, static_cast<float>(now - frameStart) / 1000.0f);
    frameStart = now;
  }
  eng::Log::Info("window: " + std::to_string(engine.FrameCount()) + " frames in " +
                 std::to_string(static_cast<int>(std::lround(engine.Now()))) + " s of game time");
  if (hostLog) app.Control().RemoveObserver(hostLog);
  transcript.reset();
  return 0;
}
#else
int RunWindowed(const AppOptions&) {
  std::cerr << "liechat: this build has no window (SDL2 was not found); run it with --headless --script FILE\n";
  return 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"liechat - a chat puzzle game: tell the truth, or lie"};
  cli.footer(
      "Without options the game opens in a window with the desktop host (fake ads, nothing leaves the machine).\n"
      "Scenario files: docs/scenarios.md.");
  AppOptions options;
  std::vector<std::string> overlays;
  std::string seed;
  cli.add_option("--content", overlays, "add a content overlay folder (repeatable)")->type_name("DIR");
  cli.add_option("--data-dir", options.dataDir,
                 "the folder of the save file and preferences (default $XDG_DATA_HOME/liechat)")
      ->type_name("DIR");
  cli.add_flag("--headless", options.headless,
               "no window, no audio device, virtual clock, recording host (unless --host)");
  auto* script = cli.add_option("--script", "drive the game from a scenario file (- = stdin); implies --headless")
                     ->type_name("FILE");
  auto* transcript =
      cli.add_option("--transcript",
                     "where the transcript goes (default: standard output when headless, none in a window)")
          ->type_name("FILE");
  // Kept as text so that CheckSeed can judge the exact characters typed; it becomes a number only
  // after the parse.
  auto* seedOption = cli.add_option("--seed", seed, "seed of the game's random numbers (0 to 18446744073709551615)")
                         ->type_name("N")
                         ->check(CLI::Validator(CheckSeed, ""));
  auto* screenshot =
      cli.add_option("--screenshot", "with --script: after the scenario, draw the scene into this PNG file")
          ->type_name("FILE");
  auto* hostOption =
      cli.add_option(
             "--host", options.host,
             "which host answers the game: desktop (fake ads, host screens; the window's default), "
             "recording (records and answers defaults; the default headless) or jni (a JVM made in the process)")
          ->type_name("HOST")
          ->check(CLI::IsMember({"recording", "desktop", "jni"}));
  cli.add_option("--host-set", options.hostSettings,
                 "a settings message the desktop host sends to PlatformSetting at start "
                 "(repeatable; also read from host-settings.json in the data folder)")
      ->type_name("MESSAGE=ARG");
  cli.add_flag("--window", options.window, "with --script: draw the scenario's frames in a window as they run");
  std::string classPath;
  auto* jvmClassPath =
      cli.add_option("--jvm-classpath", classPath, "with --host jni: the host's classes (entries joined by ':')")
          ->type_name("PATH");
  // Without allow_extra_args(false) a vector option would also swallow the arguments after it.
  // Each use takes one value, and the = form lets that value start with a dash.
  auto* jvmOptions =
      cli.add_option("--jvm-option", options.jvm.options, "with --host jni: a JVM option, as --jvm-option=-Xcheck:jni")
          ->type_name("OPT")
          ->allow_extra_args(false);
  auto* jvmActivity = cli.add_option("--jvm-activity", options.jvm.activity,
                                     "with --host jni: the static field that holds the host activity")
                          ->type_name("CLASS.FIELD");
  // A command line it cannot take ends with status 2, as every other usage error does.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // cli.exit prints the help or the error. It gives 0 for --help, and its various error codes
    // are folded into 2.
    return cli.exit(e) == 0 ? 0 : 2;
  }
  // An option object tests true when it was given. The default has to be settled before the checks
  // below, which compare the host: --script with --host-set and no --host becomes recording and is
  // refused.
  if (!*hostOption) options.host = options.headless || *script ? "recording" : "desktop";
  // Splits at colons and drops empty entries. For "a::b" the pieces are a, an empty one that is
  // skipped, and b. At the last piece find returns npos, which min turns into the size; at then
  // passes the size and the loop ends.
  for (std::size_t at = 0; !classPath.empty() && at <= classPath.size();) {
    std::size_t end = std::min(classPath.find(':', at), classPath.size());
    if (end > at) options.jvm.classPath.push_back(classPath.substr(at, end - at));
    at = end + 1;
  }
  if (!options.hostSettings.empty() && options.host != "desktop") {
    std::cerr << "liechat: --host-set is for the desktop host; add --host desktop\n";
    return 2;
  }
  if (options.host != "jni" && (*jvmClassPath || *jvmOptions || *jvmActivity)) {
    std::cerr << "liechat: --jvm-classpath, --jvm-option and --jvm-activity go with --host jni\n";
    return 2;
  }
  if (options.window && !*script) {
    std::cerr << "liechat: --window draws a scenario run; give it a --script\n";
    return 2;
  }
  for (auto& o : overlays) options.overlays.emplace_back(o);
  if (*script) options.script = script->as<std::string>();
  if (*transcript) options.transcript = transcript->as<std::string>();
  // CheckSeed has already accepted this text, so the conversion cannot throw or overflow.
  if (*seedOption) options.seed = std::stoull(seed);
  // Has to come before the screenshot check, which relies on headless being set for a script run.
  if (options.script) options.headless = true;
  std::optional<std::string> screenshotFile;
  if (*screenshot) screenshotFile = screenshot->as<std::string>();
  if (screenshotFile && !options.headless) {
    std::cerr << "liechat: --screenshot draws a headless run's scene; give it a --script\n";
    return 2;
  }

  try {
    int status = options.headless ? RunHeadless(options, screenshotFile) : RunWindowed(options);
    // By now the run function has returned and its game and transcript are destroyed. The raise
    // inside normally ends the process on the spot, so nothing that still needs a destructor may
    // be alive here.
    QuitOnSignals::EndIfCaught();
    return status;
  } catch (const std::exception& e) {
    std::cerr << "liechat: " << e.what() << "\n";
    return 1;
  }
}
