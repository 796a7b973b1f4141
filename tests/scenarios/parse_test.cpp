// Scenario files are refused before anything runs when a line does not parse.
#include "tools/scenario/scenario.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Parses from memory, so a test needs no scenario file on disk.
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
  // The line ended in "\r\n", and the carriage return must not stay on the argument.
  EXPECT_EQ(commands[0].args, std::vector<std::string>{"1.5"});
  EXPECT_EQ(commands[1].args[2], "two words");
  // The rest field holds everything after the command's name as one string, beside the split
  // arguments.
  EXPECT_EQ(commands[2].rest, "activity.IsADEnable returns true");
}

TEST(ScenarioParse, BadLinesNameTheLineAndTheFault) {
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
      {"tap 10", "both X and Y"},
      {"tap 10 nan", "is not a number"},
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
      // Reached just when the parser accepts the line. It records the failure without stopping the
      // loop, so the remaining cases still run.
      ADD_FAILURE() << c.line << ": accepted";
    } catch (const scenario::ParseError& e) {
      EXPECT_EQ(e.Line(), 2) << c.line;
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << c.line << ": " << e.what();
    }
  }
}

}  // namespace
