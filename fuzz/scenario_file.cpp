// The scenario file: a file parses into checked commands or is refused with
// its line; the times of what parses are ones the virtual clock can run.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "wiring/scenario/scenario.h"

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
    for (float n : c.numbers)
      if (!std::isfinite(n)) std::abort();
    // The times; the other numbers are positions and wheel turns, any finite value.
    const bool time = c.name == "step" || c.name == "wait" || c.name == "frame";
    if (time && !c.numbers.empty() && (c.numbers[0] < 0 || c.numbers[0] > scenario::kMaxClock)) std::abort();
    if (c.name == "step" && c.numbers[0] < scenario::kMinStep) std::abort();
    if (c.name == "drag" && c.numbers.size() == 5 && (c.numbers[4] < 0 || c.numbers[4] > 60)) std::abort();
  }
  return 0;
}
