#include "engine/ui/text_layout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/base/resources.h"

namespace eng {
namespace {

std::string Joined(const TextLayout& layout) {
  std::string all;
  for (const auto& line : layout.lines) all += line.text;
  return all;
}

TEST(TextLayout, WidthGrowsWithTheText) {
  struct Case {
    const char* shorter;
    const char* longer;
  } cases[] = {
      {"a", "ab"},
      {"你", "你好"},
      {"你好", "你好世界"},
      {"你好", "你好, ok"},
      {"你好", "<color=#00FF00>你好</color>"},  // tags are measured as text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.shorter) + " < " + c.longer);
    TextLayout a = LayoutText(c.shorter, {32, 0});
    TextLayout b = LayoutText(c.longer, {32, 0});
    EXPECT_GT(b.width, a.width);
    ASSERT_EQ(b.lines.size(), 1u);
    EXPECT_EQ(b.lines[0].text, c.longer);
  }
}

TEST(TextLayout, AdvancesComeFromTheCjkFont) {
  // An ideograph of this font is one em wide; Latin letters are narrower and differ.
  EXPECT_FLOAT_EQ(GlyphAdvance(U'你', 32), 32);
  EXPECT_FLOAT_EQ(GlyphAdvance(U'你', 20), 20);
  EXPECT_LT(GlyphAdvance(U'i', 32), GlyphAdvance(U'A', 32));
  EXPECT_LT(GlyphAdvance(U'A', 32), 32);
  TextLayout layout = LayoutText("你好i", {32, 0});
  EXPECT_FLOAT_EQ(layout.width, 64 + GlyphAdvance(U'i', 32));
  ASSERT_EQ(layout.lines[0].glyphs.size(), 3u);
  EXPECT_FLOAT_EQ(layout.lines[0].glyphs[2].x, 64);
}

TEST(TextLayout, LinesStackByTheFontLineHeight) {
  FontMetrics m = FontMetricsAt(32);
  EXPECT_GT(m.lineHeight, 32);  // this font's line box is taller than an em
  EXPECT_FLOAT_EQ(FontMetricsAt(64).lineHeight, 2 * m.lineHeight);
  EXPECT_GE(m.lineHeight, m.ascent + m.descent - 1e-3f);

  struct Case {
    const char* text;
    std::size_t lines;
  } cases[] = {{"", 0}, {"a", 1}, {"a\nb", 2}, {"a\n", 2}, {"\n\n", 3}, {"第一行\r\n第二行", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayout layout = LayoutText(c.text, {32, 0});
    ASSERT_EQ(layout.lines.size(), c.lines);
    EXPECT_FLOAT_EQ(layout.height, static_cast<float>(c.lines) * m.lineHeight);
    EXPECT_FLOAT_EQ(layout.lineHeight, m.lineHeight);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
      EXPECT_FLOAT_EQ(layout.lines[i].top, static_cast<float>(i) * m.lineHeight);
      // the glyphs' em box centred in the line
      EXPECT_NEAR(layout.lines[i].baseline - layout.lines[i].top, (m.lineHeight - m.ascent - m.descent) / 2 + m.ascent,
                  0.01f);
      EXPECT_EQ(layout.lines[i].text.find_first_of("\r\n"), std::string::npos);
    }
  }
}

TEST(TextLayout, ChineseWrapsBetweenCharactersButNeverBeforeClosingPunctuation) {
  const std::string sentences[] = {
      "今天天气很好，我们一起去公园散步吧。你觉得怎么样？我觉得非常好！",
      "他说：“我昨天晚上一直在家，哪儿也没去。”可是，邻居看见他出门了。",
      "对不起，我刚才撒谎了。其实，那天我根本没有去图书馆、也没有见到老师；我在网吧。",
  };
  const std::set<std::string> closing = {"，", "。", "！", "？", "、", "；", "：", "”", "）", "」"};
  for (const auto& sentence : sentences) {
    for (float wrap : {150.0f, 200.0f, 333.0f}) {
      SCOPED_TRACE(sentence + " at " + std::to_string(wrap));
      TextLayout one = LayoutText(sentence, {32, 0});
      TextLayout wrapped = LayoutText(sentence, {32, wrap});
      EXPECT_EQ(one.lines.size(), 1u);
      EXPECT_GE(wrapped.lines.size(), static_cast<std::size_t>(one.width / wrap));
      EXPECT_EQ(Joined(wrapped), sentence);  // no spaces to hang: nothing is lost
      for (const auto& line : wrapped.lines) {
        EXPECT_LE(line.width, wrap + 1e-3f) << line.text;
        ASSERT_FALSE(line.glyphs.empty());
        std::string first = line.text.substr(0, line.glyphs.size() > 1 ? line.glyphs[1].byteOffset : line.text.size());
        EXPECT_FALSE(closing.count(first)) << "line starts with " << first << ": " << line.text;
      }
      EXPECT_LE(wrapped.width, wrap + 1e-3f);
    }
  }
}

TEST(TextLayout, LatinWrapsAtSpacesAndHangsThem) {
  float w = LayoutText("hello world", {32, 0}).width;
  TextLayout layout = LayoutText("hello world   foo bar", {32, w + 1});
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(layout.lines[0].text, "hello world");
  EXPECT_FLOAT_EQ(layout.lines[0].width, w);
  EXPECT_EQ(layout.lines[1].text, "foo bar");
}

TEST(TextLayout, ARunTooLongForTheWidthIsBrokenByCharacter) {
  const std::string run = "abcdefghijklmnopqrstuvwxyz0123456789";
  TextLayout layout = LayoutText("x " + run, {32, 120});
  ASSERT_GE(layout.lines.size(), 3u);
  EXPECT_EQ(layout.lines[0].text, "x");  // the long word starts on a line of its own
  std::string rest;
  for (std::size_t i = 1; i < layout.lines.size(); ++i) {
    EXPECT_LE(layout.lines[i].width, 120 + 1e-3f);
    if (i + 1 < layout.lines.size()) {
      float next = layout.lines[i + 1].glyphs.at(0).advance;
      EXPECT_GT(layout.lines[i].width + next, 120) << "a broken line takes all that fits";
    }
    rest += layout.lines[i].text;
  }
  EXPECT_EQ(rest, run);
  // A glyph wider than the width still gets a line.
  TextLayout narrow = LayoutText("你好", {32, 10});
  ASSERT_EQ(narrow.lines.size(), 2u);
  EXPECT_EQ(narrow.lines[1].text, "好");
}

// A reply's marker at the end of a wrapped text: without keepTail it may wrap
// alone, or split between its ideographs; with it, it stays whole on the
// last line with two letters of the reply before it, punctuation aside.
TEST(TextLayout, KeepTailKeepsTheEndOnOneLineWithTwoLettersBeforeIt) {
  const float wrap = 520, size = 28;  // 18 ideographs a line
  struct Case {
    std::string text;
    const char* freeLastLine;  // the last line without keepTail
    const char* keptLastLine;
  } cases[] = {
      {"一二三四五六七八九十一二三四五六七。(实话)", "(实话)", "六七。(实话)"},  // 18 + marker: the marker alone
      {"一二三四五六七八九十一二三四五六七(撒谎)", "谎)", "六七(撒谎)"},         // 17 + marker: split inside it
      {"一二三四五六七八九十一二三四五六，七。(实话)", "七。(实话)", "六，七。(实话)"},  // one word alone
      {"一二三四五六七八九十一二三四五六七……(撒谎)", nullptr, "六七……(撒谎)"},
      {"好吧OK，那就这样定了，明天一早我们见个面吧(实话)", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayout free = LayoutText(c.text, {size, wrap});
    ASSERT_GE(free.lines.size(), 2u);
    if (c.freeLastLine) {
      EXPECT_EQ(free.lines.back().text, c.freeLastLine);
    }
    TextLayout kept = LayoutText(c.text, {size, wrap, TextAlign::Left, 4});
    ASSERT_GE(kept.lines.size(), 2u);
    EXPECT_EQ(Joined(kept), c.text);
    const std::string& last = kept.lines.back().text;
    if (c.keptLastLine) {
      EXPECT_EQ(last, c.keptLastLine);
    }
    std::string tail = c.text.substr(c.text.size() - std::string("(实话)").size());
    ASSERT_GT(last.size(), tail.size()) << "the tail has company: " << last;
    EXPECT_EQ(last.substr(last.size() - tail.size()), tail);
    for (const auto& line : kept.lines) EXPECT_LE(line.width, wrap + 1e-3f) << line.text;
  }
  // A tail too wide for any line is still broken rather than overflowing.
  TextLayout tight = LayoutText("一二三四五六", {32, 70, TextAlign::Left, 4});
  for (const auto& line : tight.lines) EXPECT_LE(line.width, 70 + 1e-3f) << line.text;
  EXPECT_EQ(Joined(tight), "一二三四五六");
}

// A speaker's name in 【】 stays on one line: where it would not fit at the
// end of one, the whole name starts the next. The Unicode rules alone break inside
// it (between two ideographs) as long as each bracket keeps a character.
TEST(TextLayout, ABracketedNameStaysOnOneLine) {
  const float wrap = 320;  // ten ideographs at 32
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      // 【爸 would end the first line
      {"一二三四五六七八【爸爸】说得对", {"一二三四五六七八", "【爸爸】说得对"}},
      // 【爸爸 would: the name is three characters
      {"一二三四五六七【爸爸爸】好", {"一二三四五六七", "【爸爸爸】好"}},
      // after an opening quote, which stays with the name
      {"一二三四五六七“【妈妈】别说了”", {"一二三四五六七", "“【妈妈】别说了”"}},
      // a name that fits where it stands is left alone
      {"一二三四五六【爸爸】说得对", {"一二三四五六【爸爸】", "说得对"}},
      // on a later line, and the other kind of lenticular bracket
      {"一二三四五六七八九十一二三四五六七〖站长〗到", {"一二三四五六七八九十", "一二三四五六七", "〖站长〗到"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayout layout = LayoutText(c.text, {32, wrap});
    std::vector<std::string> got;
    for (const auto& line : layout.lines) got.push_back(line.text);
    EXPECT_EQ(got, c.lines);
  }
  // Too long for any line, or never closed: broken as any text, within the width.
  for (std::string text : {"一二【一二三四五六七八九十一】三", "一二三四五六七八【爸爸说得对，一二三四五六七八九十"}) {
    SCOPED_TRACE(text);
    TextLayout layout = LayoutText(text, {32, wrap});
    EXPECT_EQ(Joined(layout), text);
    EXPECT_GE(layout.lines.size(), 2u);
    for (const auto& line : layout.lines) EXPECT_LE(line.width, wrap + 1e-3f) << line.text;
  }
}

TEST(TextLayout, GlyphsMapBackToTheLineText) {
  TextLayout layout = LayoutText("你好，world！\n<color=#FF0000>红</color>", {28, 120, TextAlign::Center});
  for (const auto& line : layout.lines) {
    float x = line.x;
    for (const auto& g : line.glyphs) {
      std::size_t at = g.byteOffset;
      EXPECT_EQ(DecodeUtf8(line.text, at), g.codePoint);
      EXPECT_FLOAT_EQ(g.x, x);
      x += g.advance;
    }
    EXPECT_NEAR(x - line.x, line.width, 1e-3f);
  }
}

TEST(TextLayout, LinesAlignInsideTheBlock) {
  for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
    TextLayout layout = LayoutText("你好世界\n好", {32, 0, align});
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_FLOAT_EQ(layout.width, 128);
    float expected = align == TextAlign::Left ? 0 : align == TextAlign::Center ? 48 : 96;
    EXPECT_FLOAT_EQ(layout.lines[1].x, expected);
    EXPECT_FLOAT_EQ(layout.lines[1].glyphs[0].x, expected);
    EXPECT_FLOAT_EQ(layout.lines[0].x, 0);
  }
}

TEST(TextLayout, DecodesUtf8AndReplacesBadBytes) {
  struct Case {
    std::string bytes;
    std::u32string expected;
  } cases[] = {
      {"a", U"a"},
      {"你好", U"你好"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xFF"
       "a",
       U"\uFFFDa"},
      {"\xE4\xBD", U"\uFFFD\uFFFD"},            // cut short
      {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
  };
  for (const auto& c : cases) {
    std::u32string got;
    for (std::size_t i = 0; i < c.bytes.size();) got += DecodeUtf8(c.bytes, i);
    EXPECT_EQ(got, c.expected);
    EXPECT_NO_THROW(LayoutText(c.bytes, {32, 40}));
  }
}

TEST(TextLayout, AdvancesAreCachedPerSizeAndCodePoint) {
  LayoutText("缓存测试", {17, 0});
  std::size_t after = CachedAdvanceCount();
  LayoutText("缓存测试测试", {17, 0});
  EXPECT_EQ(CachedAdvanceCount(), after);
  LayoutText("缓存测试", {18, 0});
  EXPECT_EQ(CachedAdvanceCount(), after + 4);  // 缓 存 测 试 again, at a new size
}

// The font comes from the content, never from the system: one that no
// content has, or a file that is no font, is an error naming it.
TEST(TextLayout, AMissingOrBrokenFontFailsNamingIt) {
  std::string saved = FontPath();
  EXPECT_EQ(saved, kDefaultFontPath);
  auto root = std::filesystem::temp_directory_path() / ("liechat-font-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Fonts");
  std::ofstream(root / "Fonts" / "bad.otf") << "this is not a font";
  Resources::AddOverlay(root);
  struct Case {
    const char* font;
    std::string says;
  } cases[] = {
      {"Fonts/missing.otf", "the font Fonts/missing.otf is in no content root"},
      {"Fonts/bad.otf", "cannot read the font " + (root / "Fonts" / "bad.otf").string()},
  };
  for (const auto& c : cases) {
    SetFontPath(c.font);
    try {
      LayoutText("你好", {32, 0});
      ADD_FAILURE() << "layout without a font";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    EXPECT_THROW(LoadFont(), std::runtime_error);
  }
  Resources::ClearOverlays();
  std::filesystem::remove_all(root);
  SetFontPath(saved);
  EXPECT_NO_THROW(LoadFont());
  EXPECT_FLOAT_EQ(LayoutText("你好", {32, 0}).width, 64);
}

}  // namespace
}  // namespace eng
