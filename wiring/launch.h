#pragma once
// Start-up of a whole run from its command line, shared by the liechat
// executable and the library an app's JVM loads: the options are read, the
// game runs headless or in a window until it ends, and the exit status comes
// back (0 done, 1 the run failed, 2 a command line it cannot take).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "wiring/command_line.h"

// What an app that runs the game hands over (Game.main): its VM and host
// activity, as JNI pointers, and where the library is, which stands for the
// executable when the game looks for what ships beside it.
struct Embedding {
  void* vm = nullptr;        // JavaVM*
  void* activity = nullptr;  // jobject, valid while the run lasts
  std::filesystem::path libraryFile;
};

// Runs the game with `args` (without the program's name) in the calling
// thread. Without an embedding it is the executable: it takes SIGTERM, SIGINT
// and SIGHUP as quitting and its JNI host makes a VM of its own. With one, the
// process's signals stay the app's and --host jni (the default) answers
// through the app's VM and activity. Problems are one line on stderr.
int RunGame(const std::vector<std::string>& args, const struct Embedding* embedding = nullptr);

// A run in a window (a build with SDL2): set up, then either run by its own
// loop (the executable's) or driven by a loop outside that calls back once a
// frame (a browser's). Setting up starts the game (its first scene loads),
// then opens the window; it throws as a run that cannot start would
// (UsageError for a transcript it cannot write).
class WindowedRun {
 public:
  WindowedRun(const AppOptions& options, Launcher launcher);
  ~WindowedRun();
  WindowedRun(const WindowedRun&) = delete;
  WindowedRun& operator=(const WindowedRun&) = delete;

  // The executable's loop: runs the game's frames as they fall due (the
  // window sleeps between them) until it quits, and ends the run: the exit
  // status (1 when its transcript was not all written).
  int Run();

  // Or a loop outside: one frame of `dt` seconds of game time: the
  // window's events, the game's frame, its drawing when it changed. False once the game has quit; then Finish ends
  // the run and gives the exit status as Run does.
  bool Frame(float dt);
  int Finish();

 private:
  int End();
  struct State;
  std::unique_ptr<State> state_;
};

// From any thread, at any time: reach the running game's main loop, if a
// game runs, as the app losing (false) or regaining (true) focus.
void PostFocus(bool focused);
// From any thread, at any time: the running game lets go of what it can load
// again (the font and its glyph advances, a window's textures and glyphs).
void PostLowMemory();
