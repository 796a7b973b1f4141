// The player record: whatever a saved file holds reads member by member, and
// what it reads saves and reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/PlayerData.h"
#include "fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzenv::Data();  // quiet console
  const std::string text(fuzzenv::Text(data, size));
  PlayerDataParam record;
  std::string why;
  std::vector<std::string> unread;
  if (!PlayerData::FromJson(text, record, why, &unread)) return 0;
  const std::string saved = PlayerData::ToJson(record);
  PlayerDataParam again;
  std::vector<std::string> unreadAgain;
  if (!PlayerData::FromJson(saved, again, why, &unreadAgain) || !unreadAgain.empty() || !(again == record) ||
      PlayerData::ToJson(again) != saved) {
    std::fprintf(stderr, "the record does not read back as saved: %s\n", saved.c_str());
    std::abort();
  }
  return 0;
}
