// Small UTF-8 helpers: level files are UTF-8 and columns count characters.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace content::utf8 {

// Byte offset of the first byte that does not start a well-formed sequence.
std::optional<std::size_t> FirstInvalid(std::string_view s);

// Number of characters (code points) in a well-formed prefix.
std::size_t Length(std::string_view s);

// At most `chars` characters of `s`, with "…" appended when cut.
std::string Shorten(std::string_view s, std::size_t chars);

}  // namespace content::utf8
