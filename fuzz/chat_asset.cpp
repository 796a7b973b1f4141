// The chat asset as the game loads it, then the content check the game runs
// over the loaded tables.
#include <cstdint>
#include <exception>
#include <map>

#include "chat/ChatContentCheck.h"
#include "chat/Chat_DataConfig.h"
#include "chat/LevelConfigData.h"
#include "fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzenv::Write(fuzzenv::Content() / "AssetConfig/Chat.json", fuzzenv::Text(data, size));
  std::optional<Chat_DataConfig> config;
  try {
    config = Chat_DataConfig::Load("AssetConfig/Chat");
  } catch (const std::exception&) {
    return 0;  // a malformed asset is refused with a message: that is the contract
  }
  if (!config) __builtin_trap();  // the file is there
  std::map<int, Sheet1_DefaultConfig> lines;
  std::map<int, Sheet2_DefaultConfig> headers;
  for (const auto& l : config->Sheet1_DefaultConfigList) lines.emplace(l.Id, l);
  for (const auto& h : config->Sheet2_DefaultConfigList) headers.emplace(h.Id, h);
  CheckChatContent(lines, headers, LevelConfigData::Instance());
  return 0;
}
