#include "tools/content/stats.h"

#include <gtest/gtest.h>

#include "test_util.h"
#include "tools/content/compiler.h"

namespace content {
namespace {

struct StatsCase {
  const char* name;
  const char* level;
  LevelStats expected;
};

void PrintTo(const StatsCase& p, std::ostream* os) { *os << p.name; }

class LevelShapes : public ::testing::TestWithParam<StatsCase> {};

TEST_P(LevelShapes, CountDecisionsPathsTheLongestAndHowHard) {
  Stats s = ComputeStats(Compile({{"01.chat", GetParam().level}}));
  ASSERT_EQ(s.levels.size(), 1u);
  const LevelStats& got = s.levels[0];
  const LevelStats& want = GetParam().expected;
  EXPECT_EQ(got.decisions, want.decisions);
  EXPECT_EQ(got.paths, want.paths);
  EXPECT_EQ(got.won, want.won);
  EXPECT_EQ(got.failed, want.failed);
  EXPECT_EQ(got.broken, want.broken);
  EXPECT_EQ(got.longest, want.longest);
  EXPECT_EQ(got.shortest, want.shortest);
  EXPECT_DOUBLE_EQ(got.winChance, want.winChance);
  EXPECT_EQ(got.firstFails, want.firstFails);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LevelShapes,
    ::testing::Values(
        // Opening line, reply, ending: 3 records on each path.
        StatsCase{"Example", test::kLateLevel, {1, 1, 2, 1, 1, 0, 3, 1, 0.5, 1}},
        // An opening choice is a decision with no NPC line before it.
        StatsCase{
            "OpeningChoice", "truth a\n  npc b\n    win\nlie c\n  npc d\n    fail\n", {1, 1, 2, 1, 1, 0, 2, 1, 0.5, 1}},
        // Two decisions on the first branch: 1 -> 2 -> 4 -> 5/6 -> 7/8; a random
        // player wins one time in four, and the lie fails at once.
        StatsCase{"Nested",
                  "npc a\n  truth b\n    npc c\n      truth d\n        npc e\n          win\n"
                  "      lie f\n        npc g\n          fail\n  lie h\n    npc i\n      fail\n",
                  {1, 2, 3, 1, 2, 0, 5, 2, 0.25, 1}},
        // Both first replies lead on: nothing fails at once, and three players in four win.
        StatsCase{"NothingFailsAtTheFirstDecision",
                  "npc a\n  truth b\n    npc c\n      win\n  lie d\n    npc e\n"
                  "      lie f\n        npc g\n          win\n      truth h\n        npc i\n          fail\n",
                  {1, 2, 3, 2, 1, 0, 5, 1, 0.75, 0}},
        // A reply whose answer is missing is a broken path, and one a random player does not win.
        StatsCase{"Broken",
                  "npc a\n  truth b\n    npc c\n      win\n  lie d @{Index=40}\n",
                  {1, 1, 1, 1, 0, 1, 3, 1, 0.5, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Stats, SharedAnswersCountEveryPath) {
  // Both replies of the opening lead to one line with two endings: 4 paths.
  ChatAsset a;
  a.headers = {{1}};
  a.lines = {{101, "a", false, 0, 2, 0, 0}, {102, "b", true, 0, 0, 2, 1}, {103, "c", true, 0, 0, 1, 0},
             {104, "d", false, 0, 2, 0, 0}, {105, "e", true, 0, 0, 2, 1}, {106, "f", true, 0, 0, 2, 0},
             {107, "g", false, 1, 0, 0, 0}, {108, "h", false, 2, 0, 0, 0}};
  Stats s = ComputeStats(a);
  EXPECT_EQ(s.levels[0].paths, 4u);
  EXPECT_EQ(s.levels[0].won, 2u);
  EXPECT_EQ(s.levels[0].decisions, 2);
  EXPECT_EQ(s.levels[0].longest, 5);
  EXPECT_EQ(s.levels[0].shortest, 2);
  EXPECT_DOUBLE_EQ(s.levels[0].winChance, 0.5);
  EXPECT_EQ(s.levels[0].firstFails, 0);
}

TEST(Stats, TotalsAddUpAndPrint) {
  Stats s = ComputeStats(Compile({{"01.chat", test::kLateLevel}, {"02.chat", test::kLateLevel}}));
  EXPECT_EQ(s.total.paths, 4u);
  EXPECT_EQ(s.total.decisions, 2);
  EXPECT_EQ(s.total.longest, 3);
  std::string text = FormatStats(s);
  EXPECT_NE(text.find("levels: 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" total         2      4      2      2      0       3        1  50.0%          2\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace content
