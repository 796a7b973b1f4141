#pragma once
// The members of a JSON object, in the order written, read in time linear in
// the text: the name of each and its value's text as it stands. A store that
// must keep what it does not know, name duplicates and cope with a hundred
// thousand members or a value nested a million deep reads its file this way
// instead of building a document tree.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::json {

struct Member {
  std::string name;        // unescaped
  std::string_view value;  // the value's text, into the text read
};

// Nothing, with the parser's reason in `error`, when `text` is not one JSON
// value (surrounding white space allowed) or that value is not an object.
std::optional<std::vector<Member>> ObjectMembers(std::string_view text, std::string& error);

// What a value's text holds, told by its first character.
enum class Kind { Object, Array, String, Number, Bool, Null };
Kind KindOf(std::string_view value);
const char* KindName(Kind kind);  // "an object", "a list", "text", "a number", "true or false", "null"

// The elements of an array's or the members of an object's text (valid JSON), not counting nested ones.
std::size_t CountElements(std::string_view container);

// Valid JSON text without the white space between its tokens: the form a
// compact writer gives, strings and numbers as they were written.
std::string Compact(std::string_view value);

}  // namespace eng::json
