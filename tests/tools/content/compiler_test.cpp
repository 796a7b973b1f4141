/*
 * Checks how level texts compile into one ChatAsset. Each source file is a level, and by default a
 * record's Id is level * 100 + step, while a reply's Index is the distance from its own Id to the
 * Id of its answer. The table compares whole record lists, so a change in step numbering shows up
 * as shifted Ids and Indexes. The remaining tests cover headers, ending texts, the step limit,
 * errors gathered over several files and the reading of a folder. Compile throws on a bad level,
 * whereas CompileAll returns the errors in its result.
 */
#include "tools/content/compiler.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace content {
namespace {

// Id, IsPlayer, IsLast, Num, Index, ChatType
using Rec = std::tuple<int, bool, int, int, int, int>;

// Flattens the lines to tuples, which bring comparison and readable failure output with them. Chat
// and the two ending texts are left out, so a table case does not check them.
std::vector<Rec> Records(const ChatAsset& a) {
  std::vector<Rec> out;
  for (const ChatLine& l : a.lines) out.emplace_back(l.Id, l.IsPlayer, l.IsLast, l.Num, l.Index, l.ChatType);
  return out;
}

struct StepCase {
  const char* name;
  const char* text;
  // Expected in Id order, the order Compile leaves them in: the orphan with id=7 comes before 101
  // although it is written last.
  std::vector<Rec> records;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StepCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StepCase& p, std::ostream* os) { *os << p.name; }

class StepAssignment : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepAssignment, PlacesEveryRecord) {
  ChatAsset a = Compile({{"01.chat", GetParam().text}});
  EXPECT_EQ(Records(a), GetParam().records);
}

// An npc line at step s puts its replies from s+1 on, then the first answer with its whole
// subtree, then the second answer. In FirstSubtreeBeforeSecondAnswer the second reply is 103 and
// its answer 109, after 104 to 108, so its Index is 6. With step=10 the count goes on from 10: 102
// gets Index 8, and the second answer lands on 113. ChatType is 1 for truth, 0 for lie and 2 for
// plain unless an attribute sets it; IsLast is 1 for win and 2 for fail.
INSTANTIATE_TEST_SUITE_P(
    Table, StepAssignment,
    ::testing::Values(
        StepCase{"OpeningLineTwoReplies",
                 test::kLateLevel,
                 {{101, false, 0, 2, 0, 0},
                  {102, true, 0, 0, 2, 1},
                  {103, true, 0, 0, 2, 0},
                  {104, false, 1, 0, 0, 0},
                  {105, false, 2, 0, 0, 0}}},
        StepCase{
            "OpeningChoiceOfTwo",
            "truth a\n  npc b\n    win\nlie c\n  npc d\n    fail\n",
            {{101, true, 0, 0, 2, 1}, {102, true, 0, 0, 2, 0}, {103, false, 1, 0, 0, 0}, {104, false, 2, 0, 0, 0}}},
        StepCase{
            "OpeningChoiceOfOneAnswersAtStep2",
            "plain 你好\n  npc 谁？\n    truth 是我\n      npc 哦。\n        win\n",
            {{101, true, 0, 0, 1, 2}, {102, false, 0, 1, 0, 0}, {103, true, 0, 0, 1, 1}, {104, false, 1, 0, 0, 0}}},
        StepCase{"SingleOptionAnswerSitsAtSPlus2",
                 "npc a\n  lie b\n    npc c\n      truth d\n        npc e\n          fail\n",
                 {{101, false, 0, 1, 0, 0},
                  {102, true, 0, 0, 1, 0},
                  {103, false, 0, 1, 0, 0},
                  {104, true, 0, 0, 1, 1},
                  {105, false, 2, 0, 0, 0}}},
        StepCase{"FirstSubtreeBeforeSecondAnswer",
                 "npc a\n"
                 "  truth b\n"
                 "    npc c\n"
                 "      truth d\n        npc e\n          win\n"
                 "      lie f\n        npc g\n          fail\n"
                 "  lie h\n    npc i\n      fail\n",
                 {{101, false, 0, 2, 0, 0},
                  {102, true, 0, 0, 2, 1},
                  {103, true, 0, 0, 6, 0},
                  {104, false, 0, 2, 0, 0},
                  {105, true, 0, 0, 2, 1},
                  {106, true, 0, 0, 2, 0},
                  {107, false, 1, 0, 0, 0},
                  {108, false, 2, 0, 0, 0},
                  {109, false, 2, 0, 0, 0}}},
        StepCase{"ExplicitStepMovesTheCursor",
                 "npc a\n"
                 "  truth b\n    npc c @{step=10}\n      truth d\n        npc e\n          win\n"
                 "  lie h\n    npc i\n      fail\n",
                 {{101, false, 0, 2, 0, 0},
                  {102, true, 0, 0, 8, 1},
                  {103, true, 0, 0, 10, 0},
                  {110, false, 0, 1, 0, 0},
                  {111, true, 0, 0, 1, 1},
                  {112, false, 1, 0, 0, 0},
                  {113, false, 2, 0, 0, 0}}},
        StepCase{
            "RawFieldsAndALinkReply",
            "npc a @{IsLast=5, ChatType=3}\n"
            "  plain b @{ChatType=7, Num=4}\n    npc c\n      win\n"
            "  lie d @{Index=2}\n",
            {{101, false, 5, 2, 0, 3}, {102, true, 0, 4, 2, 7}, {103, true, 0, 0, 2, 0}, {104, false, 1, 0, 0, 0}}},
        StepCase{"OrphansByStepAndById",
                 "npc a\n  truth b\n    npc c\n      win\n"
                 "orphans:\n  npc 旧的 @{step=40, Num=1}\n  lie 别处 @{id=7, Index=3}\n",
                 {{7, true, 0, 0, 3, 0},
                  {101, false, 0, 1, 0, 0},
                  {102, true, 0, 0, 1, 1},
                  {103, false, 1, 0, 0, 0},
                  {140, false, 0, 1, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file with "header: none" still uses up its level number: the second file adds no header, yet
// its lines start at 201 and the third file's header gets Id 3.
TEST(Compiler, FilesAreLevelsInOrderWithHeaders) {
  ChatAsset a = Compile({{"01.chat", test::kLateLevel},
                         {"02.chat", "header: none\nnpc x\n  truth y\n    npc z\n      win\n"},
                         {"03.chat",
                          "title: 三\nnpc x\n  truth y\n    npc z\n      win\n"
                          "orphans:\n  header @{id=9, Tiltle=\"额外\"}\n"}});
  ASSERT_EQ(a.headers.size(), 3u);
  EXPECT_EQ(a.headers[0], (LevelHeader{1, "迟到的理由", "王经理", 3, 0}));
  EXPECT_EQ(a.headers[1], (LevelHeader{3, "三", "", 0, 0}));
  EXPECT_EQ(a.headers[2], (LevelHeader{9, "额外", "", 0, 0}));
  // The first level fills lines[0] to lines[4] with 101 to 105, so index 5 is the first record of
  // level 2.
  EXPECT_EQ(a.lines[5].Id, 201);
  EXPECT_EQ(a.lines.back().Id, 303);
  EXPECT_EQ(a.lines[0].Chat, "小李，你怎么又迟到了？");
}

// An ending's title and line belong to the npc line that ends the level.
TEST(Compiler, EndingTextsGoOnTheLineThatEnds) {
  // The first ending has stray spaces around both parts, which must be trimmed. The second has
  // nothing before the bar, so its title stays empty and only the line is set.
  ChatAsset a = Compile({{"01.chat",
                          "npc 昨晚去哪了？\n"
                          "  truth 加班。\n    npc 辛苦了。\n      win  信任 |  她信了你。 \n"
                          "  lie 在家。\n    npc 我就在你家门口。\n      fail | 门口没有人应门。\n"}});
  ASSERT_EQ(a.lines.size(), 5u);
  for (const ChatLine& l : a.lines) {
    SCOPED_TRACE(l.Id);
    if (l.Id == 104) {
      EXPECT_EQ(l.EndTitle, "信任");
      EXPECT_EQ(l.EndText, "她信了你。");
    } else if (l.Id == 105) {
      EXPECT_EQ(l.EndTitle, "");
      EXPECT_EQ(l.EndText, "门口没有人应门。");
    } else {
      EXPECT_EQ(l.EndTitle + l.EndText, "");
    }
  }
}

TEST(Compiler, ALevelThatRunsPastStep99IsAnError) {
  // Every exchange takes two steps, so the 50th reply lands on step 100.
  std::string text;
  // Round i writes an npc line at step 2i+1 and its reply at 2i+2, each two spaces deeper than the
  // line before.
  for (int i = 0; i < 50; ++i) {
    text += std::string(static_cast<std::size_t>(i) * 4, ' ') + "npc 问\n";
    text += std::string(static_cast<std::size_t>(i) * 4 + 2, ' ') + "truth 答\n";
  }
  text += std::string(200, ' ') + "npc 完\n" + std::string(202, ' ') + "win\n";
  try {
    Compile({{"long.chat", text}});
    FAIL();
  } catch (const ParseError& e) {
    EXPECT_EQ(e.line(), 100);
    EXPECT_EQ(e.column(), 199);
    EXPECT_EQ(e.message(), "this line lands on step 100, beyond step 99; the level is too long");
  }
}

TEST(Compiler, CollectsOneErrorPerFile) {
  // The first file has an npc line with neither ending nor replies, and the third an unknown line.
  // The valid file between them shows that an error does not stop the later files from being read,
  // and that errors keep file order.
  CompileResult r = CompileAll({{"01.chat", "npc a\n"}, {"02.chat", test::kLateLevel}, {"03.chat", "bogus\n"}});
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0].file(), "01.chat");
  EXPECT_EQ(r.errors[1].file(), "03.chat");
}

TEST(Compiler, ReadsLevelFoldersInNameOrder) {
  test::TempDir dir;
  // Written in the reverse of name order, so that the order of creation cannot pass for sorting.
  // The .txt file must be skipped, which the count of two below confirms.
  dir.Write("10-b.chat", "title: 十\nnpc x\n  truth y\n    npc z\n      win\n");
  dir.Write("02-a.chat", "title: 二\nnpc x\n  truth y\n    npc z\n      win\n");
  dir.Write("notes.txt", "not a level");
  auto files = ReadLevelDir(dir.path());
  ASSERT_EQ(files.size(), 2u);
  ChatAsset a = Compile(files);
  EXPECT_EQ(a.headers[0].Tiltle, "二");
  EXPECT_EQ(a.headers[1].Tiltle, "十");
  EXPECT_THROW(ReadLevelDir(dir.path() / "missing"), Error);
}

}  // namespace
}  // namespace content
