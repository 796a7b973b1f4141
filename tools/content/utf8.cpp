/*
 * Checks and measures UTF-8 byte by byte. FirstInvalid steps from sequence to sequence with
 * SequenceAt, while Length and Shorten count the bytes that are not continuation bytes.
 */
#include "tools/content/utf8.h"

namespace content::utf8 {
namespace {

// Length of the well-formed sequence at s[i], or 0 when it is not one.
std::size_t SequenceAt(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  std::size_t n;
  // Narrowed below to refuse overlong forms (after E0 and F0) and code points above U+10FFFF
  // (after F4).
  unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // Must come before the continuation bytes are read, or a cut-off sequence would read past the
  // end.
  if (i + n > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return n;
}

}  // namespace

std::optional<std::size_t> FirstInvalid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = SequenceAt(s, i);
    if (n == 0) return i;
    i += n;
  }
  return std::nullopt;
}

std::size_t Length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string Shorten(std::string_view s, std::size_t chars) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // Cuts only where another character starts: "naïve" with 3 gives "naï…", and text of exactly
      // `chars` characters is unchanged.
      if (seen == chars) return std::string(s.substr(0, i)) + "…";
      ++seen;
    }
  }
  return std::string(s);
}

}  // namespace content::utf8
