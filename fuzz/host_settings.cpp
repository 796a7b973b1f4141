// The desktop host's settings file: whatever host-settings.json holds, the
// host ends up with messages the game can read (each named once, with an
// argument of its kind) and says what it refused in a bounded number of lines.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_env.h"
#include "host/host_settings.h"

namespace {

[[noreturn]] void Fail(const char* why, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", why, detail.substr(0, 200).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::HostSettings settings;
  std::vector<std::string> lines;
  host::ReadSettingsText(settings, fuzzenv::Text(data, size), "host-settings.json",
                         [&](const std::string& line) { lines.push_back(line); });
  if (lines.size() > 21) Fail("too many lines", lines.back());
  for (const auto& line : lines)
    if (!line.starts_with("host-settings.json: ")) Fail("a line that does not name the file", line);
  const auto& known = host::PlatformMessages();
  for (std::size_t i = 0; i < settings.messages.size(); ++i) {
    const auto& [name, argument] = settings.messages[i];
    if (std::find(known.begin(), known.end(), name) == known.end()) Fail("an unknown message sent", name);
    for (std::size_t j = 0; j < i; ++j)
      if (settings.messages[j].first == name) Fail("a message sent twice", name);
    // Set() takes back what it took: the argument is of the message's kind.
    host::HostSettings again;
    if (!again.Set(name, argument, "again").empty()) Fail("a message the game cannot read", name + "=" + argument);
  }
  return 0;
}
