// PNG files read strip by strip and written fast: the pixels must be exactly
// those SDL_image reads, for every colour type a PNG can have.
#include "frontend/png.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "frontend/capture.h"

namespace front {
namespace {

namespace fs = std::filesystem;

// Makes small PNG files in the temporary folder, reads them back and checks the result against a
// second source. WriteKind writes a file with libpng for one row of the Kind table, then
// BySdlImage and ByReadPng each turn it into tightly packed R, G, B, A rows that must be equal.
// The remaining tests take a picture through SavePng and LoadPng, or cut and change the bytes of a
// good file to see it refused. Files are passed on by path, so a writer must have closed its file
// before a reader opens it.
fs::path Temp(const std::string& name) {
  // The process id keeps test processes running side by side apart. Within one process only the
  // name does, so two tests must not share one.
  return fs::temp_directory_path() / ("liechat-png-" + std::to_string(::getpid()) + "-" + name);
}

// A file of the given colour type written with libpng itself: 5 x 37 pixels,
// enough rows for several strips and a last short one.
struct Kind {
  // Serves as file name, test name and failure text at once, so it must be unique in the table and
  // hold only letters, digits and underscores, as GoogleTest asks of test names.
  const char* name;
  int colorType;
  int bitDepth;
  bool interlaced;
  bool transparentIndex;  // palette images: entry 1 partly transparent
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Kind's namespace.
// Without it a failing parameter is printed as raw bytes.
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

fs::path WriteKind(const Kind& k) {
  const int w = 5, h = 37;
  fs::path file = Temp(std::string(k.name) + ".png");
  std::FILE* f = std::fopen(file.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) ADD_FAILURE() << "libpng failed writing " << k.name;
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, k.bitDepth, k.colorType, k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (k.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[4] = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}, {255, 255, 255}};
    png_set_PLTE(png, info, palette, 4);
    if (k.transparentIndex) {
      // Only entries 0 and 1 get an alpha; palette entries past the end of a tRNS chunk are
      // opaque.
      png_byte alpha[2] = {255, 90};
      png_set_tRNS(png, info, alpha, 2, nullptr);
    }
  }
  png_write_info(png, info);
  int channels = png_get_channels(png, info);
  // Known only once the header is set, and counted in packed bytes: five pixels take 40 bytes as
  // rgba16 but 2 bytes at 2 bits each.
  std::size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(rowBytes));
  for (int y = 0; y < h; ++y)
    for (std::size_t i = 0; i < rowBytes; ++i) {
      // Varies along the row and from row to row, so swapped or shifted rows show up. For rgba8,
      // row 1, byte 2 gives 31 + 34 + 4 = 69.
      png_byte v = static_cast<png_byte>((y * 31 + static_cast<int>(i) * 17 + channels) & 0xFF);
      // Keeps every index inside the four palette entries. At 2 bits a byte holds four pixels,
      // highest bits first, so only its last pixel varies: in row 0 the first byte is 1, which
      // gives pixel 3 the partly transparent entry.
      if (k.colorType == PNG_COLOR_TYPE_PALETTE) v &= 0x3;  // indices 0..3 (or pairs of 2-bit ones)
      rows[y][i] = v;
    }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  // Takes all rows at once because an interlaced image is written in seven passes over the same
  // rows; libpng runs those passes itself here.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what stdio still buffers; the callers open the file by its path straight
  // after.
  std::fclose(f);
  return file;
}

// What SDL_image makes of the file, as R, G, B, A rows (the renderer's old path).
std::vector<std::uint8_t> BySdlImage(const fs::path& file, int& w, int& h) {
  SDL_Surface* loaded = IMG_Load(file.c_str());
  EXPECT_TRUE(loaded) << IMG_GetError();
  // Leaves w and h as the caller set them, so the size checks fail too instead of the test
  // crashing on a null surface.
  if (!loaded) return {};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  w = rgba->w;
  h = rgba->h;
  std::vector<std::uint8_t> out;
  for (int y = 0; y < h; ++y) {
    // Steps by pitch, not by w * 4, since SDL may pad the end of a row; the padding must not get
    // into the compared bytes.
    auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
    out.insert(out.end(), row, row + static_cast<std::ptrdiff_t>(w) * 4);
  }
  SDL_FreeSurface(rgba);
  return out;
}

std::vector<std::uint8_t> ByReadPng(const fs::path& file, int& w, int& h, int& strips) {
  std::vector<std::uint8_t> out;
  std::string error;
  strips = 0;
  // The first callback sets the size and makes room, and the second relies on both. A strip's rows
  // go to their own place in the picture: with w = 5, row 2 of the strip at y = 16 lands at byte
  // 18 * 5 * 4 = 360.
  PngSink sink{[&](int width, int height) {
                 w = width;
                 h = height;
                 out.assign(static_cast<std::size_t>(w) * h * 4, 0);
                 return true;
               },
               [&](int y, int count, const std::uint8_t* pixels, std::size_t pitch) {
                 ++strips;
                 for (int i = 0; i < count; ++i)
                   std::copy(pixels + pitch * i, pixels + pitch * i + std::ptrdiff_t{w} * 4,
                             out.begin() + std::ptrdiff_t{y + i} * w * 4);
               }};
  EXPECT_TRUE(ReadPng(file, sink, error)) << error;
  return out;
}

class PngKinds : public ::testing::TestWithParam<Kind> {};

// Both readers get the same file, so the expected pixels need no table of their own, and the
// transparent palette and 16-bit cases follow whatever SDL_image makes of them.
TEST_P(PngKinds, ReadAsSdlImageReadsThem) {
  fs::path file = WriteKind(GetParam());
  int w1 = 0, h1 = 0, w2 = 0, h2 = 0, strips = 0;
  auto want = BySdlImage(file, w1, h1);
  auto got = ByReadPng(file, w2, h2, strips);
  EXPECT_EQ(w2, w1);
  EXPECT_EQ(h2, h1);
  // Compared as a bool, since EXPECT_EQ would print both vectors on a mismatch.
  EXPECT_TRUE(got == want) << GetParam().name << ": the pixels differ";
  // 16 + 16 + 5 rows make the three strips.
  EXPECT_EQ(strips, GetParam().interlaced ? 1 : 3) << "37 rows in strips of 16, or at once when interlaced";
  fs::remove(file);
}

INSTANTIATE_TEST_SUITE_P(Table, PngKinds,
                         ::testing::Values(Kind{"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
                                           Kind{"rgb8", PNG_COLOR_TYPE_RGB, 8, false, false},
                                           Kind{"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
                                           Kind{"gray8", PNG_COLOR_TYPE_GRAY, 8, false, false},
                                           Kind{"gray2", PNG_COLOR_TYPE_GRAY, 2, false, false},
                                           Kind{"grayalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
                                           Kind{"palette8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
                                           Kind{"palette2_alpha", PNG_COLOR_TYPE_PALETTE, 2, false, true},
                                           Kind{"rgba8_interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Png, WrittenPicturesReadBackExactly) {
  Picture p{7, 19, {}};
  // The product alone would repeat every 256 bytes; adding i / 5 breaks that up over the 532
  // bytes. Byte 10 is 370 + 2 = 372, stored as 116. Alpha varies as well, so colours must survive
  // under partial transparency.
  for (int i = 0; i < 7 * 19 * 4; ++i) p.rgba.push_back(static_cast<std::uint8_t>(i * 37 + i / 5));
  fs::path file = Temp("written.png");
  SavePng(p, file);
  Picture back = LoadPng(file);
  EXPECT_EQ(back.width, 7);
  EXPECT_EQ(back.height, 19);
  EXPECT_TRUE(back.rgba == p.rgba);
  fs::remove(file);
}

TEST(Png, ACutFileOrAnotherFormatIsRefusedWithAReason) {
  fs::path file = WriteKind({"cut", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false});
  // Half the file keeps the signature and header, so reading fails only after a good start.
  fs::resize_file(file, fs::file_size(file) / 2);
  int began = 0;
  PngSink sink{[&](int, int) { return ++began, true; }, [](int, int, const std::uint8_t*, std::size_t) {}};
  std::string error;
  EXPECT_FALSE(ReadPng(file, sink, error));
  EXPECT_FALSE(error.empty());
  // The temporary stream closes at the end of the statement, so the new bytes are on disk before
  // the next read.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "GIF89a not a png at all";
  error.clear();
  EXPECT_FALSE(ReadPng(file, sink, error));
  EXPECT_EQ(error, "not a PNG file");
  fs::remove(file);
  // The error still holds the previous message here, so the check below also shows that it is
  // replaced, not added to.
  EXPECT_FALSE(ReadPng(file, sink, error));
  EXPECT_EQ(error, "cannot be opened");
}

// The check made before a picture is drawn strip by strip: a damaged file
// must be found before any of it is drawn.
TEST(Png, ChunksAreIntactOnlyWhenWholeAndUndamaged) {
  fs::path file = WriteKind({"chunks", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false});
  std::ifstream in(file, std::ios::binary);
  const std::string whole{std::istreambuf_iterator<char>(in), {}};
  fs::remove(file);
  auto changed = [&](std::size_t at) {
    std::string bytes = whole;
    // Flipping one bit always gives a different byte, whatever stood there.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
  };
  struct Case {
    const char* name;
    std::string bytes;
    bool intact;
  };
  // The end chunk is 12 bytes: length, type and checksum, with no data. Byte 8 is the top byte of
  // the first chunk's length, so changing it turns 13 into 268435469, far past the end of the
  // file. Byte 20 lies in the header's height, which its checksum covers.
  const Case cases[] = {
      {"whole", whole, true},
      {"with bytes after its end", whole + "trailing", true},
      {"without its end chunk", whole.substr(0, whole.size() - 12), false},
      {"cut in its last checksum", whole.substr(0, whole.size() - 2), false},
      {"cut in the middle", whole.substr(0, whole.size() / 2), false},
      {"only the signature", whole.substr(0, 8), false},
      {"a byte changed in the pixels", changed(whole.size() / 2), false},
      {"a byte changed in the header", changed(20), false},
      {"a chunk longer than the file", changed(8), false},
      {"not a PNG", "GIF89a not a png at all", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PngChunksIntact(c.bytes), c.intact) << c.name;
}

TEST(Png, AnUnwritablePlaceIsNamed) {
  Picture p{1, 1, {1, 2, 3, 4}};
  try {
    SavePng(p, "/nonexistent-folder/x.png");
    // Reached only if SavePng returns without throwing.
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/x.png"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace front
