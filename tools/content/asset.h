// The compiled chat asset (AssetConfig/Chat.json) and the sprite lists
// (ConfigData/LevelConfigData.json), as the content tools read and write them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "chat/Sheet1_DefaultConfig.h"
#include "chat/Sheet2_DefaultConfig.h"

namespace content {

// Every bad input (file, JSON, level syntax) is reported with this type; the
// command line turns it into exit code 2.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The game's own records: one NPC line or reply option (Id = level * 100 +
// step), and one level header (Id = level number, 1..N).
using ChatLine = Sheet1_DefaultConfig;
using LevelHeader = Sheet2_DefaultConfig;

struct ChatAsset {
  std::vector<ChatLine> lines;       // Sheet1_DefaultConfigList, list order kept
  std::vector<LevelHeader> headers;  // Sheet2_DefaultConfigList, list order kept
  bool operator==(const ChatAsset&) const = default;
};

// Sizes of the sprite lists; the tools only need the ranges.
struct SpriteLists {
  std::size_t icons = 0;    // IconList
  std::size_t recalls = 0;  // RecallList
  std::size_t buttons = 0;  // Buttonsprites
};

// `file` only names the source in error messages. The game's reader of the
// asset, with its checks and messages.
ChatAsset ParseChatAsset(std::string_view text, const std::string& file);
SpriteLists ParseSpriteLists(std::string_view text, const std::string& file);

// ParseChatAsset of a file, read in place: the file is mapped, not copied.
// Errors as ReadFile's and ParseChatAsset's. Without `texts` the records'
// texts are checked but left empty, for tools that read only the levels' shape.
ChatAsset LoadChatAsset(const std::filesystem::path& path, bool texts = true);

// One record per line, UTF-8 kept as is, stable for diffs.
std::string WriteChatAsset(const ChatAsset& asset);

// Sorts both lists by Id; records with equal Ids keep their relative order.
void SortById(ChatAsset& asset);

std::string ReadFile(const std::filesystem::path& path);
// Writes through a temporary file and a rename, creating parent folders.
void WriteFile(const std::filesystem::path& path, std::string_view text);

// What differs between two assets, one line per difference (at most `limit`),
// naming records by Id; `aName` and `bName` say where each side comes from.
// Empty when the assets are equal, list order included.
std::vector<std::string> DiffAssets(const ChatAsset& a, const ChatAsset& b, const std::string& aName,
                                    const std::string& bName, std::size_t limit = 20);

}  // namespace content
