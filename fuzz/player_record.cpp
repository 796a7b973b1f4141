// The player record: whatever a saved file holds reads member by member, and
// what it reads (members it does not know included) saves and reads back the same.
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
  PlayerData::ReadNotes notes;
  if (!PlayerData::FromJson(text, record, why, &notes)) return 0;
  const std::string saved = PlayerData::ToJson(record);
  PlayerDataParam again;
  PlayerData::ReadNotes notesAgain;
  // What a save writes reads back whole: nothing unread, corrected or written twice.
  if (!PlayerData::FromJson(saved, again, why, &notesAgain) || !notesAgain.unread.empty() ||
      !notesAgain.corrected.empty() || !notesAgain.duplicates.empty() || !(again == record) ||
      PlayerData::ToJson(again) != saved) {
    std::fprintf(stderr, "the record does not read back as saved: %s\n", saved.c_str());
    std::abort();
  }
  return 0;
}
