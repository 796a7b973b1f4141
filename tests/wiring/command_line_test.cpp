/*
 * Checks how a list of arguments becomes game options, or a UsageError when it cannot be taken.
 * Each test calls ParseCommandLine directly and looks at the result or the message. The launcher
 * is a second input: the same arguments may choose another host, or be refused, depending on
 * whether the executable or an embedding app passes them on. The last test compares the Usage
 * texts of the two launchers.
 */
#include "wiring/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, ValuesTakeTheNextArgumentOrFollowEquals) {
  // Both spellings of --content must add to one overlay list in the order given. The explicit
  // --host=desktop overrides the recording host that --script alone would bring, and it lets
  // --host-set through.
  CommandLine c =
      ParseCommandLine({"--script", "a.scn", "--seed=42", "--content", "x", "--content=y", "--data-dir", "d",
                        "--transcript=t.txt", "--screenshot", "s.png", "--host-set", "A=1", "--host=desktop"});
  EXPECT_EQ(c.options.script, "a.scn");
  EXPECT_EQ(c.options.seed, 42u);
  // Stops the test here on a wrong size, because the next line indexes the list.
  ASSERT_EQ(c.options.overlays.size(), 2u);
  EXPECT_EQ(c.options.overlays[1], "y");
  EXPECT_EQ(c.options.dataDir, "d");
  EXPECT_EQ(c.options.transcript, "t.txt");
  EXPECT_EQ(c.screenshot, "s.png");
  EXPECT_EQ(c.options.hostSettings, Args{"A=1"});
  EXPECT_TRUE(c.options.headless);  // --script implies it
}

TEST(CommandLine, TheHostDependsOnWhoStartsTheGame) {
  // Without --host, Embedded gives "jni" even with a script, while Executable gives "desktop", or
  // "recording" once the run is headless. A given --host wins over the launcher, as the last row
  // shows.
  struct Case {
    Args args;
    Launcher launcher;
    const char* host;
  } cases[] = {
      {{}, Launcher::Executable, "desktop"},
      {{"--headless"}, Launcher::Executable, "recording"},
      {{"--script", "-"}, Launcher::Executable, "recording"},
      {{"--script", "-"}, Launcher::Embedded, "jni"},
      {{}, Launcher::Embedded, "jni"},
      {{"--host", "recording"}, Launcher::Embedded, "recording"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCommandLine(c.args, c.launcher).options.host, c.host) << c.args.size();
}

TEST(CommandLine, JvmOptionsSplitTheClassPath) {
  CommandLine c = ParseCommandLine(
      {"--host", "jni", "--jvm-classpath", "a.jar::b.jar", "--jvm-option=-Xcheck:jni", "--jvm-activity", "M.a"});
  // The empty entry between the two colons is dropped, so `a.jar::b.jar` gives two entries, not
  // three. The outer parentheses keep the comma in the braces from splitting the macro's
  // arguments.
  EXPECT_EQ(c.options.jvm.classPath, (Args{"a.jar", "b.jar"}));
  EXPECT_EQ(c.options.jvm.options, Args{"-Xcheck:jni"});
  EXPECT_EQ(c.options.jvm.activity, "M.a");
}

TEST(CommandLine, WhatItCannotTakeIsOneLineSayingWhy) {
  // `says` is a fragment that the message must contain, not the whole message. The long seed is
  // 2^64, one past the largest unsigned 64-bit value.
  struct Case {
    Args args;
    Launcher launcher;
    const char* says;
  } cases[] = {
      {{"--nope"}, Launcher::Executable, "--nope: no such option"},
      {{"stray"}, Launcher::Executable, "\"stray\": the game takes options only"},
      {{"--seed", "12x"}, Launcher::Executable, "--seed \"12x\" is not a seed"},
      {{"--seed", "18446744073709551616"}, Launcher::Executable, "is not a seed"},
      {{"--script"}, Launcher::Executable, "--script needs a value: --script FILE"},
      {{"--headless=yes"}, Launcher::Executable, "--headless takes no value"},
      {{"--host", "web"}, Launcher::Executable, "--host web: not one of recording, desktop, jni"},
      {{"--host-set", "A=1", "--headless"}, Launcher::Executable, "add --host desktop"},
      {{"--jvm-option=-Xint"}, Launcher::Executable, "go with --host jni"},
      {{"--window"}, Launcher::Executable, "give it a --script"},
      {{"--screenshot", "a.png"}, Launcher::Executable, "give it a --script"},
      {{"--jvm-classpath", "a.jar"}, Launcher::Embedded, "--jvm-classpath: not for a game an app runs"},
      {{"--data-dir", ""}, Launcher::Executable, "--data-dir \"\" names no folder"},
      {{"--data-dir="}, Launcher::Embedded, "--data-dir \"\" names no folder"},
      {{"--host", "jni", "--script", "-"}, Launcher::Executable, "--host jni needs --jvm-activity CLASS.FIELD"},
  };
  for (const auto& c : cases) {
    try {
      ParseCommandLine(c.args, c.launcher);
      // Reached only when nothing was thrown. Each row has at least one argument, so args[0]
      // exists.
      ADD_FAILURE() << "taken: " << c.args[0];
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
    }
  }
}

TEST(CommandLine, HelpListsEveryOptionTheLauncherTakes) {
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  // An option it does not know is an error even beside --help.
  EXPECT_THROW(ParseCommandLine({"--nope", "--help"}), UsageError);
  std::string exe = Usage(Launcher::Executable), app = Usage(Launcher::Embedded);
  for (const char* o : {"--content", "--data-dir", "--script", "--transcript", "--seed", "--screenshot", "--host"}) {
    EXPECT_NE(exe.find(o), std::string::npos) << o;
    EXPECT_NE(app.find(o), std::string::npos) << o;
  }
  EXPECT_NE(exe.find("--jvm-classpath"), std::string::npos);
  // Matches the refusal of --jvm-classpath for Embedded in the table above: help must not offer
  // what the parser turns down.
  EXPECT_EQ(app.find("--jvm-classpath"), std::string::npos);
}

}  // namespace
