// The level authoring format (content/levels/*.chat): parsing into a tree and
// writing a tree back as text.
//
// An ending may say what the win or fail card shows of it, a title and a line
// after a bar, either one optional:
//   fail 露馅了 | 皇马昨晚根本没比赛。
//   win 三周年快乐
//   fail | 她早就猜到了。
// They become the EndTitle and EndText of the npc line above the ending.
//
// Beyond what writers use, a line may end in an attribute block
// ` @{key=value, ...}` that pins a record exactly; the decompiler writes them
// only where the plain form would compile to something else:
//   step=N        the record's step (1..99) instead of the assigned one
//   Chat="..."    the text, JSON-quoted (for texts a plain line cannot hold)
//   IsLast=N Num=N Index=N ChatType=N   raw field values
//   EndTitle="..." EndText="..."        the end texts, JSON-quoted: on win and
//                 fail for texts the bar form cannot hold; on any other line
//                 for a record that carries them without ending the level
// A reply with no answer under it must give Index (its answer sits elsewhere);
// an npc line with nothing under it must give IsLast or Num.
//
// After the tree, a line `orphans:` opens a flat list of records the chat walk
// does not reach; each needs step=N (within this level) or id=N (any Id):
//   npc 文本 @{step=9}
//   truth 文本 @{id=405, Index=2}
//   header @{id=7, Tiltle="...", NPCName="...", NpcIcon=0, PlayerIcon=0}
// The header line `header: none` makes a level without a header record.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/content/asset.h"

namespace content {

// A syntax or structure error in a level file; what() is "FILE:LINE:COLUMN: message".
// Columns count characters, from 1.
class ParseError : public Error {
 public:
  ParseError(const std::string& file, int line, int column, const std::string& message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_;
  int line_;
  int column_;
  std::string message_;
};

enum class NodeKind { Npc, Truth, Lie, Plain, Win, Fail };

inline bool IsReply(NodeKind k) { return k == NodeKind::Truth || k == NodeKind::Lie || k == NodeKind::Plain; }
inline bool IsEnding(NodeKind k) { return k == NodeKind::Win || k == NodeKind::Fail; }

struct Attrs {
  std::optional<int> id;  // orphans only
  std::optional<int> step;
  std::optional<int> IsLast, Num, Index, ChatType;
  // On win and fail: the ending's own; elsewhere: the record's, when pinned.
  std::optional<std::string> EndTitle, EndText;
  bool operator==(const Attrs&) const = default;
};

struct Node {
  NodeKind kind = NodeKind::Npc;
  std::string text;  // the record's Chat, however it was written
  Attrs attrs;
  int line = 0;  // of the keyword, for messages
  int column = 0;
  std::vector<int> children;  // indexes into LevelSource::nodes, in file order
};

struct OrphanHeader {
  LevelHeader header;
  int line = 0;
  int column = 0;
};

struct LevelSource {
  std::string file;
  bool hasHeader = true;    // false after `header: none`
  LevelHeader header;       // its Id is the file's position, not stored here
  std::vector<Node> nodes;  // every line record of the file
  std::vector<int> top;     // the conversation's first line(s)
  std::vector<int> orphans;
  std::vector<OrphanHeader> orphanHeaders;
};

// Throws ParseError on any syntax or structure error.
LevelSource ParseLevel(std::string_view text, const std::string& file);

// The inverse of ParseLevel for well-formed trees; texts that a plain line
// cannot carry are written as Chat="...".
std::string WriteLevel(const LevelSource& level);

}  // namespace content
