// The desktop host's settings: which values each message takes, the file's
// forms, and that bad input is named and leaves the defaults.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/host_settings.h"

namespace host {
namespace {

// One setting as it would be given on the command line, and whether it must be accepted.
struct SetCase {
  const char* name;
  const char* argument;
  bool taken;
  const char* inError;  // a piece of the error line when refused
};

class SetOne : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetOne, TakesWhatTheGameReadsAndNamesTheRest) {
  const SetCase& c = GetParam();
  HostSettings s;
  // Set returns an empty string when it takes the value and one error line when it does not. The
  // last argument says where the setting came from, and the error must repeat it.
  std::string error = s.Set(c.name, c.argument, "--host-set");
  if (c.taken) {
    EXPECT_EQ(error, "");
    // IsADEnable is no message to the game. It sets the adEnable flag and leaves the message list
    // empty, so the checks on the list are skipped for it.
    if (std::string(c.name) != kAdEnableKey) {
      ASSERT_EQ(s.messages.size(), 1u);
      EXPECT_EQ(s.messages[0].first, c.name);
      // The argument is kept exactly as written: " TRUE " is accepted and stored with its spaces
      // and capitals.
      EXPECT_EQ(s.messages[0].second, c.argument);
    }
  } else {
    EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    EXPECT_NE(error.find("--host-set"), std::string::npos) << error;
    // A refused setting must leave no trace: no message is queued and ads stay enabled, as they
    // are by default.
    EXPECT_TRUE(s.messages.empty());
    EXPECT_TRUE(s.adEnable);
  }
}

// Values may vary in case and carry spaces around them, but names must match exactly, so
// "setadchannel" is unknown. Neither "0" nor an empty string counts as false, and 99999999999 is
// refused because it does not fit a 32-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Values, SetOne,
    ::testing::Values(SetCase{"SetAllAdsEnable", "false", true, ""}, SetCase{"SetAdsDefaultEnable", " TRUE ", true, ""},
                      SetCase{"SetIsShowMoreGame", "True", true, ""}, SetCase{"SetAdChannel", "4", true, ""},
                      SetCase{"SetAdChannel", "-9", true, ""}, SetCase{"SetCompanyInfoState", "false", true, ""},
                      SetCase{"IsADEnable", "false", true, ""},
                      SetCase{"SetAllAdsEnable", "yes", false, "takes true or false, not \"yes\""},
                      SetCase{"IsShowOrvelToast", "", false, "takes true or false"},
                      SetCase{"SetAdChannel", "VIVO", false, "takes a whole number, not \"VIVO\""},
                      SetCase{"SetAdChannel", "99999999999", false, "takes a whole number"},
                      SetCase{"IsADEnable", "0", false, "IsADEnable takes true or false"},
                      SetCase{"ShowAds", "true", false, "unknown host setting \"ShowAds\""},
                      SetCase{"setadchannel", "1", false, "unknown host setting"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(HostSettingsFile, MembersInFileOrderAndAnOptionTakesAMessagesPlace) {
  auto dir = std::filesystem::temp_directory_path() / ("liechat-host-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // settings are loaded.
  std::ofstream(dir / kSettingsFileName) << R"({"SetIsShowMoreGame": true, "SetAdChannel": 4, "IsADEnable": false})";
  std::vector<std::string> errors;
  HostSettings s = LoadHostSettings(dir, {"SetAdChannel=2", "IsShowCompanyInfo=false"},
                                    [&](const std::string& l) { errors.push_back(l); });
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(errors.empty());
  // The option SetAdChannel=2 replaces the file's 4 and keeps its second place, while
  // IsShowCompanyInfo was not in the file and goes to the end. IsADEnable is missing here because
  // it went to the flag.
  std::vector<std::pair<std::string, std::string>> want = {
      {"SetIsShowMoreGame", "true"}, {"SetAdChannel", "2"}, {"IsShowCompanyInfo", "false"}};
  EXPECT_EQ(s.messages, want);
  EXPECT_FALSE(s.adEnable);
}

TEST(HostSettingsFile, NoFileNoMessages) {
  std::vector<std::string> errors;
  // A missing file is the ordinary case and not a problem, so nothing is reported and the defaults
  // stand.
  HostSettings s = LoadHostSettings(std::filesystem::temp_directory_path() / "liechat-no-such-folder", {},
                                    [&](const std::string& l) { errors.push_back(l); });
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(s.messages.empty());
  EXPECT_TRUE(s.adEnable);
}

// The text of a settings file, a piece of the one error it must cause, and how many of its members
// must still be taken as messages.
struct FileCase {
  std::string text;
  const char* inError;
  std::size_t messagesKept;
};

class BadFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(BadFile, OneLineNamingTheFile) {
  HostSettings s;
  std::vector<std::string> errors;
  // The path is just a label for the error line. The text is handed over directly and no file is
  // opened.
  ReadSettingsText(s, GetParam().text, "/data/host-settings.json", [&](const std::string& l) { errors.push_back(l); });
  ASSERT_EQ(errors.size(), 1u);
  // Searching backwards from position 0 can match at the very start and nowhere else, so this
  // tests that the line begins with the file's name.
  EXPECT_EQ(errors[0].rfind("/data/host-settings.json: ", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find(GetParam().inError), std::string::npos) << errors[0];
  EXPECT_EQ(errors[0].find('\n'), std::string::npos);
  EXPECT_EQ(s.messages.size(), GetParam().messagesKept);
}

// Text that does not parse gives no messages, even if a whole member came before the break. In a
// proper object a bad member costs just itself: the list in SetAdChannel is refused and
// SetIsShowMoreGame is still taken. The last case nests 100000 lists, which must be refused
// without running out of stack.
INSTANTIATE_TEST_SUITE_P(
    Texts, BadFile,
    ::testing::Values(FileCase{"{\"SetAdChannel\": 4,", "not JSON", 0}, FileCase{"", "not JSON", 0},
                      FileCase{"[\"SetAdChannel\", 4]", "expected one JSON object", 0},
                      FileCase{"{\"SetAdChannel\": [4], \"SetIsShowMoreGame\": true}", "SetAdChannel is a list", 1},
                      FileCase{"{\"SetAdChannel\": 4.5}", "SetAdChannel is a number", 0},
                      FileCase{"{\"Bogus\": true, \"SetAdChannel\": \"3\"}", "unknown host setting \"Bogus\"", 1},
                      FileCase{"{\"SetAdChannel\": 3, \"SetAdChannel\": 2}", "SetAdChannel is given more than once", 1},
                      FileCase{"{\"SetAdChannel\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
                               "SetAdChannel is a list", 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A folder where the file should be is named as one, not as text that is not JSON.
TEST(HostSettingsFile, AFolderInItsPlaceIsNamedAsSuch) {
  auto dir = std::filesystem::temp_directory_path() / ("liechat-host-settings-dir-" + std::to_string(::getpid()));
  // Creates a folder under the very name the settings file should have.
  std::filesystem::create_directories(dir / kSettingsFileName);
  std::vector<std::string> errors;
  HostSettings s = LoadHostSettings(dir, {}, [&](const std::string& l) { errors.push_back(l); });
  std::filesystem::remove_all(dir);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("host-settings.json: Is a directory; using the default host settings"), std::string::npos)
      << errors[0];
  EXPECT_TRUE(s.messages.empty());
}

// Sixty thousand members that cannot be used are told in a few lines, and
// the one usable member among them still counts.
TEST(HostSettingsFile, ManyBadMembersAreToldInAFewLines) {
  std::string text = "{";
  // The usable member comes after all 60000 bad ones, so reading has to go on long after the
  // reports have been cut short.
  for (int i = 0; i < 60000; ++i) text += "\"Bogus" + std::to_string(i) + "\":true,";
  text += "\"SetAdChannel\":3}";
  HostSettings s;
  std::vector<std::string> errors;
  ReadSettingsText(s, text, "host-settings.json", [&](const std::string& l) { errors.push_back(l); });
  // Twenty problems are told one by one and the last line sums up the rest: 60000 - 20 = 59980.
  ASSERT_EQ(errors.size(), 21u);
  EXPECT_NE(errors[0].find("unknown host setting \"Bogus0\""), std::string::npos) << errors[0];
  EXPECT_EQ(errors.back(), "host-settings.json: and 59980 more problems like these; ignored");
  EXPECT_EQ(s.messages, (std::vector<std::pair<std::string, std::string>>{{"SetAdChannel", "3"}}));
}

}  // namespace
}  // namespace host
