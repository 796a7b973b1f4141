// The font held in memory: the same face FreeType opens from the file itself,
// and clean failures.
#include "engine/ui/font_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/base/resources.h"
#include "engine/ui/text_layout.h"

namespace eng {
namespace {

// Every test gets the built-in font twice, as a path and as the bytes read from it, with a
// FreeType library of its own.
class FontFile : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = Resources::FindBuiltinRootFromExecutable() / kDefaultFontPath;
    std::ifstream in(file_, std::ios::binary);
    ASSERT_TRUE(in) << file_;
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(FT_Init_FreeType(&library_), 0);
  }
  void TearDown() override {
    // TearDown runs even when an assertion ended SetUp early; library_ is then still null and
    // there is nothing to release.
    if (library_) FT_Done_FreeType(library_);
  }
  std::filesystem::path file_;
  std::string bytes_;
  FT_Library library_ = nullptr;
};

TEST_F(FontFile, GivesTheFaceFreeTypeOpensItself) {
  FT_Face ours = nullptr, theirs = nullptr;
  ASSERT_EQ(OpenFontFace(library_, bytes_, kFontFaceIndex, &ours), 0);
  ASSERT_EQ(FT_New_Face(library_, file_.c_str(), kFontFaceIndex, &theirs), 0);
  EXPECT_EQ(ours->num_glyphs, theirs->num_glyphs);
  EXPECT_EQ(ours->units_per_EM, theirs->units_per_EM);
  // A width of 0 means the same as the height, so both faces render at 28 pixels to the em.
  FT_Set_Pixel_Sizes(ours, 0, 28);
  FT_Set_Pixel_Sizes(theirs, 0, 28);
  for (char32_t cp : {U'谎', U'言', U'A', U'，', U'😀'}) {
    // A code point the font lacks gives index 0, the missing-glyph picture, which loads and is
    // compared like the others.
    FT_UInt g = FT_Get_Char_Index(ours, cp);
    EXPECT_EQ(g, FT_Get_Char_Index(theirs, cp));
    ASSERT_EQ(FT_Load_Glyph(ours, g, FT_LOAD_RENDER), 0);
    ASSERT_EQ(FT_Load_Glyph(theirs, g, FT_LOAD_RENDER), 0);
    const FT_Bitmap& a = ours->glyph->bitmap;
    const FT_Bitmap& b = theirs->glyph->bitmap;
    ASSERT_EQ(a.rows, b.rows);
    ASSERT_EQ(a.width, b.width);
    // Rows start pitch bytes apart, which can be more than the width, so just the width bytes of
    // each row are compared. Widening y first keeps the product signed, as pitch can be negative.
    for (unsigned y = 0; y < a.rows; ++y)
      EXPECT_EQ(0, std::memcmp(a.buffer + std::ptrdiff_t{y} * a.pitch, b.buffer + std::ptrdiff_t{y} * b.pitch, a.width))
          << "glyph of U+" << std::hex << static_cast<int>(cp);
  }
  FT_Done_Face(ours);
  FT_Done_Face(theirs);
}

TEST_F(FontFile, NothingOrBytesThatAreNoFontFail) {
  FT_Face face = nullptr;
  // The last case is the start of the real font: it opens like a font, but what should follow is
  // cut off.
  for (const std::string& bytes : {std::string(), std::string("this is not a font"), bytes_.substr(0, 100)}) {
    EXPECT_NE(OpenFontFace(library_, bytes, 0, &face), 0) << bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace eng
