// liechat in a browser page: the window build with the desktop host, its
// frames driven by the browser's animation loop. The content is preloaded at
// /content, beside the program's place in the page's file system (/liechat).
#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "wiring/command_line.h"
#include "wiring/launch.h"

namespace {

// As the executable's loop: a frame never covers more than this much game
// time, however long the tab was hidden.
constexpr double kMaxFrameSeconds = 0.1;

std::unique_ptr<WindowedRun> g_run;
double g_last = 0;  // when the last frame began (ms)
bool g_first = true;

void Frame() {
  double now = emscripten_get_now();
  auto dt = static_cast<float>(std::min(kMaxFrameSeconds, (now - g_last) / 1000.0));
  g_last = now;
  bool going = false;
  try {
    going = g_run->Frame(g_first ? 1.0f / 60 : dt);
    g_first = false;
  } catch (const std::exception& e) {
    std::cerr << "liechat: " << e.what() << "\n";
  }
  if (going) return;
  emscripten_cancel_main_loop();
  int status = g_run->Finish();
  g_run.reset();
  emscripten_force_exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.options.headless)
      throw UsageError("the page runs the game in its canvas; scripts/web scenario runs it headless");
    line.options.programFile = "/liechat";
    g_run = std::make_unique<WindowedRun>(line.options, Launcher::Executable);
  } catch (const UsageError& e) {
    std::cerr << "liechat: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "liechat: " << e.what() << "\n";
    return 1;
  }
  g_last = emscripten_get_now();
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
