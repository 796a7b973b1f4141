#include "chat/ChatAssetReader.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <simdjson.h>
#include <nlohmann/json.hpp>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// An asset in the exact layout the content tool writes (nearly every one) is
// read from its bytes after one UTF-8 check. Any other text is walked by
// simdjson, which finds the structure (objects, arrays, keys); each value we
// keep is checked here from its own bytes, and everything unusual (escapes,
// fractions, wrong types, members we do not know) goes to nlohmann, so that
// what is accepted and every message are those of a full parse. A file that
// is not JSON is always diagnosed by nlohmann, with its line and column,
// before any complaint about the records in it.

namespace {

namespace od = simdjson::ondemand;
using nlohmann::json;

constexpr std::string_view kLines = kChatLineList;
constexpr std::string_view kHeaders = kChatHeaderList;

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
    message = BareJsonMessage(e.what());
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
    case od::json_type::array:
      return "array";
    case od::json_type::object:
      return "object";
    case od::json_type::number:
      return "number";
    case od::json_type::string:
      return "string";
    case od::json_type::boolean:
      return "boolean";
    case od::json_type::null:
      return "null";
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
  const char* p = body.data();
  const char* end = p + body.size();
#if defined(__SSE2__)
  // Sixteen bytes at a time: a control character, a backslash or a quote.
  const __m128i below = _mm_set1_epi8(0x1F), backslash = _mm_set1_epi8('\\'), quote = _mm_set1_epi8('"');
  for (; end - p >= 16; p += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i odd = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(x, below), x),
                               _mm_or_si128(_mm_cmpeq_epi8(x, backslash), _mm_cmpeq_epi8(x, quote)));
    if (_mm_movemask_epi8(odd)) return std::nullopt;
  }
#endif
  for (; p < end; ++p) {
    auto u = static_cast<unsigned char>(*p);
    if (u < 0x20 || u == '\\' || u == '"') return std::nullopt;
  }
  return body;
}

// The exact bytes the content tool writes for a record, with no spaces, the
// members in their order, plain texts and short integers. Reads such a record
// straight from the text; anything else fails and the record is read member
// by member. Every byte it accepts is one a full parse accepts the same way.
class Canonical {
 public:
  Canonical(const char* p, const char* end) : p_(p), end_(end) {}

  // A literal's length is known here, so the comparison is a few loads, not a call.
  template <std::size_t N>
  [[gnu::always_inline]] bool Lit(const char (&s)[N]) {
    constexpr std::size_t n = N - 1;
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, s, n) != 0) return false;
    p_ += n;
    return true;
  }
  [[gnu::always_inline]] bool Int(int& out) {
    const char* q = p_;
    bool negative = q < end_ && *q == '-';
    q += negative;
    const char* digits = q;
    int v = 0;
    while (q < end_ && q - digits < 9 && *q >= '0' && *q <= '9') v = v * 10 + (*q++ - '0');
    std::size_t n = static_cast<std::size_t>(q - digits);
    if (n == 0 || (n > 1 && *digits == '0') || (q < end_ && *q >= '0' && *q <= '9')) return false;
    out = negative ? -v : v;
    p_ = q;
    return true;
  }
  bool Bool(bool& out) {
    if (Lit("true")) return out = true, true;
    if (Lit("false")) return out = false, true;
    return false;
  }
  // After the opening quote: the text up to the closing one, if it has no escapes.
  bool Str(std::string* out) {
    const char* q = p_;
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(0x1F), backslash = _mm_set1_epi8('\\'), quote = _mm_set1_epi8('"');
    for (; end_ - q >= 16; q += 16) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      __m128i odd = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(x, below), x),
                                 _mm_or_si128(_mm_cmpeq_epi8(x, backslash), _mm_cmpeq_epi8(x, quote)));
      if (int bits = _mm_movemask_epi8(odd)) {
        q += __builtin_ctz(static_cast<unsigned>(bits));
        return Close(q, out);
      }
    }
#endif
    while (q < end_ && static_cast<unsigned char>(*q) >= 0x20 && *q != '\\' && *q != '"') ++q;
    return Close(q, out);
  }
  // Nothing but JSON white space is left.
  bool SpaceToEnd() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    return p_ == end_;
  }

 private:
  bool Close(const char* q, std::string* out) {
    if (q >= end_ || *q != '"') return false;
    if (out) out->assign(p_, static_cast<std::size_t>(q - p_));
    p_ = q + 1;
    return true;
  }

  const char* p_;
  const char* end_;
};

// Thrown inside the reader when simdjson cannot go on; turned into the
// syntax message by Run().
struct Broken {
  simdjson::error_code code;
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
  Reader(std::string_view text, const std::string& file, ChatAssetReadOptions options)
      : text_(text), file_(file), options_(options) {}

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
    if (t == od::json_type::array)
      raw = Get(Get(v.get_array()).raw_json());
    else if (t == od::json_type::object)
      raw = Get(Get(v.get_object()).raw_json());
    json j = json::parse(raw.begin(), raw.end(), nullptr, false);
    if (j.is_discarded()) throw Broken{simdjson::TAPE_ERROR};
    return j;
  }

  // Each field reader takes the common form at once and leaves the rest to a
  // slow path; a field that cannot be read sets its bit in bad_ and its reason
  // in why_, and a later member of the same name clears it again.
  void Ok(int field) { bad_ &= ~(1u << field); }
  void Bad(int field, std::string why) {
    bad_ |= 1u << field;
    why_[field] = std::move(why);
  }

  void Int(od::value v, int& out, int field) {
    std::string_view tok = v.raw_json_token();
    if (auto small = SmallInt(TrimEnd(tok))) {
      out = *small;
      Ok(field);
      return;
    }
    IntSlow(v, tok, out, field);
  }

  [[gnu::noinline]] void IntSlow(od::value& v, std::string_view tok, int& out, int field) {
    json j = Slow(v, Get(v.type()), tok);
    if (j.is_number_integer()) {
      if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(INT_MAX)) {
          out = static_cast<int>(u);
          return Ok(field);
        }
      } else {
        auto i = j.get<std::int64_t>();
        if (i >= INT_MIN && i <= INT_MAX) {
          out = static_cast<int>(i);
          return Ok(field);
        }
      }
      return Bad(field, j.dump() + " does not fit a 32-bit integer");
    }
    Bad(field, "expected an integer, got " + Describe(j));
  }

  void Bool(od::value v, bool& out, int field) {
    std::string_view tok = v.raw_json_token();
    std::string_view word = TrimEnd(tok);
    if (word == "true" || word == "false") {
      out = word == "true";
      return Ok(field);
    }
    json j = Slow(v, Get(v.type()), tok);
    if (!j.is_boolean()) return Bad(field, "expected true or false, got " + Describe(j));
    out = j.get<bool>();
    Ok(field);
  }

  void String(od::value v, std::string& out, int field, bool always = false) {
    bool keep = always || options_.texts;
    std::string_view tok = v.raw_json_token();
    if (auto plain = PlainString(TrimEnd(tok))) {
      if (keep) out = std::string(plain->data(), plain->size());
      return Ok(field);
    }
    json j = Slow(v, Get(v.type()), tok);
    if (!j.is_string()) return Bad(field, "expected a text, got " + Describe(j));
    if (keep) out = j.get<std::string>();
    Ok(field);
  }

  // A member we do not read must still be JSON.
  void Skip(od::value v) {
    od::json_type t = Get(v.type());
    Slow(v, t, v.raw_json_token());
  }

  // Which of `names` the member's key is (names.size() when none): first the
  // name expected at this position, then the others, matched on the bytes as
  // written; a key with escapes is unescaped first.
  template <std::size_t N>
  static std::size_t Which(od::field& f, const char* const (&names)[N], std::size_t position) {
    const char* raw = f.key().raw();
    // The text is padded, so reading a whole name's length past a short key is safe.
    std::uint64_t head;
    std::memcpy(&head, raw, sizeof head);
    auto is = [raw, head](const char* name) {
      std::size_t n = std::char_traits<char>::length(name);
      if (n <= sizeof head) {
        std::uint64_t want = 0;
        std::memcpy(&want, name, n);
        // The first n bytes in memory: the low ones on a little-endian machine.
        std::uint64_t mask = ~std::uint64_t{0};
        if (n < sizeof head) {
          if constexpr (std::endian::native == std::endian::little)
            mask = (std::uint64_t{1} << (8 * n)) - 1;
          else
            mask <<= 8 * (sizeof head - n);
        }
        return ((head ^ want) & mask) == 0 && raw[n] == '"';
      }
      return std::memcmp(raw, name, n) == 0 && raw[n] == '"';
    };
    if (position < N && is(names[position])) return position;
    for (std::size_t i = 0; i < N; ++i)
      if (i != position && is(names[i])) return i;
    const char* end = raw;
    while (*end != '"' && *end != '\\' && static_cast<unsigned char>(*end) >= 0x20) ++end;
    if (*end == '"') return N;
    std::string_view key = Get(f.unescaped_key());
    for (std::size_t i = 0; i < N; ++i)
      if (key == names[i]) return i;
    return N;
  }

  // The first field that failed, in the order the fields are listed (Id first).
  template <std::size_t N>
  std::optional<std::string> FirstProblem(const char* const (&names)[N], std::string_view list, std::size_t index,
                                          int id) {
    if (!bad_) return std::nullopt;
    std::string where = std::string(list) + "[" + std::to_string(index) + "]";
    if (!(bad_ & 1u)) where += " (Id " + std::to_string(id) + ")";
    for (std::size_t f = 0; f < N; ++f)
      if (bad_ & (1u << f)) return where + ": field " + names[f] + ": " + why_[f];
    return std::nullopt;
  }

  bool CompactLine(Canonical& c, Sheet1_DefaultConfig& l) const {
    std::string* chat = options_.texts ? &l.Chat : nullptr;
    return c.Lit("{\"Id\":") && c.Int(l.Id) && c.Lit(",\"Chat\":\"") && c.Str(chat) && c.Lit(",\"IsPlayer\":") &&
           c.Bool(l.IsPlayer) && c.Lit(",\"IsLast\":") && c.Int(l.IsLast) && c.Lit(",\"Num\":") && c.Int(l.Num) &&
           c.Lit(",\"Index\":") && c.Int(l.Index) && c.Lit(",\"ChatType\":") && c.Int(l.ChatType) &&
           (!c.Lit(",\"EndTitle\":\"") || c.Str(&l.EndTitle)) && (!c.Lit(",\"EndText\":\"") || c.Str(&l.EndText)) &&
           c.Lit("}");
  }

  bool CompactHeader(Canonical& c, Sheet2_DefaultConfig& h) const {
    return c.Lit("{\"Id\":") && c.Int(h.Id) && c.Lit(",\"Tiltle\":\"") && c.Str(options_.texts ? &h.Tiltle : nullptr) &&
           c.Lit(",\"NPCName\":\"") && c.Str(options_.texts ? &h.NPCName : nullptr) && c.Lit(",\"NpcIcon\":") &&
           c.Int(h.NpcIcon) && c.Lit(",\"PlayerIcon\":") && c.Int(h.PlayerIcon) && c.Lit("}");
  }

  bool FastLine(const char* p, Sheet1_DefaultConfig& l) {
    Canonical c(p, parsed_.data() + parsed_.size());
    return CompactLine(c, l);
  }

  bool FastHeader(const char* p, Sheet2_DefaultConfig& h) {
    Canonical c(p, parsed_.data() + parsed_.size());
    return CompactHeader(c, h);
  }

  // A list's records as the content tool writes them, after its "[": "]" when
  // empty, else each record on a line of its own and "\n  ]".
  template <class Rec>
  bool CompactRecords(Canonical& c, std::vector<Rec>& out, bool (Reader::*compact)(Canonical&, Rec&) const) const {
    if (c.Lit("]")) return true;
    do {
      Rec rec;
      if (!c.Lit("\n    ") || !(this->*compact)(c, rec)) return false;
      out.push_back(std::move(rec));
    } while (c.Lit(","));
    return c.Lit("\n  ]");
  }

  // The whole asset in the exact layout WriteChatAsset gives it (and the
  // level generator): read from its bytes with no JSON parser at all, which
  // is both lists' records one after another. Anything else, nothing: the
  // caller then parses the text.
  std::optional<Chat_DataConfig> ReadCompact(std::string_view body) const {
    if (!simdjson::validate_utf8(body.data(), body.size())) return std::nullopt;  // a full parse checks this too
    Canonical c(body.data(), body.data() + body.size());
    Chat_DataConfig config;
    config.Sheet1_DefaultConfigList.reserve(body.size() / 100 + 16);
    bool ok = c.Lit("{\n  \"Sheet1_DefaultConfigList\": [") &&
              CompactRecords(c, config.Sheet1_DefaultConfigList, &Reader::CompactLine) &&
              c.Lit(",\n  \"Sheet2_DefaultConfigList\": [") &&
              CompactRecords(c, config.Sheet2_DefaultConfigList, &Reader::CompactHeader) && c.Lit("\n}") &&
              c.SpaceToEnd();
    if (!ok) return std::nullopt;
    return config;
  }

  std::optional<std::string> Line(od::object rec, std::size_t index, Sheet1_DefaultConfig& l) {
    static constexpr const char* kNames[] = {"Id",    "Chat",     "IsPlayer", "IsLast", "Num",
                                             "Index", "ChatType", "EndTitle", "EndText"};
    bad_ = 0;
    std::size_t position = 0;
    for (auto member : rec) {
      od::field f = Get(std::move(member));
      std::size_t which = Which(f, kNames, position++);
      od::value v = f.value();
      switch (which) {
        case 0:
          Int(v, l.Id, 0);
          break;
        case 1:
          String(v, l.Chat, 1);
          break;
        case 2:
          Bool(v, l.IsPlayer, 2);
          break;
        case 3:
          Int(v, l.IsLast, 3);
          break;
        case 4:
          Int(v, l.Num, 4);
          break;
        case 5:
          Int(v, l.Index, 5);
          break;
        case 6:
          Int(v, l.ChatType, 6);
          break;
        case 7:
          String(v, l.EndTitle, 7, true);
          break;
        case 8:
          String(v, l.EndText, 8, true);
          break;
        default:
          Skip(v);
      }
    }
    return FirstProblem(kNames, kLines, index, l.Id);
  }

  std::optional<std::string> Header(od::object rec, std::size_t index, Sheet2_DefaultConfig& h) {
    static constexpr const char* kNames[] = {"Id", "Tiltle", "NPCName", "NpcIcon", "PlayerIcon"};
    bad_ = 0;
    std::size_t position = 0;
    for (auto member : rec) {
      od::field f = Get(std::move(member));
      std::size_t which = Which(f, kNames, position++);
      od::value v = f.value();
      switch (which) {
        case 0:
          Int(v, h.Id, 0);
          break;
        case 1:
          String(v, h.Tiltle, 1);
          break;
        case 2:
          String(v, h.NPCName, 2);
          break;
        case 3:
          Int(v, h.NpcIcon, 3);
          break;
        case 4:
          Int(v, h.PlayerIcon, 4);
          break;
        default:
          Skip(v);
      }
    }
    return FirstProblem(kNames, kHeaders, index, h.Id);
  }

  template <class Rec, class FastRecord, class ReadRecord>
  void List(od::value v, std::string_view name, ListState<Rec>& state, FastRecord fastRecord, ReadRecord readRecord) {
    state = ListState<Rec>{};
    state.present = true;
    od::json_type t = Get(v.type());
    if (t != od::json_type::array) {
      state.notList = TypeName(t);
      Skip(v);
      return;
    }
    // Records take a hundred bytes and more of text: room for all of them at
    // once costs address space only, where growing would copy and touch twice.
    state.records.reserve(text_.size() / 100 + 16);
    std::size_t index = 0;
    for (auto element : Get(v.get_array())) {
      od::value e = Get(std::move(element));  // NOLINT(performance-move-const-arg): Get takes it by rvalue
      if (state.problem) {
        Skip(e);  // the list is refused, but the rest must still be JSON
        continue;
      }
      // A record read from its bytes is left unconsumed: simdjson steps over it.
      Rec fast;
      if ((this->*fastRecord)(e.raw_json_token().data(), fast)) {
        state.records.push_back(std::move(fast));
        ++index;
        continue;
      }
      od::json_type et = Get(e.type());
      if (et != od::json_type::object) {
        state.problem =
            std::string(name) + "[" + std::to_string(index) + "]: expected a record (an object), got " + TypeName(et);
        Skip(e);
      } else {
        Rec rec;
        if (auto problem = (this->*readRecord)(Get(e.get_object()), index, rec))
          state.problem = std::move(problem);
        else
          state.records.push_back(std::move(rec));
      }
      ++index;
    }
  }

  Chat_DataConfig Read() {
    std::string_view body = text_;
    if (body.substr(0, 3) == "\xEF\xBB\xBF")
      body.remove_prefix(3);  // a UTF-8 byte order mark, as a full parse skips it
    if (auto compact = ReadCompact(body)) return std::move(*compact);
    simdjson::padded_string copy;
    simdjson::padded_string_view view(body.data(), body.size(), body.size() + kChatAssetPadding);
    if (!options_.padded) {
      copy = simdjson::padded_string(body);
      view = copy;
    }
    parsed_ = std::string_view(view.data(), view.size());
    od::parser parser;
    od::document doc = Get(parser.iterate(view));
    od::json_type t = Get(doc.type());
    if (t != od::json_type::object) Fail(std::string("expected an object at the top level, got ") + TypeName(t));

    ListState<Sheet1_DefaultConfig> lines;
    ListState<Sheet2_DefaultConfig> headers;
    for (auto member : Get(doc.get_object())) {
      od::field f = Get(std::move(member));
      static constexpr const char* kLists[] = {kLines.data(), kHeaders.data()};
      switch (Which(f, kLists, 0)) {
        case 0:
          List(f.value(), kLines, lines, &Reader::FastLine, &Reader::Line);
          break;
        case 1:
          List(f.value(), kHeaders, headers, &Reader::FastHeader, &Reader::Header);
          break;
        default:
          Skip(f.value());
      }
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
  std::string_view parsed_;  // the bytes simdjson reads: text_ or its padded copy
  const std::string& file_;
  ChatAssetReadOptions options_;
  unsigned bad_ = 0;    // fields of the current record that cannot be read, by bit
  std::string why_[9];  // and why, by field
};

static_assert(kChatAssetPadding >= simdjson::SIMDJSON_PADDING);

}  // namespace

// nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
std::string BareJsonMessage(const char* what) {
  std::string s = what;
  if (!s.empty() && s[0] == '[') {
    auto close = s.find("] ");
    if (close != std::string::npos) s.erase(0, close + 2);
  }
  return s;
}

Chat_DataConfig ReadChatAsset(std::string_view text, const std::string& file, ChatAssetReadOptions options) {
  return Reader(text, file, options).Run();
}
