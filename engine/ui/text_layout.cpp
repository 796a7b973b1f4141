#include "engine/ui/text_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <linebreak.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "engine/base/content_source.h"
#include "engine/base/resources.h"
#include "engine/base/std_compat.h"
#include "engine/ui/font_file.h"

namespace eng {
namespace {

constexpr float kLineSpacing = 1.17f;  // in em

// One font for the whole process; FreeType faces are not thread-safe, so
// every use holds the mutex.
struct FontState {
  std::mutex mutex;
  std::string path = kDefaultFontPath;
  std::shared_ptr<const std::string> bytes;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // key: bits of the font size (high 32) and the code point (low 32)
  std::unordered_map<std::uint64_t, float> advances;

  ~FontState() { Close(); }

  void Close() {
    if (face) FT_Done_Face(face);
    face = nullptr;
    if (library) FT_Done_FreeType(library);
    library = nullptr;
    bytes.reset();
    advances.clear();
  }

  void EnsureOpen() {
    if (face) return;
    std::string name = path;
    auto file = Resources::Find(path);
    std::unique_ptr<ContentSource> beside;
    if (!file) {
      if (auto root = Resources::FindBuiltinRootFromExecutable(); !root.empty()) {
        beside = OpenFolder(root);
        if (beside->Has(path)) file = ContentFile{beside.get(), path};
      }
    }
    if (!file) throw std::runtime_error("the font " + path + " is in no content root");
    name = file->Name();
    auto read = std::make_shared<const std::string>(file->Read());
    if (!library && FT_Init_FreeType(&library) != 0) {
      library = nullptr;
      throw std::runtime_error("FreeType could not start");
    }
    FT_Error err = OpenFontFace(library, *read, kFontFaceIndex, &face);
    if (err != 0) {
      face = nullptr;
      throw std::runtime_error("cannot read the font " + name + " (FreeType error " + std::to_string(err) + ")");
    }
    if (face->units_per_EM == 0) {
      FT_Done_Face(face);
      face = nullptr;
      throw std::runtime_error("the font " + name + " has no scalable outlines");
    }
    bytes = std::move(read);
  }

  float Scale(float fontSize) const { return fontSize / static_cast<float>(face->units_per_EM); }

  FontMetrics Metrics(float fontSize) {
    EnsureOpen();
    float k = Scale(fontSize);
    FontMetrics m;
    // The em box of the glyphs (the typographic ascender and descender) in a
    // line 1.17 em high. The font's own line box (1.45 em) leaves room for
    // scripts the game never shows; the scenes were made for lines 1.17 em
    // apart, the game's first font's.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    bool typo = os2 && os2->version != 0xFFFF && os2->sTypoAscender > 0;
    m.ascent = static_cast<float>(typo ? os2->sTypoAscender : face->ascender) * k;
    m.descent = static_cast<float>(-(typo ? os2->sTypoDescender : face->descender)) * k;
    m.lineHeight = std::max(kLineSpacing * fontSize, m.ascent + m.descent);
    return m;
  }

  float Advance(char32_t cp, float fontSize) {
    std::uint64_t key = (static_cast<std::uint64_t>(compat::bit_cast<std::uint32_t>(fontSize)) << 32) | cp;
    if (auto it = advances.find(key); it != advances.end()) return it->second;
    EnsureOpen();
    float value;
    if (cp == U'\t') {
      value = 4 * Advance(U' ', fontSize);
    } else {
      FT_UInt glyph = FT_Get_Char_Index(face, cp);
      FT_Fixed units = 0;
      // Unscaled advances keep layout independent of hinting and pixel grids.
      if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &units) != 0) units = 0;
      value = static_cast<float>(units) * Scale(fontSize);
    }
    advances.emplace(key, value);
    return value;
  }
};

FontState& Font() {
  static FontState state;
  return state;
}

struct Char {
  char32_t cp;
  std::uint32_t offset;  // in the paragraph
  float advance;
  bool canBreakBefore;
};

bool Hangs(char32_t cp) { return cp == U' ' || cp == U'\t'; }

// Characters the breaker may put at the start of a line that today's Unicode
// rules keep off it: an ellipsis (class IN, never broken before) and the
// ideographic space (class BA, which breaks after itself only).
bool NeverStartsLine(char32_t cp) {
  return cp == U'\u2024' || cp == U'\u2025' || cp == U'\u2026' || cp == U'\u22EF' || cp == U'\uFE19' || cp == U'\u3000';
}

// Neither punctuation nor a space (a rough cut that suffices for the scripts
// the game shows: Chinese, Latin letters and digits).
bool IsLetter(char32_t cp) {
  if (cp < 0x80) return (cp >= '0' && cp <= '9') || ((cp | 0x20) >= 'a' && (cp | 0x20) <= 'z');
  if (cp >= 0x00A0 && cp <= 0x00BF) return false;  // Latin-1 signs
  if (cp >= 0x2000 && cp <= 0x206F) return false;  // general punctuation: “” … —
  if (cp >= 0x3000 && cp <= 0x303F) return false;  // CJK punctuation: 。、「」【】 and the ideographic space
  if (cp >= 0xFE10 && cp <= 0xFE4F) return false;  // vertical and compatibility forms
  if (cp >= 0xFF01 && cp <= 0xFF0F) return false;  // fullwidth ！＂＃…／
  if (cp >= 0xFF1A && cp <= 0xFF20) return false;  // ：；＜＝＞？＠
  if (cp >= 0xFF3B && cp <= 0xFF40) return false;
  if (cp >= 0xFF5B && cp <= 0xFF65) return false;
  return true;
}

// Marks the characters before which a line may break.
void MarkBreaks(std::string_view paragraph, std::vector<Char>& chars) {
  if (chars.size() < 2) return;
  std::vector<std::size_t> at = LineBreakOpportunities(paragraph);
  std::size_t next = 0;
  for (std::size_t i = 1; i < chars.size(); ++i) {
    while (next < at.size() && at[next] < chars[i].offset) ++next;
    chars[i].canBreakBefore = next < at.size() && at[next] == chars[i].offset;
  }
}

// The closing bracket of a name in lenticular brackets, or 0.
char32_t NameCloser(char32_t cp) {
  if (cp == U'\u3010') return U'\u3011';  // 【】
  if (cp == U'\u3016') return U'\u3017';  // 〖〗
  return 0;
}

// A name in lenticular brackets (a speaker's, as in 【爸爸】) stays on one
// line when one can hold it. The breaker keeps the brackets on the name's first and
// last characters but would still break between those characters.
void KeepBracketedNamesWhole(std::vector<Char>& chars, float wrap) {
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t closer = NameCloser(chars[i].cp);
    if (!closer) continue;
    float width = chars[i].advance;
    std::size_t j = i + 1;
    for (; j < chars.size() && chars[j].cp != closer && !NameCloser(chars[j].cp); ++j) width += chars[j].advance;
    if (j == chars.size() || chars[j].cp != closer) continue;  // not closed before the paragraph ends or another opens
    width += chars[j].advance;
    if (width <= wrap) {
      for (std::size_t k = i + 1; k <= j; ++k) chars[k].canBreakBefore = false;
    }
    i = j;
  }
}

// Appends the line made of chars[begin, end) of the paragraph.
void EmitLine(TextLayout& out, std::string_view paragraph, const std::vector<Char>& chars, std::size_t begin,
              std::size_t end, bool trimHanging) {
  if (trimHanging) {
    while (end > begin && Hangs(chars[end - 1].cp)) --end;
  }
  TextLine line;
  std::uint32_t from = begin < chars.size() ? chars[begin].offset : static_cast<std::uint32_t>(paragraph.size());
  std::uint32_t to = end < chars.size() ? chars[end].offset : static_cast<std::uint32_t>(paragraph.size());
  if (end <= begin) to = from;
  line.text = std::string(paragraph.substr(from, to - from));
  float x = 0;
  for (std::size_t i = begin; i < end; ++i) {
    line.glyphs.push_back({chars[i].cp, chars[i].offset - from, x, chars[i].advance});
    x += chars[i].advance;
  }
  line.width = x;
  out.lines.push_back(std::move(line));
}

void LayoutParagraph(TextLayout& out, std::string_view paragraph, float wrap, int keepTail, FontState& font) {
  std::vector<Char> chars;
  for (std::size_t i = 0; i < paragraph.size();) {
    auto offset = static_cast<std::uint32_t>(i);
    char32_t cp = DecodeUtf8(paragraph, i);
    chars.push_back({cp, offset, font.Advance(cp, out.fontSize), false});
  }
  if (wrap <= 0) {
    EmitLine(out, paragraph, chars, 0, chars.size(), false);
    return;
  }
  MarkBreaks(paragraph, chars);
  KeepBracketedNamesWhole(chars, wrap);
  if (keepTail > 0) {
    std::size_t from = chars.size() - std::min(chars.size(), static_cast<std::size_t>(keepTail));
    // A single word before the tail would look stranded ("谋。(撒谎)"): two letters
    // of the text go with it, whatever punctuation stands between.
    for (int letters = 0; from > 0 && letters < 2;) {
      if (IsLetter(chars[--from].cp)) ++letters;
    }
    for (std::size_t i = from + 1; i < chars.size(); ++i) chars[i].canBreakBefore = false;
  }
  // Greedy: a line takes characters while they fit; at an overflow it ends at
  // the last break opportunity, or, when the line has none, just before the
  // character that overflows. Spaces never overflow: they hang at the end.
  constexpr float kSlack = 1e-3f;
  std::size_t lineStart = 0, lastBreak = 0;
  float x = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (i > lineStart && chars[i].canBreakBefore) lastBreak = i;
    while (i > lineStart && !Hangs(chars[i].cp) && x + chars[i].advance > wrap + kSlack) {
      std::size_t at = lastBreak > lineStart ? lastBreak : i;
      EmitLine(out, paragraph, chars, lineStart, at, true);
      lineStart = at;
      x = 0;
      lastBreak = 0;
      for (std::size_t j = lineStart; j < i; ++j) {
        if (j > lineStart && chars[j].canBreakBefore) lastBreak = j;
        x += chars[j].advance;
      }
      if (i > lineStart && chars[i].canBreakBefore) lastBreak = i;
    }
    x += chars[i].advance;
  }
  EmitLine(out, paragraph, chars, lineStart, chars.size(), false);
}

}  // namespace

std::vector<std::size_t> LineBreakOpportunities(std::string_view paragraph) {
  static std::once_flag once;
  std::call_once(once, [] { init_linebreak(); });
  // Decoded here, so that bytes which are not UTF-8 are characters of their
  // own (U+FFFD) for the breaker as for the layout.
  std::vector<utf32_t> text;
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < paragraph.size();) {
    offsets.push_back(i);
    text.push_back(DecodeUtf8(paragraph, i));
  }
  std::vector<std::size_t> at;
  if (text.size() < 2) return at;
  std::vector<char> after(text.size());  // after[k]: may a line end after character k
  set_linebreaks_utf32(text.data(), text.size(), "zh", after.data());
  for (std::size_t k = 1; k < text.size(); ++k) {
    bool allowed = after[k - 1] == LINEBREAK_ALLOWBREAK || after[k - 1] == LINEBREAK_MUSTBREAK;
    if (allowed && !NeverStartsLine(text[k])) at.push_back(offsets[k]);
  }
  return at;
}

char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t cp = 0, min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return U'\uFFFD';
  }
  if (i + static_cast<std::size_t>(len) > s.size()) {
    ++i;
    return U'\uFFFD';
  }
  for (int k = 1; k < len; ++k) {
    unsigned char b = byte(i + static_cast<std::size_t>(k));
    if ((b & 0xC0) != 0x80) {
      ++i;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return U'\uFFFD';
  }
  i += static_cast<std::size_t>(len);
  return cp;
}

TextLayout LayoutText(std::string_view utf8, const TextStyle& style) {
  FontState& font = Font();
  std::lock_guard lock(font.mutex);
  TextLayout out;
  out.fontSize = style.fontSize;
  FontMetrics m = font.Metrics(style.fontSize);
  out.lineHeight = m.lineHeight;
  out.ascent = m.ascent;
  out.descent = m.descent;
  if (utf8.empty()) return out;

  std::size_t start = 0;
  while (true) {
    std::size_t nl = utf8.find('\n', start);
    std::string_view paragraph = utf8.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    bool last = nl == std::string_view::npos;
    LayoutParagraph(out, paragraph, style.wrapWidth, last ? style.keepTail : 0, font);
    if (last) break;
    start = nl + 1;
  }

  for (const auto& line : out.lines) out.width = std::max(out.width, line.width);
  float gapAbove = (m.lineHeight - m.ascent - m.descent) / 2;
  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    TextLine& line = out.lines[i];
    line.top = static_cast<float>(i) * m.lineHeight;
    line.baseline = line.top + gapAbove + m.ascent;
    if (style.align == TextAlign::Center)
      line.x = (out.width - line.width) / 2;
    else if (style.align == TextAlign::Right)
      line.x = out.width - line.width;
    for (auto& g : line.glyphs) g.x += line.x;
  }
  out.height = static_cast<float>(out.lines.size()) * m.lineHeight;
  return out;
}

void SetFontPath(std::string path) {
  FontState& font = Font();
  std::lock_guard lock(font.mutex);
  font.Close();
  font.path = std::move(path);
}

std::string FontPath() {
  FontState& font = Font();
  std::lock_guard lock(font.mutex);
  return font.path;
}

std::shared_ptr<const std::string> LoadFont() {
  FontState& font = Font();
  std::lock_guard lock(font.mutex);
  font.EnsureOpen();
  return font.bytes;
}

bool FontHasGlyph(char32_t codePoint) {
  FontState& font = Font();
  std::lock_guard lock(font.mutex);
  font.EnsureOpen();
  return FT_Get_Char_Index(font.face, codePoint) != 0;
}

FontMetrics FontMetricsAt(float fontSize) {
  FontState& font = Font();
  std::lock_guard lock(font.mutex);
  return font.Metrics(fontSize);
}

float GlyphAdvance(char32_t codePoint, float fontSize) {
  FontState& font = Font();
  std::lock_guard lock(font.mutex);
  return font.Advance(codePoint, fontSize);
}

std::size_t CachedAdvanceCount() {
  FontState& font = Font();
  std::lock_guard lock(font.mutex);
  return font.advances.size();
}

}  // namespace eng
