// The compiled chat asset (AssetConfig/Chat.json) and the sprite lists
// (ConfigData/LevelConfigData.json), as the content tools read and write them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// Every bad input (file, JSON, level syntax) is reported with this type; the
// command line turns it into exit code 2.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One NPC line or reply option. Field names are the asset's own.
struct ChatLine {
  int Id = 0;          // level * 100 + step
  std::string Chat;
  bool IsPlayer = false;
  int IsLast = 0;      // NPC lines: 1 won, 2 failed, anything else goes on
  int Num = 0;         // NPC lines: 1 = one option, anything else = two
  int Index = 0;       // replies: answer step = own step + Index
  int ChatType = 0;    // replies: 0 lie, 1 truth, else plain; RecallList index
  bool operator==(const ChatLine&) const = default;
};

struct LevelHeader {
  int Id = 0;          // level number, 1..N
  std::string Tiltle;  // sic: the asset's spelling
  std::string NPCName;
  int NpcIcon = 0;     // IconList index
  int PlayerIcon = 0;  // IconList index
  bool operator==(const LevelHeader&) const = default;
};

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

// `file` only names the source in error messages.
ChatAsset ParseChatAsset(std::string_view text, const std::string& file);
SpriteLists ParseSpriteLists(std::string_view text, const std::string& file);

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
