#pragma once
// What every fuzz target shares: a private temporary folder that is the file
// root and a content overlay, a quiet console, and a way to put the input in
// a file the loader reads as it would in the game.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzzenv {

// Made once per process: <tmp>/liechat-fuzz-<pid>/{data,content}, in /dev/shm when there is one. The
// desktop's persistent data folder is data/, content/ is the first overlay.
const std::filesystem::path& Data();
const std::filesystem::path& Content();

// Writes bytes to a file, making its folders; aborts when it cannot (the
// target could not test anything).
void Write(const std::filesystem::path& file, std::string_view bytes);

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The first bytes of an input pick among choices; the rest follows.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return pos_ >= size_; }
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Text up to the next line feed (dropped) or the end.
  std::string Line() {
    std::string out;
    while (pos_ < size_ && data_[pos_] != '\n') out += static_cast<char>(data_[pos_++]);
    if (pos_ < size_) ++pos_;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace fuzzenv
