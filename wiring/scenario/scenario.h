#pragma once
// Scenario files: one command a line, '#' starts a comment, an argument with
// spaces in JSON double quotes.
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace scenario {

// Times are parsed as they are run, in seconds of the engine's frame type:
// a step is at least kMinStep, and no time goes past kMaxClock, so that every
// frame moves the virtual clock (a double) on.
inline constexpr float kMinStep = 1e-6f;
inline constexpr double kMaxClock = 1e9;  // seconds, about 31 years

struct Command {
  int line = 0;                   // 1-based line in the file
  std::string name;               // "tap", "wait", ...
  std::vector<std::string> args;  // unquoted
  std::string rest;               // the text after the command name, as written (for hostcfg)
  std::vector<float> numbers;     // step, wait, frame: the seconds; tap: X and Y
};

class ParseError : public std::runtime_error {
 public:
  ParseError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

// Splits one line into words; JSON-quoted words are unquoted. Throws ParseError.
std::vector<std::string> SplitWords(const std::string& text, int line);
// Parses and checks every command (names, argument counts and forms).
std::vector<Command> Parse(std::istream& in);

}  // namespace scenario
