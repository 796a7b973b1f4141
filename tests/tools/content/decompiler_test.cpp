#include <gtest/gtest.h>

#include "test_util.h"
#include "tools/content/compiler.h"

namespace content {
namespace {

// Takes its argument by value, so the caller's asset keeps its order and can still be used after
// the call.
ChatAsset Sorted(ChatAsset a) {
  SortById(a);
  return a;
}

std::string Strip(const std::string& level) {
  // The decompiler writes no comments.
  std::string out, line;
  // The added line break flushes a last line that lacks one. For "npc a\n" it also yields an empty
  // line, giving "npc a\n\n", which the loop at the end trims back to a single break.
  for (char c : level + "\n") {
    if (c != '\n') {
      line += c;
      continue;
    }
    // Only a '#' in the first column marks a line for dropping; an indented one stays in the text.
    if (line.rfind('#', 0) != 0) out += line + "\n";
    line.clear();
  }
  while (out.size() > 1 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n') out.pop_back();
  return out;
}

// Levels that hold nothing odd come back exactly as a writer would write them.
struct CleanCase {
  const char* name;
  const char* level;
};

void PrintTo(const CleanCase& p, std::ostream* os) { *os << p.name; }

class CleanLevels : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanLevels, DecompileToTheWriterForm) {
  std::string text = Strip(GetParam().level);
  // The source is named 01-x.chat but comes back as 01.chat: the asset holds only the level
  // number, so the rest of the name is lost.
  std::vector<SourceFile> back = Decompile(Compile({{"01-x.chat", text}}));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].name, "01.chat");
  EXPECT_EQ(back[0].text, text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CleanLevels,
    ::testing::Values(CleanCase{"OpeningLine", test::kLateLevel},
                      CleanCase{"OpeningChoice",
                                "title: 先选\nnpc: 小王\nnpc-icon: 1\nplayer-icon: 2\n\n"
                                "truth 我先说。\n  npc 好。\n    win\nlie 你先说。\n  npc 不。\n    fail\n"},
                      CleanCase{"EndingTexts",
                                "title: 结局\nnpc: 小王\nnpc-icon: 0\nplayer-icon: 0\n\n"
                                "npc 去哪了？\n  truth 加班。\n    npc 好。\n      win 信任 | 她信了你。\n"
                                "  lie 在家。\n    npc 我就在你家门口。\n      fail | 门口没有人应门。\n"},
                      CleanCase{"EndingTextsTheBarCannotHold",
                                "title: 结局\nnpc: 小王\nnpc-icon: 0\nplayer-icon: 0\n\n"
                                "npc 去哪了？\n  truth 加班。\n    npc 好。\n      win 只有标题\n"
                                "  lie 在家。\n    npc 我就在你家门口。\n"
                                "      fail @{EndTitle=\"a|b\", EndText=\"两\\n行\"}\n"},
                      CleanCase{
                          "SingleOptions",
                          "title: 一个选项\nnpc: 小王\nnpc-icon: 0\nplayer-icon: 0\n\n"
                          "plain 嗨\n  npc 嗯？\n    truth 没事\n      npc 行。\n        lie 真的\n          npc 哦。\n"
                          "            fail\n        truth 假的\n          npc 好。\n            win\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Decompiler, OddAssetRoundTripsRecordForRecord) {
  ChatAsset odd = test::LoadFixture("odd_asset.json");
  // Files are made for levels up to the highest header Id. The record with Id 99999 therefore gets
  // no file of its own and is kept as an orphan with an explicit id.
  std::vector<SourceFile> files = Decompile(odd);
  ChatAsset back = Compile(files);
  EXPECT_EQ(back, Sorted(odd)) << WriteChatAsset(back);
  // And a second lap changes nothing.
  EXPECT_EQ(Compile(Decompile(back)), back);

  // Joined into one string so that an expected piece may turn up in whichever file holds it, and
  // so that a failure can print the whole output.
  std::string all;
  for (const auto& f : files) all += "=== " + f.name + "\n" + f.text;
  ASSERT_EQ(files.size(), 7u) << all;  // headers reach Id 7
  for (const char* expected : {
           "npc 接着。 @{IsLast=5, Index=6, ChatType=9, EndTitle=\"不是结局\"}",  // IsLast 5 goes on; unread fields
                                                                                  // kept
           "win @{EndTitle=\"赢 | 了\", EndText=\"一句\"}",
           "plain @{Chat=\"好的 @{step=9}\", IsLast=3, Num=4, ChatType=7}",
           "npc @{step=5, Chat=\"他说：\\n“我不信。”\"}",       // text with a line break
           "lie @{Chat=\"末尾有空格 \", Index=2}",              // shares its answer: a link
           "truth 第二关先选。 @{Index=0}",                     // answers itself: a link
           "orphans:\n  truth 重复的104 @{step=4, Index=1}\n",  // the duplicate Id
           "  npc 孤儿 @{step=50, Num=1}\n",                    // never reached
           "header: none\n\norphans:\n  npc 没有标题的一关 @{step=10}\n",
           "  npc 很远的关卡 @{id=99999, Num=2}\n",
           "  header @{id=2, Tiltle=\"重复的标题\", NPCName=\"\\\"引号\\\"\", PlayerIcon=1}\n",
           "title: \" 空格标题\"\n",
       }) {
    EXPECT_NE(all.find(expected), std::string::npos) << "missing: " << expected << "\n" << all;
  }
}

TEST(Decompiler, AssetsTheCompilerWroteComeBackByteForByte) {
  // The second level uses values with no plain spelling: IsLast 7, and an Index of -3 that points
  // from 202 back to 199, where no record exists. Both must survive as they are.
  std::vector<SourceFile> levels{{"01.chat", test::kLateLevel},
                                 {"02.chat", "npc a @{IsLast=7}\n  truth b @{Index=-3}\n"}};
  // Comparing written JSON instead of assets also covers the order and formatting of the output.
  std::string text = WriteChatAsset(Compile(levels));
  ChatAsset parsed = ParseChatAsset(text, "Chat.json");
  EXPECT_EQ(WriteChatAsset(Compile(Decompile(parsed))), text);
}

TEST(Decompiler, EmptyAssetGivesNoFiles) {
  EXPECT_TRUE(Decompile(ChatAsset{}).empty());
  EXPECT_EQ(Compile({}), ChatAsset{});
}

}  // namespace
}  // namespace content
