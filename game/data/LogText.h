#pragma once
// Values quoted in log lines (a CSV cell, a member of the player file, a
// scenario argument) can be as long as the file they come from: a line keeps
// the first bytes of each.
#include <cstddef>
#include <string>
#include <string_view>

namespace LogText {

inline constexpr std::size_t kMaxBytes = 120;

// `text` itself when it is short; otherwise its first bytes (whole UTF-8
// characters only) and "... (N bytes)".
inline std::string Cut(std::string_view text, std::size_t maxBytes = kMaxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace LogText
