/*
 * Reads the text form of a level into a node tree and writes such a tree back as text. The parser
 * takes one line at a time, sorts it into header, conversation or orphan, hangs conversation lines
 * under a parent by indentation, and stops at the first fault with a ParseError. The shape of the
 * tree is checked after the last line, since a node's children follow it. The writer uses plain
 * text where the parser would read it back unchanged and quoted attributes elsewhere, so a change
 * to the syntax on one side needs its match on the other.
 */
#include "tools/content/level_file.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <set>
#include <variant>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tools/content/utf8.h"

namespace content {

ParseError::ParseError(const std::string& file, int line, int column, const std::string& message)
    : Error(fmt::format("{}:{}:{}: {}", file, line, column, message)),
      file_(file),
      line_(line),
      column_(column),
      message_(message) {}

namespace {

using Value = std::variant<int, std::string>;

// One key=value pair, read before anyone knows whether the key is allowed or which type it wants.
// The offset lets those later checks point at the key's column.
struct AttrItem {
  std::string key;
  std::size_t offset;  // byte offset of the key in the raw line
  Value value;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return TrimRight(s);
}

bool HasControl(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
    // characters without the cast.
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

// Text that survives being written plainly after a keyword.
bool PlainText(std::string_view s) {
  // The parser trims the text and cuts it at a blank followed by @{. Text that begins with @{ gets
  // that blank from the keyword before it, so the pair is refused wherever it stands.
  return !HasControl(s) && Trim(s).size() == s.size() && s.find("@{") == std::string_view::npos;
}

// A header value that survives `key: value`.
bool PlainValue(std::string_view s) {
  // A leading quote would make the parser read the value as JSON, so such a value must itself be
  // quoted.
  return !HasControl(s) && Trim(s).size() == s.size() && (s.empty() || s.front() != '"');
}

std::string Quote(std::string_view s) {
  // The dump stays on one line, with line breaks escaped, which the line-based parser depends on.
  // Non-ASCII text is left readable, and the strict handler throws on invalid UTF-8.
  return nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

std::optional<int> ToInt(std::string_view s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character that is no digit, so the end must be compared too:
  // "12x" reads 12 and is refused for the rest. Empty and overflowing input is refused through ec.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

const char* KindWord(NodeKind k) {
  switch (k) {
    case NodeKind::Npc:
      return "npc";
    case NodeKind::Truth:
      return "truth";
    case NodeKind::Lie:
      return "lie";
    case NodeKind::Plain:
      return "plain";
    case NodeKind::Win:
      return "win";
    case NodeKind::Fail:
      return "fail";
  }
  return "?";
}

std::optional<NodeKind> KindOf(std::string_view w) {
  // Looking the word up through KindWord keeps reading and writing on one list of keywords.
  for (NodeKind k : {NodeKind::Npc, NodeKind::Truth, NodeKind::Lie, NodeKind::Plain, NodeKind::Win, NodeKind::Fail})
    if (w == KindWord(k)) return k;
  return std::nullopt;
}

// `key:` with a lower-case key starts a header line.
std::optional<std::string_view> HeaderKey(std::string_view rest) {
  auto colon = rest.find(':');
  if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
  auto key = rest.substr(0, colon);
  // A blank before the colon rules a header out: "npc: Bob" is a header line, while "npc Listen:
  // run" is a record, because "npc Listen" is no key.
  if (!std::all_of(key.begin(), key.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; }))
    return std::nullopt;
  return key;
}

constexpr std::size_t kMaxDepth = 200;

// Holds the state of one parse and is good for a single Run, which moves the result out. Line
// fills the tree and the side tables; CheckTop and CheckNode then only read them.
class Parser {
 public:
  Parser(std::string_view text, const std::string& file) : text_(text), file_(file) { out_.file = file; }

  LevelSource Run() {
    // Drops a UTF-8 byte order mark, which would otherwise stick to the first keyword and shift
    // the columns.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    std::size_t pos = 0;
    int lineNo = 0;
    // The bound includes the end of the text, so a file that closes with a line break yields one
    // last empty line, which Line ignores.
    while (pos <= text_.size()) {
      auto nl = text_.find('\n', pos);
      std::string_view line = text_.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
      ++lineNo;
      Line(line, lineNo);
      if (nl == std::string_view::npos) break;
      pos = nl + 1;
    }
    CheckTop();
    // Orphans are exempt: they have no children, and their fields may say things that the rules
    // for a connected conversation forbid.
    for (std::size_t i = 0; i < out_.nodes.size(); ++i)
      if (!isOrphan_[i]) CheckNode(static_cast<int>(i));
    return std::move(out_);
  }

 private:
  // The phase only moves forward. The first record line ends the header part, and nothing leads
  // back out of the orphans.
  enum class Phase { Header, Tree, Orphans };

  struct Open {
    std::size_t indent;
    int node;
  };

  [[noreturn]] void Fail(std::size_t offset, const std::string& message) const {
    // Offsets count bytes but columns are measured with utf8::Length, so a multi-byte character
    // before the fault does not push the column too far right.
    int col = static_cast<int>(utf8::Length(raw_.substr(0, std::min(offset, raw_.size())))) + 1;
    throw ParseError(file_, lineNo_, col, message);
  }

  // For checks made after the last line, when raw_ and lineNo_ no longer belong to the faulty
  // node; the position stored in the node is used instead.
  [[noreturn]] void FailAt(const Node& n, const std::string& message) const {
    throw ParseError(file_, n.line, n.column, message);
  }

  void Line(std::string_view line, int lineNo) {
    lineNo_ = lineNo;
    // Lets files with CRLF line ends parse like those with LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    raw_ = line;
    // Comes before any other look at the line, as the column arithmetic expects valid UTF-8.
    if (auto bad = utf8::FirstInvalid(line)) Fail(*bad, "the file is not valid UTF-8 here");
    // Trimming first lets a line of nothing but blanks and tabs pass as empty instead of failing
    // the tab check below.
    line = TrimRight(line);
    std::size_t indent = 0;
    while (indent < line.size() && line[indent] == ' ') ++indent;
    if (indent < line.size() && line[indent] == '\t') Fail(indent, "a tab in the indentation; indent with spaces");
    std::string_view rest = line.substr(indent);
    // A # starts a comment only as the first character after the indentation; later in a line it
    // is text.
    if (rest.empty() || rest.front() == '#') return;

    // Must precede the header test, for which "orphans" would be a well-formed key.
    if (rest == "orphans:") {
      if (phase_ == Phase::Orphans) Fail(indent, "a second 'orphans:' section");
      phase_ = Phase::Orphans;
      return;
    }
    if (auto key = HeaderKey(rest)) {
      if (phase_ != Phase::Header) Fail(indent, "header lines come first, before the conversation");
      HeaderLine(*key, rest.substr(key->size() + 1), indent);
      return;
    }
    if (phase_ == Phase::Header) phase_ = Phase::Tree;
    RecordLine(rest, indent);
  }

  void HeaderLine(std::string_view key, std::string_view value, std::size_t indent) {
    std::size_t valueOffset = indent + key.size() + 1;
    // The offset moves along with the trimmed value, so that an error points at the value and not
    // at the blanks before it.
    while (!value.empty() && IsBlank(value.front())) {
      value.remove_prefix(1);
      ++valueOffset;
    }
    std::string k(key);
    if (k != "title" && k != "npc" && k != "npc-icon" && k != "player-icon" && k != "header")
      Fail(indent, fmt::format("unknown header '{}' (title, npc, npc-icon, player-icon, header)", k));
    if (!headerKeys_.insert(k).second) Fail(indent, fmt::format("'{}' is given twice", k));
    if (k == "header") {
      if (value != "none") Fail(valueOffset, "the only value of 'header' is 'none'");
      // The set already contains "header" itself, so a size above 1 means that another key came
      // earlier. The opposite order is caught by the hasHeader test below.
      if (headerKeys_.size() > 1) Fail(indent, "'header: none' cannot go with other header lines");
      out_.hasHeader = false;
      return;
    }
    if (!out_.hasHeader) Fail(indent, "'header: none' cannot go with other header lines");
    if (k == "npc-icon" || k == "player-icon") {
      auto v = ToInt(value);
      if (!v) Fail(valueOffset, fmt::format("'{}' takes a whole number", k));
      (k == "npc-icon" ? out_.header.NpcIcon : out_.header.PlayerIcon) = *v;
      return;
    }
    std::string text(value);
    if (!value.empty() && value.front() == '"') {
      try {
        // Parsing must use up the whole value: a quoted text followed by more words throws and
        // ends in the message below.
        auto j = nlohmann::json::parse(value);
        if (!j.is_string()) throw std::invalid_argument("not a text");
        text = j.get<std::string>();
      } catch (const std::exception&) {
        Fail(valueOffset, "a quoted value must be one JSON string");
      }
    }
    (k == "title" ? out_.header.Tiltle : out_.header.NPCName) = std::move(text);
  }

  void RecordLine(std::string_view rest, std::size_t indent) {
    auto space = rest.find(' ');
    std::string_view word = rest.substr(0, space);
    // The blank stays at the front of the rest, so the search for a blank and @{ also matches a
    // block right after the keyword, as in "npc @{Num=1}".
    std::string_view after = space == std::string_view::npos ? std::string_view{} : rest.substr(space);
    bool orphan = phase_ == Phase::Orphans;

    std::optional<NodeKind> kind = KindOf(word);
    bool isHeader = orphan && word == "header";
    if (!kind && !isHeader) {
      Fail(indent, orphan ? fmt::format("unknown line '{}' (orphans are npc, truth, lie, plain or header)", word)
                          : fmt::format("unknown line '{}' (npc, truth, lie, plain, win or fail)", word));
    }

    std::string_view textPart = after;
    std::vector<AttrItem> attrs;
    auto at = after.find(" @{");
    std::size_t afterOffset = indent + word.size();
    if (at != std::string_view::npos) {
      textPart = after.substr(0, at);
      // The base is the byte offset of the @ in the raw line. For "npc Hi @{Num=1}" indented by 2,
      // afterOffset is 5 and at is 3, which gives 9.
      attrs = ParseAttrs(after.substr(at + 1), afterOffset + at + 1);
    }
    std::string_view text = Trim(textPart);

    if (isHeader) {
      if (!text.empty()) Fail(afterOffset + 1, "an orphan header carries its fields in @{...}");
      OrphanHeaderLine(attrs, indent);
      return;
    }
    Node node;
    node.kind = *kind;
    node.line = lineNo_;
    node.column = static_cast<int>(utf8::Length(raw_.substr(0, indent))) + 1;
    if (IsEnding(*kind)) {
      if (orphan) Fail(indent, "win and fail belong under an npc line, not among the orphans");
      EndingTexts(node, text, attrs);
    } else {
      node.text = std::string(text);
      ApplyAttrs(node, attrs, orphan, indent);
    }

    // nodes, isOrphan_ and childIndent_ share this index, so all three must grow together for each
    // record.
    int index = static_cast<int>(out_.nodes.size());
    out_.nodes.push_back(std::move(node));
    isOrphan_.push_back(orphan);
    childIndent_.push_back(std::nullopt);
    if (orphan) {
      out_.orphans.push_back(index);
      // An orphan never reaches Attach, so its indentation has no meaning and nothing can hang
      // under it.
      return;
    }
    Attach(index, indent);
  }

  // Finds the parent by dropping each open line that is indented as far as this one or further;
  // what is left on top is the parent. After npc at 0, truth at 2 and npc at 4, a lie at 2 drops
  // the last two and joins truth under the first npc. A lie at 3 would stay under truth, whose
  // children sit at 4, and is refused.
  void Attach(int index, std::size_t indent) {
    while (!stack_.empty() && stack_.back().indent >= indent) stack_.pop_back();
    // A level has at most 99 records, so deeper nesting is a mistake (and would
    // only cost stack further on).
    if (stack_.size() >= kMaxDepth) Fail(indent, fmt::format("nested more than {} lines deep", kMaxDepth));
    std::optional<std::size_t>& siblings = stack_.empty() ? topIndent_ : childIndent_[stack_.back().node];
    if (siblings && *siblings != indent)
      Fail(indent, fmt::format("indented {} spaces, but the line it sits beside is indented {}", indent, *siblings));
    // The first child sets the indentation that its later siblings must match.
    siblings = indent;
    (stack_.empty() ? out_.top : out_.nodes[stack_.back().node].children).push_back(index);
    stack_.push_back({indent, index});
  }

  std::vector<AttrItem> ParseAttrs(std::string_view s, std::size_t base) {
    // s starts with "@{" and runs to the end of the (trimmed) line.
    std::vector<AttrItem> items;
    std::size_t i = 2;
    auto skip = [&] {
      while (i < s.size() && s[i] == ' ') ++i;
    };
    // Reports at the current position, which is why some callers move i back to the start of the
    // value first.
    auto fail = [&](const std::string& m) { Fail(base + i, m); };
    skip();
    // An empty block is accepted and yields no attributes.
    if (i < s.size() && s[i] == '}') {
      ++i;
    } else {
      for (;;) {
        std::size_t keyStart = i;
        while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z'))) ++i;
        if (i == keyStart) fail("expected an attribute name");
        std::string key(s.substr(keyStart, i - keyStart));
        skip();
        if (i >= s.size() || s[i] != '=') fail(fmt::format("expected '=' after '{}'", key));
        ++i;
        skip();
        std::size_t valueStart = i;
        Value value;
        if (i < s.size() && s[i] == '"') {
          // A backslash takes the next character with it, so an escaped quote does not close the
          // text. Commas and braces inside the quotes are skipped as text.
          ++i;
          while (i < s.size() && s[i] != '"') i += (s[i] == '\\' && i + 1 < s.size()) ? 2 : 1;
          if (i >= s.size()) {
            i = valueStart;
            fail("the quoted text is not closed");
          }
          ++i;
          try {
            value = nlohmann::json::parse(s.substr(valueStart, i - valueStart)).get<std::string>();
          } catch (const std::exception&) {
            i = valueStart;
            fail("a bad quoted text (JSON string escapes only)");
          }
        } else {
          if (i < s.size() && s[i] == '-') ++i;
          while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
          // The scan above may stop with nothing or a lone minus sign; ToInt refuses both, and
          // numbers too large for an int.
          auto v = ToInt(s.substr(valueStart, i - valueStart));
          if (!v) {
            i = valueStart;
            fail(fmt::format("'{}' needs a whole number or a quoted text", key));
          }
          value = *v;
        }
        items.push_back({std::move(key), base + keyStart, std::move(value)});
        skip();
        if (i < s.size() && s[i] == ',') {
          // The loop goes back to reading a key, so a comma right before the closing brace is an
          // error.
          ++i;
          skip();
          continue;
        }
        if (i < s.size() && s[i] == '}') {
          ++i;
          break;
        }
        fail("expected ',' or '}'");
      }
    }
    if (i != s.size()) fail("nothing may follow the attribute block");
    return items;
  }

  // Checks the keys against `allowed` and hands each value to `take`.
  template <class Take>
  void ForEachAttr(const std::vector<AttrItem>& attrs, const std::vector<const char*>& allowed, Take take) {
    std::set<std::string> seen;
    for (const AttrItem& a : attrs) {
      bool ok = std::any_of(allowed.begin(), allowed.end(), [&](const char* k) { return a.key == k; });
      if (!ok) {
        std::string list;
        for (const char* k : allowed) list += (list.empty() ? "" : ", ") + std::string(k);
        Fail(a.offset, fmt::format("unknown attribute '{}' here ({})", a.key, list));
      }
      // A repeated key is an error rather than a silent choice of the first or last value.
      if (!seen.insert(a.key).second) Fail(a.offset, fmt::format("attribute '{}' is given twice", a.key));
      take(a);
    }
  }

  int IntOf(const AttrItem& a) {
    if (!std::holds_alternative<int>(a.value)) Fail(a.offset, fmt::format("'{}' takes a whole number", a.key));
    return std::get<int>(a.value);
  }

  std::string TextOf(const AttrItem& a) {
    if (!std::holds_alternative<std::string>(a.value)) Fail(a.offset, fmt::format("'{}' takes a quoted text", a.key));
    return std::get<std::string>(a.value);
  }

  void ApplyAttrs(Node& node, const std::vector<AttrItem>& attrs, bool orphan, std::size_t indent) {
    // A list, not an initializer_list: a ternary over braced lists leaves the
    // chosen one's array dead by the next statement.
    static const std::vector<const char*> kOrphan{"id",    "step",     "Chat",     "IsLast", "Num",
                                                  "Index", "ChatType", "EndTitle", "EndText"};
    static const std::vector<const char*> kPlaced{"step",  "Chat",     "IsLast",   "Num",
                                                  "Index", "ChatType", "EndTitle", "EndText"};
    const std::vector<const char*>& allowed = orphan ? kOrphan : kPlaced;
    ForEachAttr(attrs, allowed, [&](const AttrItem& a) {
      if (a.key == "Chat") {
        if (!node.text.empty()) Fail(a.offset, "the text is given twice, on the line and as Chat");
        node.text = TextOf(a);
        return;
      }
      if (a.key == "EndTitle" || a.key == "EndText") {
        (a.key == "EndTitle" ? node.attrs.EndTitle : node.attrs.EndText) = TextOf(a);
        return;
      }
      // The text keys have returned above, so every key that gets here must hold a number.
      int v = IntOf(a);
      // Unlike step, id takes any int, because it is a full record Id: step=5 in level 3 and
      // id=305 name the same one.
      if (a.key == "id") node.attrs.id = v;
      if (a.key == "step") {
        if (v < 1 || v > 99) Fail(a.offset, fmt::format("step {} is outside 1..99", v));
        node.attrs.step = v;
      }
      if (a.key == "IsLast") node.attrs.IsLast = v;
      if (a.key == "Num") node.attrs.Num = v;
      if (a.key == "Index") node.attrs.Index = v;
      if (a.key == "ChatType") {
        node.attrs.ChatType = v;
        // The keyword and the number must agree. Plain covers all values but 0 and 1, so a reply
        // with ChatType 5 can be written as plain with the attribute. An npc line may carry any
        // value.
        bool clash = (node.kind == NodeKind::Truth && v != 1) || (node.kind == NodeKind::Lie && v != 0) ||
                     (node.kind == NodeKind::Plain && (v == 0 || v == 1));
        if (clash)
          Fail(a.offset, fmt::format("'{}' contradicts ChatType {} (0 is lie, 1 is truth, others plain)",
                                     KindWord(node.kind), v));
      }
    });
    // Equal flags mean that both were given or neither was.
    if (orphan && node.attrs.id.has_value() == node.attrs.step.has_value())
      Fail(indent, "an orphan needs exactly one of step=N (in this level) or id=N");
  }

  // `TITLE | LINE`, either part optional, or the same as attributes.
  void EndingTexts(Node& node, std::string_view text, const std::vector<AttrItem>& attrs) {
    if (!text.empty()) {
      // Only the first bar divides: "win A | B | C" gives the title "A" and the line "B | C", and
      // "win | B" sets just the line.
      auto bar = text.find('|');
      std::string_view title = Trim(text.substr(0, bar));
      std::string_view line = bar == std::string_view::npos ? std::string_view{} : Trim(text.substr(bar + 1));
      // An empty part stays unset, so the attribute of that name can still supply it without
      // counting as given twice.
      if (!title.empty()) node.attrs.EndTitle = std::string(title);
      if (!line.empty()) node.attrs.EndText = std::string(line);
    }
    ForEachAttr(attrs, {"EndTitle", "EndText"}, [&](const AttrItem& a) {
      auto& field = a.key == "EndTitle" ? node.attrs.EndTitle : node.attrs.EndText;
      if (field) Fail(a.offset, fmt::format("'{}' is given twice, on the line and as an attribute", a.key));
      field = TextOf(a);
    });
  }

  void OrphanHeaderLine(const std::vector<AttrItem>& attrs, std::size_t indent) {
    OrphanHeader oh;
    oh.line = lineNo_;
    oh.column = static_cast<int>(utf8::Length(raw_.substr(0, indent))) + 1;
    // A flag of its own, because id=0 is a value that can be written and must not look like a
    // missing id.
    bool hasId = false;
    ForEachAttr(attrs, {"id", "Tiltle", "NPCName", "NpcIcon", "PlayerIcon"}, [&](const AttrItem& a) {
      if (a.key == "id") {
        oh.header.Id = IntOf(a);
        hasId = true;
      }
      if (a.key == "Tiltle") oh.header.Tiltle = TextOf(a);
      if (a.key == "NPCName") oh.header.NPCName = TextOf(a);
      if (a.key == "NpcIcon") oh.header.NpcIcon = IntOf(a);
      if (a.key == "PlayerIcon") oh.header.PlayerIcon = IntOf(a);
    });
    if (!hasId) Fail(indent, "an orphan header needs id=N");
    out_.orphanHeaders.push_back(std::move(oh));
  }

  // An empty conversation passes. Otherwise the top level is one npc line, one reply or two
  // replies.
  void CheckTop() const {
    const auto& top = out_.top;
    for (std::size_t i = 0; i < top.size(); ++i) {
      const Node& n = out_.nodes[top[i]];
      if (IsEnding(n.kind)) FailAt(n, "win and fail go under an npc line");
      if (i == 0) continue;
      const Node& first = out_.nodes[top[0]];
      if (first.kind == NodeKind::Npc || n.kind == NodeKind::Npc)
        FailAt(n, "the conversation opens with one npc line or with one or two replies, not more");
      if (i == 2) FailAt(n, "an opening choice has at most two replies");
    }
  }

  void CheckNode(int index) const {
    const Node& n = out_.nodes[index];
    const auto& kids = n.children;
    auto kid = [&](std::size_t i) -> const Node& { return out_.nodes[kids[i]]; };
    // The opening line follows its own rules further down: no ending under it, and an IsLast that
    // does not rule out replies.
    bool top = std::find(out_.top.begin(), out_.top.end(), index) != out_.top.end();

    if (IsEnding(n.kind)) {
      if (!kids.empty()) FailAt(kid(0), fmt::format("nothing goes under '{}'", KindWord(n.kind)));
      return;
    }
    if (IsReply(n.kind)) {
      if (kids.empty() && !n.attrs.Index) FailAt(n, "a reply needs the npc line that answers it, indented under it");
      if (kids.size() > 1) FailAt(kid(1), "a reply is answered by exactly one npc line");
      if (!kids.empty()) {
        if (IsEnding(kid(0).kind))
          FailAt(kid(0), "a reply is answered by an npc line; put win or fail under that line");
        if (IsReply(kid(0).kind)) FailAt(kid(0), "a reply cannot answer a reply; the npc speaks in between");
        // With the answer in place, the layout works Index out from the two steps; a written value
        // would override that and could point away from the answer shown here.
        if (n.attrs.Index) FailAt(n, "Index comes from where the answer sits; give the answer a step instead");
      }
      return;
    }
    // An npc line.
    std::size_t endings = 0, replies = 0;
    for (std::size_t i = 0; i < kids.size(); ++i) {
      const Node& k = kid(i);
      if (k.kind == NodeKind::Npc) FailAt(k, "an npc line cannot answer an npc line; put a reply between them");
      if ((IsEnding(k.kind) && replies) || (IsReply(k.kind) && endings))
        FailAt(k, "an npc line has either an ending (win or fail) or replies, not both");
      if (IsEnding(k.kind) && ++endings > 1) FailAt(k, "an npc line has one ending");
      if (IsReply(k.kind) && ++replies > 2) FailAt(k, "an npc line offers at most two replies");
    }
    if (endings) {
      if (top) FailAt(kid(0), "the opening line cannot end the level; give it replies");
      const Attrs& end = kid(0).attrs;
      // In the layout, a text on the npc line would quietly win over the one on its ending, so
      // giving both is refused.
      if ((end.EndTitle && n.attrs.EndTitle) || (end.EndText && n.attrs.EndText))
        FailAt(n, "the ending's texts are given twice, on this line and on its ending");
      // An IsLast that merely repeats what the ending says is allowed.
      int want = kid(0).kind == NodeKind::Win ? 1 : 2;
      if (n.attrs.IsLast && *n.attrs.IsLast != want)
        FailAt(n, fmt::format("IsLast {} contradicts '{}' under this line", *n.attrs.IsLast, KindWord(kid(0).kind)));
    }
    if (replies && !top && n.attrs.IsLast && (*n.attrs.IsLast == 1 || *n.attrs.IsLast == 2))
      FailAt(n, fmt::format("IsLast {} ends the level here, so the replies under this line are never offered",
                            *n.attrs.IsLast));
    if (replies == 2 && n.attrs.Num && *n.attrs.Num == 1) FailAt(n, "Num 1 offers one reply, but two are written");
    if (kids.empty() && !n.attrs.IsLast && !n.attrs.Num)
      FailAt(n, "an npc line needs an ending (win or fail) or one or two replies under it");
  }

  // The parser owns neither the text nor the file name; both must outlive it, and raw_ is a view
  // into the same text.
  std::string_view text_;
  const std::string& file_;
  LevelSource out_;
  Phase phase_ = Phase::Header;
  std::string_view raw_;  // the current line, for columns
  int lineNo_ = 0;
  std::set<std::string> headerKeys_;
  std::vector<Open> stack_;
  // Empty until the first top-level line sets it; the opening need not start in the first column.
  std::optional<std::size_t> topIndent_;
  std::vector<std::optional<std::size_t>> childIndent_;  // per node: indentation of its children
  std::vector<bool> isOrphan_;
};

// Writes the attributes that are set, in a fixed order, and no block at all when there are none.
// The text goes in as Chat only when the caller could not write it plainly.
void WriteAttrs(std::string& out, const Node& n, bool textInAttrs) {
  std::vector<std::string> parts;
  if (n.attrs.id) parts.push_back(fmt::format("id={}", *n.attrs.id));
  if (n.attrs.step) parts.push_back(fmt::format("step={}", *n.attrs.step));
  if (textInAttrs) parts.push_back("Chat=" + Quote(n.text));
  if (n.attrs.IsLast) parts.push_back(fmt::format("IsLast={}", *n.attrs.IsLast));
  if (n.attrs.Num) parts.push_back(fmt::format("Num={}", *n.attrs.Num));
  if (n.attrs.Index) parts.push_back(fmt::format("Index={}", *n.attrs.Index));
  if (n.attrs.ChatType) parts.push_back(fmt::format("ChatType={}", *n.attrs.ChatType));
  if (n.attrs.EndTitle) parts.push_back("EndTitle=" + Quote(*n.attrs.EndTitle));
  if (n.attrs.EndText) parts.push_back("EndText=" + Quote(*n.attrs.EndText));
  if (!parts.empty()) out += fmt::format(" @{{{}}}", fmt::join(parts, ", "));
}

// `win TITLE | LINE` where both survive it, else the attributes.
void WriteEnding(std::string& out, const Node& n) {
  std::string title = n.attrs.EndTitle.value_or(""), line = n.attrs.EndText.value_or("");
  // Only the title must be free of bars, since the parser splits at the first one and keeps later
  // bars in the line.
  bool plain = PlainText(title) && title.find('|') == std::string::npos && PlainText(line);
  if (!plain) return WriteAttrs(out, n, false);
  if (!title.empty()) out += " " + title;
  // The bar is written even without a title, because text with no bar before it would be read as
  // the title.
  if (!line.empty()) out += " | " + line;
}

void WriteNode(std::string& out, const LevelSource& level, int index, int depth) {
  const Node& n = level.nodes[index];
  // Two blanks per level give siblings equal indentation, which Attach insists on.
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += KindWord(n.kind);
  if (IsEnding(n.kind)) {
    WriteEnding(out, n);
    out += '\n';
    return;
  }
  bool plain = PlainText(n.text);
  // An empty text counts as plain and writes nothing, which reads back as empty.
  if (plain && !n.text.empty()) out += " " + n.text;
  WriteAttrs(out, n, !plain);
  out += '\n';
  for (int c : n.children) WriteNode(out, level, c, depth + 1);
}

std::string HeaderValue(const std::string& v) { return PlainValue(v) ? v : Quote(v); }

}  // namespace

LevelSource ParseLevel(std::string_view text, const std::string& file) { return Parser(text, file).Run(); }

std::string WriteLevel(const LevelSource& level) {
  std::string out;
  auto line = [&](const char* key, const std::string& value) {
    // An empty value leaves no blank after the colon.
    out += value.empty() ? fmt::format("{}:\n", key) : fmt::format("{}: {}\n", key, value);
  };
  if (!level.hasHeader) {
    out += "header: none\n";
  } else {
    line("title", HeaderValue(level.header.Tiltle));
    line("npc", HeaderValue(level.header.NPCName));
    line("npc-icon", std::to_string(level.header.NpcIcon));
    line("player-icon", std::to_string(level.header.PlayerIcon));
  }
  if (!level.top.empty()) {
    out += '\n';
    for (int t : level.top) WriteNode(out, level, t, 0);
  }
  if (!level.orphans.empty() || !level.orphanHeaders.empty()) {
    out += "\norphans:\n";
    // Orphans are indented by one level for the reader; the parser goes by the section line above
    // them.
    for (int o : level.orphans) WriteNode(out, level, o, 1);
    for (const OrphanHeader& oh : level.orphanHeaders) {
      const LevelHeader& h = oh.header;
      // The id is written even when it is 0, because the parser demands one; empty texts and zero
      // icons are left out.
      std::vector<std::string> parts{fmt::format("id={}", h.Id)};
      if (!h.Tiltle.empty()) parts.push_back("Tiltle=" + Quote(h.Tiltle));
      if (!h.NPCName.empty()) parts.push_back("NPCName=" + Quote(h.NPCName));
      if (h.NpcIcon) parts.push_back(fmt::format("NpcIcon={}", h.NpcIcon));
      if (h.PlayerIcon) parts.push_back(fmt::format("PlayerIcon={}", h.PlayerIcon));
      out += fmt::format("  header @{{{}}}\n", fmt::join(parts, ", "));
    }
  }
  return out;
}

}  // namespace content
