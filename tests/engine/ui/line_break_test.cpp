// The breaker keeps the breaks the game had with ICU on every text it shows,
// so a player sees the same lines as before the switch.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/ui/text_layout.h"

namespace eng {
namespace {

// The text with "|" at each line-break opportunity.
std::string Marked(const std::string& text) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at : LineBreakOpportunities(text)) {
    out += text.substr(from, at - from) + "|";
    from = at;
  }
  return out + text.substr(from);
}

TEST(LineBreaks, AgreeWithTheBreaksOfEveryShippedText) {
  std::ifstream in(LIECHAT_LINE_BREAKS);
  ASSERT_TRUE(in) << LIECHAT_LINE_BREAKS;
  int compared = 0, differ = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.starts_with("#")) continue;
    std::string text;
    for (char c : line)
      if (c != '|') text += c;
    std::string got = Marked(text);
    ++compared;
    if (got != line && ++differ <= 20) ADD_FAILURE() << "expected " << line << "\n     got " << got;
  }
  EXPECT_EQ(differ, 0) << "of " << compared << " texts";
  EXPECT_GT(compared, 1000);
}

TEST(LineBreaks, FollowTheUnicodeRulesTheGameNeeds) {
  struct Case {
    const char* marked;
  } cases[] = {
      {"你|好，|世|界。"},           // between ideographs, never before "，" or "。"
      {"“你|好”|他|说"},             // quotes stay on what they enclose
      {"好|吧。……|等|等"},           // nor before an ellipsis
      {"工|作|室　|著|作"},          // nor before an ideographic space, which breaks after it
      {"hello |world |你|好"},       // Latin words break at spaces
      {"（对|方|已|将|你|删|除）"},  // brackets stay on the characters they hold
      {"100%|的|把|握"},             // a number keeps its sign
      {"a"},
      {""},
  };
  for (const auto& c : cases) {
    std::string text;
    for (const char* p = c.marked; *p; ++p)
      if (*p != '|') text += *p;
    EXPECT_EQ(Marked(text), c.marked);
  }
  // Bytes that are not UTF-8 are characters of their own, never split a character.
  for (std::size_t at : LineBreakOpportunities("你\xFF\xFE好")) EXPECT_TRUE(at == 3 || at == 4 || at == 5) << at;
}

}  // namespace
}  // namespace eng
