// The font read through our own stream: the same face FreeType's own file
// access gives, and clean failures.
#include "engine/ui/font_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/ui/text_layout.h"

namespace eng {
namespace {

class FontFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kDefaultFontPath)) GTEST_SKIP() << "no " << kDefaultFontPath;
    ASSERT_EQ(FT_Init_FreeType(&library_), 0);
  }
  void TearDown() override {
    if (library_) FT_Done_FreeType(library_);
  }
  FT_Library library_ = nullptr;
};

TEST_F(FontFile, GivesTheFaceFreeTypeOpensItself) {
  FT_Face ours = nullptr, theirs = nullptr;
  ASSERT_EQ(OpenFontFace(library_, kDefaultFontPath, kFontFaceIndex, &ours), 0);
  ASSERT_EQ(FT_New_Face(library_, kDefaultFontPath, kFontFaceIndex, &theirs), 0);
  EXPECT_EQ(ours->num_glyphs, theirs->num_glyphs);
  EXPECT_EQ(ours->units_per_EM, theirs->units_per_EM);
  FT_Set_Pixel_Sizes(ours, 0, 28);
  FT_Set_Pixel_Sizes(theirs, 0, 28);
  for (char32_t cp : {U'谎', U'言', U'A', U'，', U'😀'}) {
    FT_UInt g = FT_Get_Char_Index(ours, cp);
    EXPECT_EQ(g, FT_Get_Char_Index(theirs, cp));
    ASSERT_EQ(FT_Load_Glyph(ours, g, FT_LOAD_RENDER), 0);
    ASSERT_EQ(FT_Load_Glyph(theirs, g, FT_LOAD_RENDER), 0);
    const FT_Bitmap& a = ours->glyph->bitmap;
    const FT_Bitmap& b = theirs->glyph->bitmap;
    ASSERT_EQ(a.rows, b.rows);
    ASSERT_EQ(a.width, b.width);
    for (unsigned y = 0; y < a.rows; ++y)
      EXPECT_EQ(0, std::memcmp(a.buffer + std::ptrdiff_t{y} * a.pitch, b.buffer + std::ptrdiff_t{y} * b.pitch, a.width))
          << "glyph of U+" << std::hex << static_cast<int>(cp);
  }
  FT_Done_Face(ours);
  FT_Done_Face(theirs);
}

TEST_F(FontFile, AMissingFileOrOneThatIsNoFontFails) {
  FT_Face face = nullptr;
  EXPECT_NE(OpenFontFace(library_, "/nonexistent/font.ttf", 0, &face), 0);
  auto path = std::filesystem::temp_directory_path() / ("liechat-not-a-font-" + std::to_string(::getpid()));
  std::ofstream(path) << "this is not a font";
  EXPECT_NE(OpenFontFace(library_, path.string(), 0, &face), 0);  // the stream is closed and freed (ASan)
  std::filesystem::remove(path);
  EXPECT_NE(OpenFontFace(library_, std::filesystem::temp_directory_path().string(), 0, &face), 0);  // a folder
}

}  // namespace
}  // namespace eng
