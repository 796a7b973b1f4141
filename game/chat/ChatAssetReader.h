#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "chat/Chat_DataConfig.h"

// The asset's two lists, by the names it stores them under.
inline constexpr std::string_view kChatLineList = "Sheet1_DefaultConfigList";
inline constexpr std::string_view kChatHeaderList = "Sheet2_DefaultConfigList";

// A JSON library message without the library's "[json.exception...] " prefix.
std::string BareJsonMessage(const char* what);

// A chat asset that cannot be read; the message names the file and, where there
// is one, the list, the record (by position and Id) and the field.
class ChatAssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The chat asset's text read as a stream straight into its records, list
// order kept: no document tree is built. The game's load and the content tool
// both read through here, so they accept and refuse the same files with the
// same words. Both lists must be present; a missing member takes its default;
// integers must fit 32 bits; members of other names must hold valid JSON and
// are ignored; with a name given twice the last one counts. `file` only names
// the source in messages.
// Bytes after the text the reader may read when told they are there (their values do not matter).
constexpr std::size_t kChatAssetPadding = 64;

struct ChatAssetReadOptions {
  // kChatAssetPadding readable bytes follow the text (a mapped file's last
  // page, a string with spare capacity): the reader makes no copy of it.
  bool padded = false;
  // Keep Chat, Tiltle and NPCName. Without them the texts are still checked,
  // only not stored: for readers of the levels' shape alone. The endings'
  // EndTitle and EndText, a few a level, are always kept.
  bool texts = true;
};

Chat_DataConfig ReadChatAsset(std::string_view text, const std::string& file, ChatAssetReadOptions options = {});
