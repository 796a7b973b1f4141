// Scenario files are refused before anything runs when a line does not parse.
#include "wiring/scenario/scenario.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// A ParseError passes through to the caller, which the table of bad lines relies on.
std::vector<scenario::Command> ParseText(const std::string& text) {
  std::istringstream in(text);
  return scenario::Parse(in);
}

TEST(ScenarioParse, CommandsKeepTheirLinesAndUnquotedArguments) {
  auto commands = ParseText(
      "# a comment\n"
      "\n"
      "wait 1.5\r\n"
      "host ADInterface FinishAdvertisement \"two words\"\n"
      "hostcfg activity.IsADEnable returns true\n");
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].line, 3);
  EXPECT_EQ(commands[0].args, std::vector<std::string>{"1.5"});
  // The command word is not among the arguments: ADInterface is args[0], and the quoted text is
  // one argument without its quotes.
  EXPECT_EQ(commands[1].args[2], "two words");
  EXPECT_EQ(commands[2].rest, "activity.IsADEnable returns true");
}

// The values a run goes by are the parsed ones, in the type the frames run in.
TEST(ScenarioParse, TimesAndPositionsAreParsedAsTheyAreRun) {
  // Covers accepted edges: a leading plus, exponents, a frame of 0 and values near the clock's
  // limits. The table below refuses their neighbours, such as `step 1e-7` beside 0.000001 and
  // `wait 1e10` beside 1000000000.
  auto commands = ParseText(
      "step 0.000001\nwait +2.5\nframe 0\nframe 1e-300\ntap 10 -3e2\nwait 1000000000\ndrag 1 2 3 4.5\nwheel 5 6 -2\n");
  ASSERT_EQ(commands.size(), 8u);
  EXPECT_EQ(commands[0].numbers, std::vector<float>{1e-6f});
  EXPECT_EQ(commands[1].numbers, std::vector<float>{2.5f});
  EXPECT_EQ(commands[2].numbers, std::vector<float>{0.0f});
  // 1e-300 lies far below the smallest positive float and becomes 0. `frame` allows 0, but `step
  // 1e-300` is refused below because a step must be above 0.
  EXPECT_EQ(commands[3].numbers, std::vector<float>{0.0f}) << "a frame too short to tell from 0 is one of 0 s";
  EXPECT_EQ(commands[4].numbers, (std::vector<float>{10.0f, -300.0f}));
  EXPECT_EQ(commands[5].numbers, std::vector<float>{1e9f});
  EXPECT_EQ(commands[6].numbers, (std::vector<float>{1, 2, 3, 4.5f}));
  EXPECT_EQ(commands[7].numbers, (std::vector<float>{5, 6, -2}));
}

TEST(ScenarioParse, BadLinesNameTheLineAndTheFault) {
  // `line` is a std::string because one row is built at run time from 100000 nines. 1e39 exceeds
  // the largest float, about 3.4e38, and 1e400 exceeds a double as well.
  struct Case {
    std::string line, fault;
  } cases[] = {
      {"frobnicate 3", "unknown command"},
      {"wait", "wrong number of arguments"},
      {"wait soon", "is not a number"},
      {"wait nan", "is not a number"},
      {"wait inf", "is not a number"},
      {"frame -1", "0 or more"},
      {"step 0", "above 0"},
      // Beyond a float, or too small or too long for the virtual clock to advance by.
      {"wait 1e300", "out of range"},
      {"frame 1e39", "out of range"},
      {"wait 1e400", "out of range"},
      {"step 1e-300", "above 0"},
      {"step 1e-7", "the least the virtual clock advances by"},
      {"wait 1e10", "past the virtual clock's end"},
      {"frame 2e9", "past the virtual clock's end"},
      {"wait 0x10", "is not a number"},
      {"wait +-1", "is not a number"},
      {"wait " + std::string(100000, '9') + "x", "is not a number"},
      {"tap 10", "both X and Y"},
      {"tap 10 nan", "is not a number"},
      {"drag 1 2 3", "wrong number of arguments"},
      {"drag 1 2 3 four", "is not a number"},
      {"drag 1 2 3 4 -1", "0 to 60 seconds"},
      {"drag 1 2 3 4 61", "0 to 60 seconds"},
      {"wheel 1 2", "wrong number of arguments"},
      {"wheel 1 2 up", "is not a number"},
      {"text", "wrong number of arguments"},
      {"scroll a b", "wrong number of arguments"},
      {"key enter", "only \"back\""},
      {"focus maybe", "true or false"},
      {"click \"open", "unterminated"},
      {"hostcfg activity.IsADEnable throws", "hostcfg"},
      {"hostcfg activity.IsADEnable returns [1]", "hostcfg"},
      {"hostcfg nodot returns 1", "hostcfg"},
  };
  for (const auto& c : cases) {
    try {
      ParseText("wait 1\n" + c.line + "\n");
      ADD_FAILURE() << c.line.substr(0, 60) << ": accepted";
    } catch (const scenario::ParseError& e) {
      EXPECT_EQ(e.Line(), 2) << c.line.substr(0, 60);
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << c.line.substr(0, 60) << ": " << e.what();
      // The row of 100000 nines is what tests this limit: quoting that argument whole would far
      // exceed 300 bytes.
      EXPECT_LT(std::string(e.what()).size(), 300u) << "an argument is quoted by its start only";
    }
  }
}

}  // namespace
