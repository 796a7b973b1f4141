/*
 * Splits a JSON object into its top-level members, taking each value as raw text without building
 * a tree. ObjectMembers first has nlohmann's parser check the whole text; after that the Skip
 * functions find the ends of strings and values by quotes and brackets alone. CountElements and
 * Compact use the same scanners but check nothing, so they need text already known to be valid.
 */
#include "engine/base/json_members.h"

#include <nlohmann/json.hpp>

namespace eng::json {
namespace {

using Json = nlohmann::json;

// Checks the text with the library's parser, which keeps its own stack (no
// recursion, whatever the depth) and builds nothing.
struct Checker {
  // Set by parse_error alone. The other callbacks return true, which tells the parser to go on.
  std::string error;
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
  bool string(Json::string_t&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool start_object(std::size_t) { return true; }
  bool key(Json::string_t&) { return true; }
  bool end_object() { return true; }
  bool start_array(std::size_t) { return true; }
  bool end_array() { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error = e.what();
    // Returning false makes sax_parse return false, which ObjectMembers takes as invalid text.
    return false;
  }
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t SkipSpace(std::string_view t, std::size_t at) {
  while (at < t.size() && IsSpace(t[at])) ++at;
  return at;
}

// `at` on the opening quote; returns the position after the closing one.
std::size_t SkipString(std::string_view t, std::size_t at) {
  for (++at; at < t.size(); ++at) {
    // The character after a backslash is stepped over, so in "a\"b" the middle quote does not end
    // the string.
    if (t[at] == '\\')
      ++at;
    else if (t[at] == '"')
      return at + 1;
  }
  return t.size();
}

// `at` on a value's first character; returns the position after it.
std::size_t SkipValue(std::string_view t, std::size_t at) {
  char c = t[at];
  if (c == '"') return SkipString(t, at);
  if (c == '{' || c == '[') {
    // One counter serves both bracket kinds because checked text has them properly paired. In
    // [1,{"a":"]"}] the depth goes 1, 2, 1, 0; the bracket inside the string is jumped over and
    // not counted.
    std::size_t depth = 0;
    while (at < t.size()) {
      char d = t[at];
      if (d == '"') {
        at = SkipString(t, at);
        continue;
      }
      if (d == '{' || d == '[') ++depth;
      if ((d == '}' || d == ']') && --depth == 0) return at + 1;
      ++at;
    }
    return t.size();
  }
  while (at < t.size() && !IsSpace(t[at]) && t[at] != ',' && t[at] != '}' && t[at] != ']') ++at;
  // Numbers, true, false and null stop before whitespace, a comma or a closing bracket, which is
  // left for the caller.
  return at;
}

std::string Unquote(std::string_view literal) {
  std::string_view inside = literal.substr(1, literal.size() - 2);
  // Without a backslash the characters between the quotes are the name itself; escapes are left to
  // the parser to decode.
  if (inside.find('\\') == std::string_view::npos) return std::string(inside);
  return Json::parse(literal).get<std::string>();
}

}  // namespace

std::optional<std::vector<Member>> ObjectMembers(std::string_view text, std::string& error) {
  Checker checker;
  if (!Json::sax_parse(text, &checker)) {
    error = checker.error;
    return std::nullopt;
  }
  std::size_t at = SkipSpace(text, 0);
  // Valid text has at least one character that is not whitespace, so this index is in range.
  if (text[at] != '{') {
    error = std::string("not an object but ") + KindName(KindOf(text.substr(at)));
    return std::nullopt;
  }
  std::vector<Member> members;
  at = SkipSpace(text, at + 1);
  // The check above guarantees a closing brace, so the loop needs no bounds test. For {"a": 1,
  // "b": []} it yields a with 1, then b with []. Repeated names are all kept, in text order.
  while (text[at] != '}') {
    std::size_t nameEnd = SkipString(text, at);
    Member m;
    m.name = Unquote(text.substr(at, nameEnd - at));
    at = SkipSpace(text, SkipSpace(text, nameEnd) + 1);  // past the colon
    std::size_t valueEnd = SkipValue(text, at);
    m.value = text.substr(at, valueEnd - at);
    members.push_back(std::move(m));
    at = SkipSpace(text, valueEnd);
    if (text[at] == ',') at = SkipSpace(text, at + 1);
  }
  return members;
}

Kind KindOf(std::string_view value) {
  // Looks at the first character alone, so leading whitespace must be skipped beforehand or the
  // value is taken for a number. Empty text counts as null.
  switch (value.empty() ? 'n' : value.front()) {
    case '{':
      return Kind::Object;
    case '[':
      return Kind::Array;
    case '"':
      return Kind::String;
    case 't':
    case 'f':
      return Kind::Bool;
    case 'n':
      return Kind::Null;
    default:
      return Kind::Number;
  }
}

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Object:
      return "an object";
    case Kind::Array:
      return "a list";
    case Kind::String:
      return "text";
    case Kind::Number:
      return "a number";
    case Kind::Bool:
      return "true or false";
    case Kind::Null:
      return "null";
  }
  return "a value";
}

std::size_t CountElements(std::string_view t) {
  // Starts at 1, past the opening bracket that t must begin with.
  std::size_t at = SkipSpace(t, 1), count = 0;
  while (at < t.size() && t[at] != '}' && t[at] != ']') {
    ++count;
    at = SkipValue(t, at);  // an element, or a member's name
    at = SkipSpace(t, at);
    // A colon means the element just skipped was a name, so its value is skipped without being
    // counted: {"a":1,"b":2} gives 2, and so does [1,[2,3]].
    if (at < t.size() && t[at] == ':') at = SkipSpace(t, SkipValue(t, SkipSpace(t, at + 1)));
    if (at < t.size() && t[at] == ',') at = SkipSpace(t, at + 1);
  }
  return count;
}

std::string Compact(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  for (std::size_t at = 0; at < t.size();) {
    // Strings are copied whole, so their spaces survive: { "a b" : 1 } becomes {"a b":1}. Dropping
    // whitespace elsewhere cannot join two values, since valid JSON has punctuation between them.
    if (t[at] == '"') {
      std::size_t end = SkipString(t, at);
      out.append(t.substr(at, end - at));
      at = end;
    } else {
      if (!IsSpace(t[at])) out += t[at];
      ++at;
    }
  }
  return out;
}

}  // namespace eng::json
