/*
 * Checks the parser and writer of the level text format. ParseLevel fills a LevelSource whose
 * nodes lie in one flat list, with top and children holding positions in it. A large table pairs
 * faulty texts with the line, column and start of the message they must give. The last tests cover
 * deep nesting, foreign line ends and texts that need quoting, the latter by writing a level and
 * parsing it back.
 */
#include "tools/content/level_file.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "test_util.h"

namespace content {
namespace {

TEST(LevelFile, ReadsHeaderAndTree) {
  LevelSource l = ParseLevel(test::kLateLevel, "01.chat");
  EXPECT_EQ(l.header.Tiltle, "迟到的理由");
  EXPECT_EQ(l.header.NPCName, "王经理");
  EXPECT_EQ(l.header.NpcIcon, 3);
  EXPECT_EQ(l.header.PlayerIcon, 0);
  ASSERT_EQ(l.top.size(), 1u);
  // The entries of top and children are indexes, so following one always goes through l.nodes.
  const Node& open = l.nodes[l.top[0]];
  EXPECT_EQ(open.text, "小李，你怎么又迟到了？");
  ASSERT_EQ(open.children.size(), 2u);
  EXPECT_EQ(l.nodes[open.children[0]].kind, NodeKind::Truth);
  EXPECT_EQ(l.nodes[open.children[1]].kind, NodeKind::Lie);
  // Lines count from 1 in the source text, with headers and blank lines included.
  EXPECT_EQ(l.nodes[open.children[1]].line, 11);
}

struct BadLevel {
  const char* text;
  int line;
  int column;
  // Compared as a prefix, so the parser may add detail after it without breaking the case.
  const char* message;  // the start of the message
};

void PrintTo(const BadLevel& p, std::ostream* os) { *os << p.line << ':' << p.column << ' ' << p.message; }

class LevelErrors : public ::testing::TestWithParam<BadLevel> {};

TEST_P(LevelErrors, GiveLineAndColumn) {
  const BadLevel& p = GetParam();
  try {
    // The folder is part of the name on purpose: what() must begin with the path just as it was
    // passed in, followed by line and column.
    ParseLevel(p.text, "levels/01.chat");
    FAIL() << "parsed:\n" << p.text;
  } catch (const ParseError& e) {
    EXPECT_EQ(e.line(), p.line) << e.what();
    EXPECT_EQ(e.column(), p.column) << e.what();
    EXPECT_EQ(e.message().find(p.message), 0u) << e.what();
    EXPECT_EQ(std::string(e.what()).find(fmt::format("levels/01.chat:{}:{}: ", p.line, p.column)), 0u);
  }
}

// Ends a reply branch so that only the fault under test is in the file.
#define WIN "    npc 好。\n      win\n"

INSTANTIATE_TEST_SUITE_P(
    Table, LevelErrors,
    ::testing::Values(
        BadLevel{"npc a\n\ttruth b\n", 2, 1, "a tab in the indentation"},
        BadLevel{"npc a\n  turth b\n" WIN, 2, 3, "unknown line 'turth'"},
        BadLevel{"titel: x\n", 1, 1, "unknown header 'titel'"},
        BadLevel{"title: a\ntitle: b\n", 2, 1, "'title' is given twice"},
        BadLevel{"npc-icon: three\n", 1, 11, "'npc-icon' takes a whole number"},
        BadLevel{"title: \"没有结尾\n", 1, 8, "a quoted value must be one JSON string"},
        BadLevel{"npc a\n  truth b\n" WIN "title: x\n", 5, 1, "header lines come first"},
        BadLevel{"npc a\n  truth b\n" WIN " lie c\n", 5, 2,
                 "indented 1 spaces, but the line it sits beside is indented 2"},
        BadLevel{"npc a @{IsLast=}\n", 1, 16, "'IsLast' needs a whole number or a quoted text"},
        BadLevel{"npc 你好 @{Foo=1}\n", 1, 10, "unknown attribute 'Foo'"},
        BadLevel{"npc @{Chat=\"abc}\n", 1, 12, "the quoted text is not closed"},
        BadLevel{"npc a @{IsLast=1 Num=2}\n", 1, 18, "expected ',' or '}'"},
        BadLevel{"npc a @{IsLast=1} x\n", 1, 18, "nothing may follow the attribute block"},
        BadLevel{"npc a @{step=0}\n", 1, 9, "step 0 is outside 1..99"},
        BadLevel{"npc a @{Chat=\"b\"}\n", 1, 9, "the text is given twice"},
        BadLevel{"npc a\n  truth b @{ChatType=0}\n" WIN, 2, 13, "'truth' contradicts ChatType 0"},
        BadLevel{"npc a\xff\n", 1, 6, "the file is not valid UTF-8 here"},
        BadLevel{"npc a\n  truth b\n", 2, 3, "a reply needs the npc line that answers it"},
        BadLevel{"npc a\n  truth b\n    npc c\n", 3, 5,
                 "an npc line needs an ending (win or fail) or one or two replies"},
        BadLevel{"npc a\n  win\n", 2, 3, "the opening line cannot end the level"},
        BadLevel{"npc a\n  truth b\n" WIN "npc c\n", 5, 1, "the conversation opens with one npc line"},
        BadLevel{"truth a\n" WIN "lie b\n" WIN "plain c\n", 7, 1, "an opening choice has at most two replies"},
        BadLevel{"win\n", 1, 1, "win and fail go under an npc line"},
        BadLevel{"npc a\n  truth b\n    npc c\n      win t @{EndTitle=\"x\"}\n", 4, 15, "'EndTitle' is given twice"},
        BadLevel{"npc a\n  truth b\n    npc c @{EndText=\"x\"}\n      fail | y\n", 3, 5,
                 "the ending's texts are given twice"},
        BadLevel{"npc a\n  truth b\n    npc c\n      win @{Num=1}\n", 4, 13, "unknown attribute 'Num' here"},
        BadLevel{"npc a\n  truth b\n    npc c\n      win\n      fail\n", 5, 7, "an npc line has one ending"},
        BadLevel{"npc a\n  truth b\n    win\n", 3, 5,
                 "a reply is answered by an npc line; put win or fail under that line"},
        BadLevel{"npc a\n  truth b\n    lie c\n", 3, 5, "a reply cannot answer a reply"},
        BadLevel{"npc a\n  truth b\n    npc c\n      win\n  npc d\n", 5, 3, "an npc line cannot answer an npc line"},
        BadLevel{"npc a\n  truth b\n" WIN "  lie c\n" WIN "  plain d\n" WIN, 8, 3,
                 "an npc line offers at most two replies"},
        BadLevel{"npc a\n  truth b\n    npc c @{IsLast=2}\n      win\n", 3, 5, "IsLast 2 contradicts 'win'"},
        BadLevel{"npc a\n  truth b\n" WIN "orphans:\n  npc d\n", 6, 3, "an orphan needs exactly one of step=N"},
        BadLevel{"npc a\n  truth b\n" WIN "orphans:\n  win\n", 6, 3, "win and fail belong under an npc line"},
        BadLevel{"header: none\ntitle: x\n", 2, 1, "'header: none' cannot go with other header lines"}));

TEST(LevelFile, RejectsAbsurdNesting) {
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += std::string(static_cast<std::size_t>(i) * 2, ' ') + (i % 2 ? "truth x\n" : "npc y\n");
  EXPECT_THROW(ParseLevel(text, "deep.chat"), ParseError);
}

TEST(LevelFile, CrlfAndBomAreAccepted) {
  LevelSource l =
      ParseLevel("\xEF\xBB\xBFtitle: 标题\r\nnpc a\r\n  truth b\r\n    npc c\r\n      win\r\n", "crlf.chat");
  EXPECT_EQ(l.header.Tiltle, "标题");
  EXPECT_EQ(l.nodes[l.top[0]].text, "a");
}

// Texts that a plain line cannot carry go through Chat="..." and come back whole.
class AwkwardText : public ::testing::TestWithParam<std::string> {};

TEST_P(AwkwardText, SurvivesWriteAndParse) {
  LevelSource l;
  // The same text goes into a header value and an npc line because the two are quoted differently:
  // a header value becomes a JSON string, an npc text moves into the Chat attribute.
  l.header.Tiltle = GetParam();
  l.header.NPCName = GetParam();
  Node open;
  open.kind = NodeKind::Npc;
  open.text = GetParam();
  // An npc line with neither ending nor replies is normally rejected; stating IsLast outright is
  // what lets this one parse.
  open.attrs.IsLast = 0;  // no children: pinned
  l.nodes.push_back(open);
  // The value 0 is the position of the node just added, not a count.
  l.top.push_back(0);
  std::string text = WriteLevel(l);
  LevelSource back = ParseLevel(text, "awkward.chat");
  EXPECT_EQ(back.header.Tiltle, GetParam()) << text;
  EXPECT_EQ(back.header.NPCName, GetParam()) << text;
  ASSERT_EQ(back.top.size(), 1u) << text;
  EXPECT_EQ(back.nodes[back.top[0]].text, GetParam()) << text;
}

// The values would change meaning if written bare: the outer spaces would be trimmed, a line break
// would end the line, "@{" would open an attribute block, and a leading quote would start a JSON
// string. The empty text and a lone backslash are included as edge cases.
INSTANTIATE_TEST_SUITE_P(Table, AwkwardText,
                         ::testing::Values("", "普通的话", " 前导空格", "结尾空格 ", "两\n行", "tab\there",
                                           "看起来像 @{step=3}", "@{", "\"整句引号\"", "# 像注释", "win",
                                           "orphans:", "title: x", "\\反斜杠"));

}  // namespace
}  // namespace content
