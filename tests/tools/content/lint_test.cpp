/*
 * Checks the messages lint gives for an asset, mostly by exact text. Lint walks each level from
 * step 1, going from a line to its options and from a reply to the record at its step plus Index,
 * and reports what breaks on the way. The table pairs broken fixtures with one message each, and
 * the tests after it build small assets where the numbers matter. Errors make lint fail and
 * warnings do not. LintGlyphs is a separate check that needs the set of characters in a font.
 */
#include "tools/content/lint.h"

#include <algorithm>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/base/resources.h"
#include "test_util.h"

namespace content {
namespace {

// Compares issues in their printed form, so the wording, the place and the rule name are all
// tested.
std::vector<std::string> Messages(const LintReport& r) {
  std::vector<std::string> out;
  for (const Issue& i : r.issues) out.push_back(i.Format());
  return out;
}

// The range messages in the table depend on this fixture: its IconList has 2 entries and its
// RecallList 3.
SpriteLists Sprites() {
  auto p = test::Fixture("sprites.json");
  return ParseSpriteLists(ReadFile(p), p.string());
}

struct RuleCase {
  const char* fixture;
  const char* message;  // one of the lines lint prints
  // Applies to the whole fixture, not just this message: a case marked false needs a fixture that
  // gives no error at all.
  bool error;           // false: a warning, lint still passes
};

void PrintTo(const RuleCase& p, std::ostream* os) { *os << p.fixture << ": " << p.message; }

class LintRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(LintRules, BrokenFixtureGivesItsMessage) {
  LintReport r = Lint(test::LoadFixture(std::string("lint/") + GetParam().fixture), Sprites());
  auto messages = Messages(r);
  // The message has to match in full, but others may stand beside it, since one fault can break
  // several rules.
  EXPECT_NE(std::find(messages.begin(), messages.end(), GetParam().message), messages.end())
      << ::testing::PrintToString(messages);
  EXPECT_EQ(r.Errors() > 0, GetParam().error) << ::testing::PrintToString(messages);
}

// A reply's answer is at its own step plus Index. In index_zero.json that is 3 + 0, the reply
// itself, so the message speaks of a reply where an NPC line is due. An answer from step 2 at step
// 100 needs an Index of 98, and the resulting Id 200 would belong to level 2, so the step has to
// be checked before the Id is looked up as a record. A stray header Id gives two messages, one for
// the number out of range and one for the level left without a header.
INSTANTIATE_TEST_SUITE_P(
    Table, LintRules,
    ::testing::Values(
        RuleCase{"header_ids.json", "header Id 3 is outside 1..2 (rule: header-ids)", true},
        RuleCase{"header_ids.json", "level 2: no header has Id 2 (rule: header-ids)", true},
        RuleCase{"duplicate_id.json", "level 1 step 4: Id 104 is used by 2 records (rule: duplicate-id)", true},
        RuleCase{"start_exists.json", "level 1 step 1: opening record 101 is missing (rule: start-exists)", true},
        RuleCase{"option_exists.json", "level 1 step 1: option 103 is missing (rule: option-exists)", true},
        RuleCase{"option_is_reply.json",
                 "level 1 step 1: option 103 is an NPC line, not a reply (rule: option-is-reply)", true},
        RuleCase{"answer_exists.json", "level 3 step 5: reply answer 307 is missing (rule: answer-exists)", true},
        RuleCase{"answer_is_npc.json",
                 "level 1 step 2: reply answer 103 is a reply, not an NPC line (rule: answer-is-npc)", true},
        RuleCase{"index_zero.json",
                 "level 1 step 3: reply answer 103 is a reply, not an NPC line (rule: answer-is-npc)", true},
        RuleCase{"step_before_one.json", "level 1 step 3: reply answer at step -1 is before step 1 (rule: step-range)",
                 true},
        RuleCase{"no_loop.json",
                 "level 1 step 5: reply answer 104 leads back into this path; the walk loops (rule: no-loop)", true},
        RuleCase{"step_range.json", "level 1 step 2: reply answer at step 100 is beyond step 99 (rule: step-range)",
                 true},
        RuleCase{"win_and_fail.json", "level 1: no path wins the level (rule: win-and-fail)", true},
        RuleCase{"icon_range.json", "level 1: NpcIcon 3 is outside IconList (2 entries) (rule: icon-range)", true},
        RuleCase{"chattype_range.json",
                 "level 1 step 2: ChatType 5 is outside RecallList (3 entries) (rule: chattype-range)", true},
        RuleCase{"unreachable.json",
                 "warning: level 1 step 9: record 109 is never reached by the chat walk (rule: unreachable)", false},
        RuleCase{"end_texts.json",
                 "warning: level 1 step 6: this fail ending has no title or line to say what went wrong "
                 "(rule: fail-explained)",
                 false},
        RuleCase{"end_texts.json",
                 "warning: level 1 step 4: EndTitle or EndText on a line that does not end the level; never shown "
                 "(rule: end-texts)",
                 false},
        RuleCase{"end_texts.json",
                 "warning: level 1 step 5: record 105 is a reply; its EndTitle and EndText are never shown "
                 "(rule: end-texts)",
                 false},
        RuleCase{"opening_ending.json",
                 "warning: level 1 step 1: the opening line has IsLast 1, which the game ignores there "
                 "(rule: opening-ending)",
                 false}));

TEST(Lint, CleanAssetHasNoIssues) {
  LintReport r = Lint(test::LoadFixture("lint/clean.json"), Sprites());
  EXPECT_TRUE(r.issues.empty()) << ::testing::PrintToString(Messages(r));
  EXPECT_TRUE(r.notes.empty());
}

TEST(Lint, WithoutSpritesRangeChecksAreSkippedWithANote) {
  // The same fixture gives an icon-range error in the table. Here nullopt stands for no sprite
  // lists, and the skipped checks must be reported as a note so that a pass is not mistaken for a
  // full check.
  LintReport r = Lint(test::LoadFixture("lint/icon_range.json"), std::nullopt);
  EXPECT_EQ(r.Errors(), 0);
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_NE(r.notes[0].find("range checks skipped"), std::string::npos);
}

TEST(Lint, OptionPastStep99IsOutOfRange) {
  // The line at step 99 offers its option at step 100.
  ChatAsset a;
  a.headers = {{1}};
  // The reply at step 2 with Index 97 leads to step 99, and Num 1 there asks for an option at step
  // 100. Its Id would be 200, the range of the next level.
  a.lines = {{101, "a", false, 0, 1, 0, 0}, {102, "b", true, 0, 0, 97, 1}, {199, "c", false, 0, 1, 0, 0}};
  auto m = Messages(Lint(a, std::nullopt));
  EXPECT_NE(std::find(m.begin(), m.end(), "level 1 step 99: option at step 100 is beyond step 99 (rule: step-range)"),
            m.end())
      << ::testing::PrintToString(m);
}

// A line longer than a bubble shows is an error naming its record; the limit
// counts characters, not bytes (a Chinese character is three).
TEST(Lint, ALineTooLongForABubbleIsAnError) {
  ChatAsset a = test::LoadFixture("lint/clean.json");
  ASSERT_FALSE(a.lines.empty());
  std::string han;
  // Each round adds one character of three bytes, so a limit counted in bytes would already reject
  // the text that is meant to fit.
  for (std::size_t i = 0; i < kMaxLineChars; ++i) han += "话";
  a.lines[0].Chat = han;  // at the limit: fine
  EXPECT_TRUE(Lint(a, Sprites()).issues.empty()) << ::testing::PrintToString(Messages(Lint(a, Sprites())));
  // One more character is enough to pass the limit.
  a.lines[0].Chat = han + "!";
  LintReport r = Lint(a, Sprites());
  EXPECT_EQ(r.Errors(), 1);
  const ChatLine& first = a.lines[0];
  // The whole list is compared, so the long line must cause this one issue and no other. Dividing
  // the Id by 100 gives the level, and the remainder is the step.
  EXPECT_EQ(Messages(r),
            (std::vector<std::string>{fmt::format(
                "level {} step {}: record {} has {} characters; a bubble shows at most {} (rule: line-length)",
                first.Id / 100, first.Id % 100, first.Id, kMaxLineChars + 1, kMaxLineChars)}));
}

TEST(Lint, NoHeadersAtAllIsAnError) {
  // An empty asset gives a single message; with no headers there is no level to walk.
  auto m = Messages(Lint(ChatAsset{}, std::nullopt));
  EXPECT_EQ(m, (std::vector<std::string>{"the asset has no level headers (rule: header-ids)"}));
}

TEST(Lint, AReplyMayAnswerWithAnEarlierLine) {
  // 107 answers with the failing line 104, three steps back: no loop, so no error.
  LintReport r = Lint(test::LoadFixture("lint/back_jump.json"), Sprites());
  EXPECT_TRUE(r.issues.empty()) << ::testing::PrintToString(Messages(r));
}

TEST(Lint, SharedAnswersAreFineAndReportedOnce) {
  // Both replies lead to 104; a missing key reached on two paths is reported once.
  ChatAsset a;
  a.headers = {{1}};
  // 102 + 2 and 103 + 1 both give 104, so two paths go on through 105. Its answer would be 105 + 4
  // = 109, which is missing, and without some memory of reported keys the message would appear
  // twice.
  a.lines = {{101, "a", false, 0, 2, 0, 0},
             {102, "b", true, 0, 0, 2, 1},
             {103, "c", true, 0, 0, 1, 0},
             {104, "d", false, 0, 1, 0, 0},
             {105, "e", true, 0, 0, 4, 2}};
  auto m = Messages(Lint(a, std::nullopt));
  EXPECT_EQ(std::count(m.begin(), m.end(), "level 1 step 5: reply answer 109 is missing (rule: answer-exists)"), 1)
      << ::testing::PrintToString(m);
}

}  // namespace
}  // namespace content

namespace content {
namespace {

// A character the game's font lacks is one warning a record, naming it; the
// check reads the real font, which has what the shipped text needs.
TEST(Lint, ACharacterTheGamesFontLacksIsAWarning) {
  // Found from the executable's location, so the test does not depend on the working directory.
  auto glyphs = FontGlyphs(eng::Resources::FindBuiltinRootFromExecutable() / "Fonts" / "NotoSansCJKsc-Regular.otf");
  ChatAsset a;
  LevelHeader header;
  header.Id = 1;
  // Both header texts use characters the font has, so they must add nothing to the expected list.
  header.Tiltle = "吃了吗";
  header.NPCName = "妈妈";
  a.headers.push_back(header);
  // The first text repeats its missing character, which must be named once. Deduction turns each
  // literal into a const char pointer, giving both pairs the same type, as the braced list
  // requires.
  for (auto [id, text] : {std::pair{101, "龘龘，你好！OK…"}, std::pair{102, "宝贝，下班没？吃饭了吗？"}}) {
    ChatLine line;
    line.Id = id;
    line.Chat = text;
    a.lines.push_back(line);
  }
  // This puts a missing character into an ending title, so the check must look beyond Chat. It
  // lies above U+FFFF, which takes four bytes in UTF-8 and five hex digits in the message.
  a.lines.back().EndTitle = "𪚥";
  std::vector<std::string> got;
  for (const Issue& i : LintGlyphs(a, glyphs)) got.push_back(i.Format());
  EXPECT_EQ(got, (std::vector<std::string>{
                     "warning: level 1 step 1: record 101 has characters the game's font lacks: 龘 (U+9F98); run "
                     "scripts/gen-font (rule: font-glyph)",
                     "warning: level 1 step 2: record 102 has characters the game's font lacks: 𪚥 (U+2A6A5); run "
                     "scripts/gen-font (rule: font-glyph)",
                 }));
  // A file that exists but is not a font must give an Error, not an empty set, which would flag
  // every character.
  EXPECT_THROW(FontGlyphs(test::Fixture("sprites.json")), Error);
}

}  // namespace
}  // namespace content
