/*
 * Checks the two forms a logged text takes: the console's, from which Log::WithoutColourTags has
 * removed the colour tags, and the one a LogCapture receives, with the tags still in it. The first
 * is a table of texts run through one parameterized test.
 */
#include "engine/base/log.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

struct TagCase {
  const char* logged;
  const char* console;
};

class ConsoleText : public ::testing::TestWithParam<TagCase> {};

// The console shows what the game's colour tags wrap, and nothing that only
// looks like a tag is taken out.
TEST_P(ConsoleText, LosesTheColourTagsOnly) {
  EXPECT_EQ(Log::WithoutColourTags(GetParam().logged), GetParam().console);
}

// An opening tag needs a value and its closing bracket to be removed. "<color=>" has no value and
// stays, although the "</color>" after it still goes.
INSTANTIATE_TEST_SUITE_P(
    Tags, ConsoleText,
    ::testing::Values(TagCase{"<color=#00FF00>展示广告-NativeAD_L-WinPanel-</color>", "展示广告-NativeAD_L-WinPanel-"},
                      TagCase{"<color=red>展示失败 CPAD  未达30秒 3/30</color>", "展示失败 CPAD  未达30秒 3/30"},
                      TagCase{"a <color=#FF0033>b</color> c <color=blue>d</color>", "a b c d"},
                      TagCase{"no tags at all", "no tags at all"}, TagCase{"", ""},
                      TagCase{"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"}, TagCase{"<color=>empty</color>", "<color=>empty"},
                      TagCase{"<color=#00FF00 never closed", "<color=#00FF00 never closed"},
                      TagCase{"<b>bold</b>", "<b>bold</b>"}));

TEST(LogSinks, GetTheTextAsLoggedTagsIncluded) {
  // The console switch is shared by the whole program, so it is turned on again below.
  Log::SetConsoleEnabled(false);
  LogCapture capture;
  Log::Info("<color=#00FF00>x</color>");
  Log::SetConsoleEnabled(true);
  EXPECT_TRUE(capture.Contains(LogLevel::Info, "<color=#00FF00>x</color>"));
}

}  // namespace
}  // namespace eng
