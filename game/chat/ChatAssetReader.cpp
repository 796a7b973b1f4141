#include "chat/ChatAssetReader.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <simdjson.h>

// simdjson walks the structure (objects, arrays, keys) of the whole text at
// once; each value we keep is checked here from its own bytes, and everything
// unusual (escapes, fractions, wrong types, members we do not know) goes to
// nlohmann, so that what is accepted and every message are those of a full
// parse. A file that is not JSON is always diagnosed by nlohmann, with its line
// and column, before any complaint about the records in it.

namespace {

namespace od = simdjson::ondemand;
using nlohmann::json;

constexpr std::string_view kLines = "Sheet1_DefaultConfigList";
constexpr std::string_view kHeaders = "Sheet2_DefaultConfigList";

// nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
std::string Bare(const char* what) {
  std::string s = what;
  if (!s.empty() && s[0] == '[') {
    auto close = s.find("] ");
    if (close != std::string::npos) s.erase(0, close + 2);
  }
  return s;
}

// Parses without building anything; the parse error's message, or nothing.
class SyntaxCheck : public nlohmann::json_sax<json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    message = Bare(e.what());
    return false;
  }
  std::optional<std::string> message;
};

std::optional<std::string> SyntaxProblem(std::string_view text) {
  SyntaxCheck check;
  json::sax_parse(text.begin(), text.end(), &check);
  return check.message;
}

std::string Describe(const json& v) {
  // Containers by size only: dumping one nested a million deep would recurse as deep.
  if (v.is_array()) return "array of " + std::to_string(v.size());
  if (v.is_object()) return "object of " + std::to_string(v.size()) + " members";
  std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return std::string(v.type_name()) + " " + s;
}

const char* TypeName(od::json_type t) {
  switch (t) {
    case od::json_type::array: return "array";
    case od::json_type::object: return "object";
    case od::json_type::number: return "number";
    case od::json_type::string: return "string";
    case od::json_type::boolean: return "boolean";
    case od::json_type::null: return "null";
  }
  return "value";
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A JSON integer of at most nine digits, which always fits an int: the common case.
std::optional<int> SmallInt(std::string_view tok) {
  bool negative = !tok.empty() && tok[0] == '-';
  if (negative) tok.remove_prefix(1);
  if (tok.empty() || tok.size() > 9 || (tok[0] == '0' && tok.size() > 1)) return std::nullopt;
  int v = 0;
  for (char c : tok) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

// A string token with nothing to unescape: its bytes are the text. (The token
// runs to the next structural character, so an unescaped quote can only close it.)
std::optional<std::string_view> PlainString(std::string_view tok) {
  if (tok.size() < 2 || tok.front() != '"' || tok.back() != '"') return std::nullopt;
  std::string_view body = tok.substr(1, tok.size() - 2);
  // No branch in the loop, so the compiler can test many bytes at once.
  unsigned char odd = 0;
  for (char c : body) {
    auto u = static_cast<unsigned char>(c);
    odd |= static_cast<unsigned char>((u < 0x20) | (u == '\\') | (u == '"'));
  }
  if (odd) return std::nullopt;
  return body;
}

// Thrown inside the reader when simdjson cannot go on; turned into the
// syntax message by Run().
struct Broken {
  simdjson::error_code code;
};

// One field of a record being read: whether it failed and why. A later
// member of the same name replaces an earlier one, as in a full parse.
struct Slot {
  const char* name;
  std::optional<std::string> problem;
};

template <class Rec>
struct ListState {
  bool present = false;
  const char* notList = nullptr;  // the type found instead of a list
  std::vector<Rec> records;
  std::optional<std::string> problem;  // the first record that cannot be read, without the file
};

class Reader {
 public:
  Reader(std::string_view text, const std::string& file) : text_(text), file_(file) {}

  Chat_DataConfig Run() {
    try {
      return Read();
    } catch (const Broken& b) {
      auto problem = SyntaxProblem(text_);
      // simdjson refuses a few things a full parse takes (nesting past its depth limit).
      throw ChatAssetError(file_ + ": not valid JSON: " + (problem ? *problem : simdjson::error_message(b.code)));
    }
  }

 private:
  template <class T>
  static T Get(simdjson::simdjson_result<T>&& r) {
    T v;
    if (auto e = std::move(r).get(v)) throw Broken{e};
    return v;
  }

  // A fault of the content; a fault of the JSON anywhere in the text comes first.
  [[noreturn]] void Fail(const std::string& message) {
    if (auto problem = SyntaxProblem(text_)) throw ChatAssetError(file_ + ": not valid JSON: " + *problem);
    throw ChatAssetError(file_ + ": " + message);
  }

  // A value nlohmann has to look at: scalars by their token, containers whole.
  json Slow(od::value& v, od::json_type t, std::string_view tok) {
    std::string_view raw = tok;
    if (t == od::json_type::array) raw = Get(Get(v.get_array()).raw_json());
    else if (t == od::json_type::object) raw = Get(Get(v.get_object()).raw_json());
    json j = json::parse(raw.begin(), raw.end(), nullptr, false);
    if (j.is_discarded()) throw Broken{simdjson::TAPE_ERROR};
    return j;
  }

  void Int(od::value v, int& out, Slot& slot) {
    slot.problem.reset();
    od::json_type t = Get(v.type());
    std::string_view tok = v.raw_json_token();
    if (t == od::json_type::number) {
      if (auto small = SmallInt(TrimEnd(tok))) {
        out = *small;
        return;
      }
    }
    json j = Slow(v, t, tok);
    if (j.is_number_integer()) {
      if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT_MAX)) {
          out = static_cast<int>(u);
          return;
        }
      } else {
        auto i = j.get<std::int64_t>();
        if (i >= INT_MIN && i <= INT_MAX) {
          out = static_cast<int>(i);
          return;
        }
      }
      slot.problem = j.dump() + " does not fit a 32-bit integer";
      return;
    }
    slot.problem = "expected an integer, got " + Describe(j);
  }

  void Bool(od::value v, bool& out, Slot& slot) {
    slot.problem.reset();
    od::json_type t = Get(v.type());
    std::string_view tok = v.raw_json_token();
    std::string_view word = TrimEnd(tok);
    if (word == "true" || word == "false") {
      out = word == "true";
      return;
    }
    json j = Slow(v, t, tok);
    if (j.is_boolean()) {
      out = j.get<bool>();
      return;
    }
    slot.problem = "expected true or false, got " + Describe(j);
  }

  void String(od::value v, std::string& out, Slot& slot) {
    slot.problem.reset();
    od::json_type t = Get(v.type());
    std::string_view tok = v.raw_json_token();
    if (t == od::json_type::string) {
      if (auto plain = PlainString(TrimEnd(tok))) {
        out.assign(plain->data(), plain->size());
        return;
      }
    }
    json j = Slow(v, t, tok);
    if (j.is_string()) {
      out = j.get<std::string>();
      return;
    }
    slot.problem = "expected a text, got " + Describe(j);
  }

  // A member we do not read must still be JSON.
  void Skip(od::value v) {
    od::json_type t = Get(v.type());
    Slow(v, t, v.raw_json_token());
  }

  // A key as written when it has nothing to unescape, else unescaped.
  static std::string_view Key(od::field& f) {
    const char* raw = f.key().raw();
    const char* end = raw;
    while (*end != '"' && *end != '\\' && static_cast<unsigned char>(*end) >= 0x20) ++end;
    if (*end == '"') return {raw, static_cast<std::size_t>(end - raw)};
    return Get(f.unescaped_key());
  }

  std::string Where(std::string_view list, std::size_t index, const Slot* idSlot, int id) const {
    std::string where = std::string(list) + "[" + std::to_string(index) + "]";
    if (!idSlot || !idSlot->problem) where += " (Id " + std::to_string(id) + ")";
    return where;
  }

  template <std::size_t N>
  std::optional<std::string> FirstProblem(const Slot (&slots)[N], std::string_view list, std::size_t index, int id) {
    for (const Slot& s : slots)
      if (s.problem)
        return Where(list, index, &slots[0], id) + ": field " + s.name + ": " + *s.problem;
    return std::nullopt;
  }

  std::optional<std::string> Line(od::object rec, std::size_t index, Sheet1_DefaultConfig& l) {
    Slot slots[] = {{"Id"}, {"Chat"}, {"IsPlayer"}, {"IsLast"}, {"Num"}, {"Index"}, {"ChatType"}};
    for (auto member : rec) {
      od::field f = Get(std::move(member));
      std::string_view key = Key(f);
      od::value v = f.value();
      if (key == "Id") Int(v, l.Id, slots[0]);
      else if (key == "Chat") String(v, l.Chat, slots[1]);
      else if (key == "IsPlayer") Bool(v, l.IsPlayer, slots[2]);
      else if (key == "IsLast") Int(v, l.IsLast, slots[3]);
      else if (key == "Num") Int(v, l.Num, slots[4]);
      else if (key == "Index") Int(v, l.Index, slots[5]);
      else if (key == "ChatType") Int(v, l.ChatType, slots[6]);
      else Skip(v);
    }
    return FirstProblem(slots, kLines, index, l.Id);
  }

  std::optional<std::string> Header(od::object rec, std::size_t index, Sheet2_DefaultConfig& h) {
    Slot slots[] = {{"Id"}, {"Tiltle"}, {"NPCName"}, {"NpcIcon"}, {"PlayerIcon"}};
    for (auto member : rec) {
      od::field f = Get(std::move(member));
      std::string_view key = Key(f);
      od::value v = f.value();
      if (key == "Id") Int(v, h.Id, slots[0]);
      else if (key == "Tiltle") String(v, h.Tiltle, slots[1]);
      else if (key == "NPCName") String(v, h.NPCName, slots[2]);
      else if (key == "NpcIcon") Int(v, h.NpcIcon, slots[3]);
      else if (key == "PlayerIcon") Int(v, h.PlayerIcon, slots[4]);
      else Skip(v);
    }
    return FirstProblem(slots, kHeaders, index, h.Id);
  }

  template <class Rec, class ReadRecord>
  void List(od::value v, std::string_view name, ListState<Rec>& state, ReadRecord readRecord) {
    state = ListState<Rec>{};
    state.present = true;
    od::json_type t = Get(v.type());
    if (t != od::json_type::array) {
      state.notList = TypeName(t);
      Skip(v);
      return;
    }
    std::size_t index = 0;
    for (auto element : Get(v.get_array())) {
      od::value e = Get(std::move(element));
      if (state.problem) {
        Skip(e);  // the list is refused, but the rest must still be JSON
        continue;
      }
      od::json_type et = Get(e.type());
      if (et != od::json_type::object) {
        state.problem = std::string(name) + "[" + std::to_string(index) +
                        "]: expected a record (an object), got " + TypeName(et);
        Skip(e);
      } else {
        Rec rec;
        if (auto problem = (this->*readRecord)(Get(e.get_object()), index, rec)) state.problem = std::move(problem);
        else state.records.push_back(std::move(rec));
      }
      ++index;
    }
  }

  Chat_DataConfig Read() {
    std::string_view body = text_;
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);  // a UTF-8 byte order mark, as a full parse skips it
    simdjson::padded_string padded(body);
    od::parser parser;
    od::document doc = Get(parser.iterate(padded));
    od::json_type t = Get(doc.type());
    if (t != od::json_type::object) Fail(std::string("expected an object at the top level, got ") + TypeName(t));

    ListState<Sheet1_DefaultConfig> lines;
    ListState<Sheet2_DefaultConfig> headers;
    for (auto member : Get(doc.get_object())) {
      od::field f = Get(std::move(member));
      std::string_view key = Key(f);
      if (key == kLines) List(f.value(), kLines, lines, &Reader::Line);
      else if (key == kHeaders) List(f.value(), kHeaders, headers, &Reader::Header);
      else Skip(f.value());
    }
    const char* rest = nullptr;
    if (doc.current_location().get(rest) != simdjson::OUT_OF_BOUNDS) throw Broken{simdjson::TRAILING_CONTENT};

    auto require = [&](const auto& list, std::string_view name) {
      if (!list.present) Fail("has no " + std::string(name) + " list");
      if (list.notList) Fail("expected " + std::string(name) + " to be a list, got " + list.notList);
    };
    require(lines, kLines);
    require(headers, kHeaders);
    if (lines.problem) Fail(*lines.problem);
    if (headers.problem) Fail(*headers.problem);
    Chat_DataConfig config;
    config.Sheet1_DefaultConfigList = std::move(lines.records);
    config.Sheet2_DefaultConfigList = std::move(headers.records);
    return config;
  }

  std::string_view text_;
  const std::string& file_;
};

}  // namespace

Chat_DataConfig ReadChatAsset(std::string_view text, const std::string& file) { return Reader(text, file).Run(); }
