#pragma once
// Not used by a shipped scene yet; kept for the game's text-digest and unique-identifier helpers.
// MD5 (RFC 1321), for identifiers and checksums, never for security. Small
// enough to keep a whole crypto library out of a phone build.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class Md5 {
 public:
  Md5();
  void Update(std::string_view bytes);
  // The digest of everything given so far; the object is spent afterwards.
  std::array<std::uint8_t, 16> Finish();

  // Lower-case hexadecimal digest of `bytes`.
  static std::string Hex(std::string_view bytes);

 private:
  void Block(const std::uint8_t* block);

  std::uint32_t state_[4];
  std::uint64_t length_ = 0;  // bytes given so far
  std::uint8_t buffer_[64];   // the unfinished block: length_ % 64 bytes
};

}  // namespace eng
