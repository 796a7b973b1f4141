/*
 * Moves pixels between PNG data and the caller through libpng, holding only a strip of decoded
 * rows unless the image is interlaced. Both readers check the signature, then give ReadChecked a
 * function that connects libpng to its source; Decode turns each colour type into 4-byte pixels
 * and pushes them to the sink, size first and rows after. Errors inside libpng jump back to the
 * setjmp in Decode or Encode and come out as false with a message, which the readers return and
 * WritePng throws.
 */
#include "frontend/png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace front {
namespace {

// Rows decoded at a time: enough to keep the calls few, small beside the image.
constexpr int kStripRows = 16;

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

// libpng reports errors by longjmp; the message is kept for the caller.
struct Errors {
  char message[200] = "";
};

// Must not return: libpng requires its error handler to leave by a jump. The message is copied,
// cut to 199 characters if longer, because libpng's text need not outlive the jump.
void OnError(png_structp png, png_const_charp message) {
  auto* errors = static_cast<Errors*>(png_get_error_ptr(png));
  std::snprintf(errors->message, sizeof errors->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The frames between setjmp and a longjmp hold only trivially destructible
// values; what needs destroying lives in the callers. The sink must not throw.
// Reads from wherever the caller pointed libpng (png_init_io, png_set_read_fn).
bool Decode(png_structp png, png_infop info, const PngSink& sink, std::vector<std::uint8_t>& buffer,
            std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  int colorType = png_get_color_type(png, info);
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // opaque images get an alpha of 255
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The transforms above must add up to four bytes a pixel, since the strip arithmetic and the
  // copies in the sinks rely on it: a row of 100 pixels has to report 400 bytes.
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) png_error(png, "unexpected row size");
  // The bound keeps later products small: both sides fit an int, and the pixels take at most 16384
  // * 16384 * 4 bytes, 1 GiB.
  if (width > 16384 || height > 16384) png_error(png, "image larger than 16384 pixels a side");
  // Called before any buffer is sized, so a sink that refuses, or that only wants the size, costs
  // no row decoding.
  if (!sink.begin(static_cast<int>(width), static_cast<int>(height))) png_error(png, "the image has no place to go");
  std::size_t pitch = static_cast<std::size_t>(width) * 4;
  if (passes > 1) {
    // Interlaced rows arrive in several passes over the whole image.
    buffer.resize(pitch * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = buffer.data() + pitch * y;
    png_read_image(png, rows.data());
    sink.rows(0, static_cast<int>(height), buffer.data(), pitch);
  } else {
    buffer.resize(pitch * kStripRows);
    for (png_uint_32 y = 0; y < height; y += kStripRows) {
      // The last strip is short when the height is no multiple of 16: 40 rows go out as 16, 16 and
      // 8.
      png_uint_32 count = std::min<png_uint_32>(kStripRows, height - y);
      for (png_uint_32 i = 0; i < count; ++i) png_read_row(png, buffer.data() + pitch * i, nullptr);
      sink.rows(static_cast<int>(y), static_cast<int>(count), buffer.data(), pitch);
    }
  }
  // Reads on to the end chunk, so a file broken after its last row still fails, though the sink
  // has had every row by then.
  png_read_end(png, nullptr);
  return true;
}

bool Encode(png_structp png, png_infop info, std::FILE* file, int width, int height,
            const std::function<const std::uint8_t*(int y)>& row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, row(y));
  png_write_end(png, info);
  return true;
}

// Reads a PNG whose signature has been checked; `attach` points libpng at its source.
bool ReadChecked(const std::function<void(png_structp)>& attach, const PngSink& sink, std::string& error) {
  Errors errors;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  // Runs before Decode has set its jump target, so `attach` may only register the source; a libpng
  // error raised here would have nowhere to land.
  attach(png);
  std::vector<std::uint8_t> buffer;
  std::vector<png_bytep> rows;
  bool ok = Decode(png, info, sink, buffer, rows);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) error = errors.message;
  return ok;
}

}  // namespace

// The sink keeps references to all three arguments, so they must outlive it. `begin` sets the
// width that `rows` later uses to place each row, and the copy leaves out any padding the pitch
// carries.
PngSink WholeImage(int& width, int& height, std::vector<std::uint8_t>& rgba) {
  return {[&](int w, int h) {
            width = w;
            height = h;
            rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
            return true;
          },
          [&](int y, int count, const std::uint8_t* pixels, std::size_t pitch) {
            auto row = static_cast<std::size_t>(width) * 4;
            for (int i = 0; i < count; ++i)
              std::copy_n(pixels + static_cast<std::size_t>(i) * pitch, row,
                          rgba.data() + static_cast<std::size_t>(y + i) * row);
          }};
}

bool ReadPng(const std::filesystem::path& file, const PngSink& sink, std::string& error) {
  FilePtr f(std::fopen(file.c_str(), "rb"));
  if (!f) {
    error = "cannot be opened";
    return false;
  }
  png_byte signature[8];
  if (std::fread(signature, 1, sizeof signature, f.get()) != sizeof signature || png_sig_cmp(signature, 0, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  return ReadChecked(
      [&](png_structp png) {
        // The eight signature bytes are already consumed from the file; without this libpng would
        // look for them again at byte 8.
        png_set_sig_bytes(png, 8);
        png_init_io(png, f.get());
      },
      sink, error);
}

bool ReadPng(std::string_view bytes, const PngSink& sink, std::string& error) {
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  // libpng reads from the first byte here, signature included, and the callback shortens this view
  // as it goes; it stays alive until ReadChecked returns.
  std::string_view rest = bytes;
  return ReadChecked(
      [&](png_structp png) {
        png_set_read_fn(png, &rest, [](png_structp p, png_bytep out, png_size_t count) {
          auto* left = static_cast<std::string_view*>(png_get_io_ptr(p));
          if (count > left->size()) png_error(p, "file cut short");
          std::copy_n(left->data(), count, out);
          left->remove_prefix(count);
        });
      },
      sink, error);
}

bool PngChunksIntact(std::string_view bytes) {
  auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  auto be32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(data[at]) << 24 | static_cast<std::uint32_t>(data[at + 1]) << 16 |
           static_cast<std::uint32_t>(data[at + 2]) << 8 | static_cast<std::uint32_t>(data[at + 3]);
  };
  if (bytes.size() < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
  // Each chunk: length, type, data, then the CRC of type and data.
  for (std::size_t at = 8; bytes.size() - at >= 12;) {
    std::uint32_t length = be32(at);
    // Twelve bytes is a chunk without data: length 4, type 4, CRC 4. The loop condition guarantees
    // that many remain, so the subtraction cannot wrap, and a huge length is refused before
    // anything past the end is read.
    if (length > bytes.size() - at - 12) return false;
    auto crc = crc32(0, data + at + 4, static_cast<uInt>(length) + 4);
    if (crc != be32(at + 8 + length)) return false;
    if (bytes.substr(at + 4, 4) == "IEND") return true;
    at += 12 + static_cast<std::size_t>(length);
  }
  return false;
}

void WritePng(const std::filesystem::path& file, int width, int height,
              const std::function<const std::uint8_t*(int y)>& row) {
  FilePtr f(std::fopen(file.c_str(), "wb"));
  if (!f) throw std::runtime_error("cannot write the picture " + file.string());
  Errors errors;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = info && Encode(png, info, f.get(), width, height, row);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // Buffered bytes may reach the disk only at this close, so its result counts as well; release()
  // keeps FilePtr from closing the file twice.
  bool closed = std::fclose(f.release()) == 0;
  if (!ok || !closed)
    throw std::runtime_error("cannot write the picture " + file.string() + ": " +
                             (errors.message[0] ? errors.message : "write failed"));
}

}  // namespace front
