// The scenario file: a file parses into checked commands or is refused with
// its line; the times of what parses are ones the virtual clock can run.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/scenario/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<scenario::Command> commands;
  try {
    commands = scenario::Parse(in);
  } catch (const scenario::ParseError& e) {
    if (e.Line() < 1) std::abort();
    return 0;
  }
  for (const auto& c : commands) {
    for (float n : c.numbers) {
      if (!std::isfinite(n)) std::abort();
      if (c.name != "tap" && (n < 0 || n > scenario::kMaxClock)) std::abort();
    }
    if (c.name == "step" && c.numbers.at(0) < scenario::kMinStep) std::abort();
  }
  return 0;
}
