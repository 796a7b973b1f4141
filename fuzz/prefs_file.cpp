// The preferences file: any bytes open as a store (empty when unreadable),
// every entry reads as each kind, and a change persists and reads back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/prefs.h"
#include "fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzzenv::Data() / "prefs.json";
  fuzzenv::Write(file, fuzzenv::Text(data, size));
  eng::Prefs::Open(file);

  std::vector<std::string> keys = {"DataPath", "", "s", "i", "f"};
  auto parsed = nlohmann::json::parse(fuzzenv::Text(data, size), nullptr, false);
  if (parsed.is_object()) {
    for (const auto& [key, value] : parsed.items()) {
      if (keys.size() >= 32) break;
      keys.push_back(key);
    }
  }
  for (const auto& key : keys) {
    eng::Prefs::HasKey(key);
    eng::Prefs::GetString(key, "fallback");
    eng::Prefs::GetInt(key, -1);
    eng::Prefs::GetFloat(key, -1.5f);
  }
  eng::Prefs::SetInt("fuzz-int", 42);
  eng::Prefs::SetFloat("fuzz-float", 0.25f);
  eng::Prefs::SetString("fuzz-text", "值");
  eng::Prefs::Open(file);
  if (eng::Prefs::GetInt("fuzz-int") != 42 || eng::Prefs::GetFloat("fuzz-float") != 0.25f ||
      eng::Prefs::GetString("fuzz-text") != "值")
    std::abort();
  return 0;
}
