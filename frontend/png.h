#pragma once
// PNG files read and written with libpng a few rows at a time, so that a
// full-screen image is held once (where the caller puts it), not again in a
// decoder's buffer and a converted copy.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace front {

// Pixels handed over as R, G, B, A bytes, whatever the file's own colour type
// (palette, grey, 16 bits and transparency are expanded as SDL_image does).
// Neither function may throw: libpng's frames sit between them and the reader.
struct PngSink {
  // The size, before any rows; false stops the reading (e.g. no memory).
  std::function<bool(int width, int height)> begin;
  // Rows y .. y + count - 1, `pitch` bytes apart.
  std::function<void(int y, int count, const std::uint8_t* pixels, std::size_t pitch)> rows;
};

// A sink that keeps the whole image: `rgba` rows from the top, 4 bytes a
// pixel, its size in `width` and `height`.
PngSink WholeImage(int& width, int& height, std::vector<std::uint8_t>& rgba);

// False with `error` set when the file cannot be read as a PNG.
bool ReadPng(const std::filesystem::path& file, const PngSink& sink, std::string& error);
// The same from a PNG file's bytes (a content file, read through the resources).
bool ReadPng(std::string_view bytes, const PngSink& sink, std::string& error);

// Whether a PNG file's chunks are all there up to its end, each with the
// checksum it was written with: a file cut short or damaged fails, without
// decoding it.
bool PngChunksIntact(std::string_view bytes);

// Writes R, G, B, A rows as a PNG, lossless. Tuned for speed: the fastest
// deflate level and one filter for every row (libpng's default tries five on
// each row and compresses harder, some four times the time for a file a
// quarter smaller). `row(y)` gives row y. Throws std::runtime_error naming the
// file when it cannot be written.
void WritePng(const std::filesystem::path& file, int width, int height,
              const std::function<const std::uint8_t*(int y)>& row);

}  // namespace front
