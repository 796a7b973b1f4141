// liechat: the game. Windowed by default, with the desktop host; --headless /
// --script run it on a virtual clock with the recording host (or --host
// desktop), writing a transcript. liechat --help lists the options.
#include <string>
#include <vector>

#include "wiring/launch.h"

int main(int argc, char** argv) { return RunGame(std::vector<std::string>(argv + 1, argv + argc)); }
