#pragma once
// The game's command line, one table of options read by the liechat
// executable and by the library an app's JVM loads (Game.main), so both take
// the same options with the same checks and the same messages.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "wiring/game_app.h"

struct CommandLine {
  AppOptions options;
  std::optional<std::string> screenshot;  // --screenshot FILE
  bool help = false;                      // --help: print Usage() and stop
};

// A command line the game cannot take; what() is one line saying why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Who starts the game: the executable, or an app's JVM that owns the process
// and hands over its activity (the JNI host is then the default).
enum class Launcher { Executable, Embedded };

// Reads `args` (without the program's name). Options take their value as
// the next argument or after '='. Throws UsageError.
CommandLine ParseCommandLine(const std::vector<std::string>& args, Launcher launcher = Launcher::Executable);

// The options and what each does, for --help.
std::string Usage(Launcher launcher = Launcher::Executable);
