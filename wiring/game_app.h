#pragma once
// Start-up shared by every way of running the game (headless scenario runs,
// tests, the window): content roots, data folder, preferences, random seed,
// component types, and the host and audio backends.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/silent/silent_audio.h"
#include "engine/engine.h"
#include "engine/java/recording/recording_backend.h"
#include "wiring/host_control.h"
#include "wiring/jni_host.h"

namespace host {
class DesktopHost;
}

struct AppOptions {
  std::vector<std::filesystem::path> overlays;  // --content, in order: folders, or the whole content as a zip
  std::string dataDir;                          // --data-dir; empty: the default folder
  bool headless = false;
  std::optional<std::string> script;      // --script FILE ("-" = stdin)
  std::optional<std::string> transcript;  // --transcript FILE
  std::optional<std::uint64_t> seed;      // --seed N
  std::string host = "recording";         // --host: "recording", "desktop" or "jni"
  std::vector<std::string> hostSettings;  // --host-set MESSAGE=ARG, for the desktop host
  bool window = false;                    // --window: a scenario run drawn in a real window
  JniHostOptions jvm;                     // --jvm-*, with --host jni
  // The file the game's built-in content is found beside (build tree or
  // install prefix); empty: the running executable.
  std::filesystem::path programFile;
};

// The audio toolkit a run plays with, and what moves it on after each frame.
struct AudioBackend {
  std::unique_ptr<eng::AudioToolkit> toolkit;
  std::function<void(float dt)> advance;        // may be empty
  std::function<eng::Due(double now)> nextDue;  // when it next needs a frame; may be empty
};
// Makes the run's audio backend from the audio items (content/Audio).
using AudioFactory = std::function<AudioBackend(eng::AudioItems items)>;
// The silent toolkit, advanced by game time: what headless runs and tests use.
AudioBackend SilentAudioBackend(eng::AudioItems items);

class GameApp {
 public:
  // Throws std::runtime_error with a message for the user when the content
  // folder cannot be found, the data folder cannot be used or the host
  // cannot start. Without an
  // audio factory the run is silent (SilentAudioBackend).
  explicit GameApp(const AppOptions& options, const AudioFactory& audio = {});
  ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  eng::Engine& Engine() { return *engine_; }
  // The run's host: the game's calls, and the host's side of a scenario.
  HostControl& Control() { return *control_; }
  // Records every host call, whichever of the recording and the desktop host
  // answers them; throws std::logic_error when a JVM host answers.
  java::RecordingBackend& Host();
  // The desktop host, when it is the one answering; else null.
  host::DesktopHost* Desktop() { return desktop_.get(); }
  // The toolkit the game plays with.
  eng::AudioToolkit& Toolkit() { return *audio_.toolkit; }
  // The silent toolkit of a headless run; throws std::logic_error when the
  // run plays through another one.
  eng::SilentAudio& Audio();
  std::uint64_t Seed() const { return seed_; }
  // Saves of the record or the preferences that failed so far. The first one
  // is also told to the player, by the desktop host's toast.
  int SaveFailures() const { return saveFailures_; }
  const std::filesystem::path& DataDir() const { return dataDir_; }

  // Loads the start scene; the desktop host then pushes its settings.
  void Start();
  // One frame of game time; the audio backend follows it.
  void RunFrame(float dt);

 private:
  std::filesystem::path dataDir_;
  std::uint64_t seed_ = 0;
  std::unique_ptr<java::RecordingBackend> host_;  // null with a JVM host
  std::unique_ptr<host::DesktopHost> desktop_;    // stands on host_
  std::vector<std::string> hostErrors_;           // logged at Start, when the run's log is attached
  int saveFailures_ = 0;
  int saveObserver_ = 0;
  std::unique_ptr<HostControl> control_;
  AudioBackend audio_;
  java::Backend* previousHost_ = nullptr;
  eng::AudioToolkit* previousAudio_ = nullptr;
  std::unique_ptr<eng::Engine> engine_;
};
