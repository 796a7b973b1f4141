#pragma once
// The engine's own text layout. Headless runs and the window measure text the
// same way: advances come from the game's CJK font through FreeType, line
// breaks from the Unicode line-break rules as libunibreak carries them (which
// know that Chinese breaks between characters but never before "，" or "。"),
// except inside a name in lenticular brackets (【爸爸】, 〖…〗), which stays on
// one line whenever one line can hold it. A renderer draws the lines it is
// given, glyph by glyph, and never re-breaks them.
//
// Layout coordinates: units are the label's local units (reference pixels at
// scale 1); the origin is the top-left corner of the text block, x to the
// right, y DOWN. The block is as wide as its widest line and as tall as all
// its lines; lines are aligned inside it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace eng {

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

// The game's own font, a resource path in the content: Noto Sans CJK SC cut
// to the characters the game shows (scripts/gen-font).
inline constexpr const char* kDefaultFontPath = "Fonts/NotoSansCJKsc-Regular.otf";
// Face of the font file that layout measures with (and renderers draw with).
inline constexpr int kFontFaceIndex = 0;

struct PlacedGlyph {
  char32_t codePoint = 0;
  std::uint32_t byteOffset = 0;  // start of its UTF-8 bytes in the line's text
  float x = 0;                   // pen position from the block's left edge, alignment applied
  float advance = 0;
};

struct TextLine {
  // The line's UTF-8 text, without its "\n" and without the spaces left
  // hanging at a wrap. Colour tags stay in it as ordinary characters.
  std::string text;
  float x = 0;                      // left edge of the line inside the block (alignment offset)
  float width = 0;                  // sum of its glyphs' advances
  float top = 0;                    // from the block's top edge, downwards
  float baseline = 0;               // from the block's top edge, downwards
  std::vector<PlacedGlyph> glyphs;  // one per code point, in text order
};

struct TextStyle {
  float fontSize = 32;  // pixels per em
  float wrapWidth = 0;  // 0: no wrapping; else lines are at most this wide (a single wider glyph excepted)
  TextAlign align = TextAlign::Left;
  // No break inside the text's last keepTail code points nor before them
  // within the text's last two letters (punctuation and spaces do not
  // count): the tail ends the text on one line with at least two letters
  // of what it follows, "阴谋。(撒谎)" and never "谋。(撒谎)" (unless that much
  // does not fit in wrapWidth at all).
  int keepTail = 0;
};

struct TextLayout {
  std::vector<TextLine> lines;  // empty text: no lines; "a\n" is two lines
  float width = 0;              // widest line
  float height = 0;             // lines.size() * lineHeight
  float fontSize = 0;
  float lineHeight = 0;  // from the font's metrics at fontSize
  float ascent = 0;      // baseline to the top of the line box's glyph area
  float descent = 0;     // baseline to the bottom, positive
  Vec2 Size() const { return {width, height}; }
};

struct FontMetrics {
  float ascent = 0, descent = 0, lineHeight = 0;
};

// Lays UTF-8 text out. Invalid UTF-8 bytes become U+FFFD. Throws
// std::runtime_error when the font cannot be opened.
TextLayout LayoutText(std::string_view utf8, const TextStyle& style);

// The font file layout measures with, by resource path: from the content
// roots, else from the content beside the program (so a set of overlays or a
// test's own root still has the game's font); never from the system. Setting
// it closes the open font and clears the advance cache; the new file is opened
// on first use.
void SetFontPath(std::string resPath);
std::string FontPath();
// Opens the font now (layout does it on first use) and gives its bytes, which
// a renderer draws from. Throws std::runtime_error naming the font when no
// content has it or it is no font.
std::shared_ptr<const std::string> LoadFont();
// Whether the font has a glyph for the code point (else it draws its
// "missing" box).
bool FontHasGlyph(char32_t codePoint);

FontMetrics FontMetricsAt(float fontSize);
// Horizontal advance of one code point at a size, cached per (size, code point).
float GlyphAdvance(char32_t codePoint, float fontSize);
// Entries in the advance cache (for tests and benchmarks).
std::size_t CachedAdvanceCount();

// Byte offsets in a paragraph (text without "\n") before which a line may
// break by the Unicode rules, before the layout's own rules (names, keepTail).
std::vector<std::size_t> LineBreakOpportunities(std::string_view paragraph);

// UTF-8 helpers shared with renderers: decodes the code point at `offset` and
// moves `offset` past it (an invalid byte reads as U+FFFD and is skipped alone).
char32_t DecodeUtf8(std::string_view text, std::size_t& offset);

}  // namespace eng
