// Settings messages from the host write the build switches in memory; the
// change notification follows the two switches that screens show.
#include <gtest/gtest.h>

#include "platform/PlatformSetting.h"
#include "platform_run.h"

namespace {

TEST(PlatformSetting, IsNamedForTheHostAndKeptAcrossTheSceneChange) {
  PlatformRun run;
  // Sixteen frames of 0.25 seconds make four seconds of game time; the build index below confirms
  // that the scene change really happened.
  for (int i = 0; i < 16; ++i) run.Frame();  // past the load of the game scene
  EXPECT_EQ(run.App().Engine().GetWorld().LoadedBuildIndex(), 1);
  auto& world = run.App().Engine().GetWorld();
  ASSERT_NE(world.FindObject("PlatformSetting"), nullptr);
  ASSERT_NE(world.FindObject("ADInterface"), nullptr);
  // Finding the object is not enough: a message addressed to it by name must still reach the
  // settings after the change.
  run.HostMessage("PlatformSetting", "SetAdChannel", "4");
  EXPECT_EQ(run.Settings().adChannel, AdChannelsType::XIAOMI);
}

TEST(PlatformSetting, MessagesSetTheSwitchesTheyName) {
  struct Case {
    const char* message;
    const char* text;
    // A pointer to member lets one loop set and read whichever switch the row names.
    bool BuildSetting::*flag;
    bool expected;  // the flag after the message, which starts as its opposite
  };
  // The words true and false count in any letter case and with blanks or a newline around them.
  // Other texts, such as "1", "yes" or an empty one, are refused and leave the switch alone.
  const Case cases[] = {
      {"SetAllAdsEnable", "FALSE", &BuildSetting::adEnable, false},
      {"SetAllAdsEnable", "1", &BuildSetting::adEnable, true},
      {"SetAdsDefaultEnable", " True\n", &BuildSetting::adDefaultEnable, true},
      {"SetAdsDefaultEnable", "yes", &BuildSetting::adDefaultEnable, false},
      {"SetIsShowMoreGame", "true", &BuildSetting::showMoreGame, true},
      {"IsShowCompanyInfo", "False", &BuildSetting::showCompanyInfo, false},
      {"IsShowCompanyInfo", "", &BuildSetting::showCompanyInfo, true},
      {"IsShowOrvelToast", "tRuE", &BuildSetting::isOrvelShowToast, true},
  };
  for (const auto& c : cases) {
    PlatformRun run;
    bool start = !c.expected;
    // a refused text leaves the starting value
    if (std::string(c.text) == "1" || std::string(c.text) == "yes" || std::string(c.text).empty()) start = c.expected;
    // Starting from the opposite value proves that the message did the writing: the "FALSE" row
    // starts at true. The refused rows start at the expected value and fail if the text changes
    // it.
    run.Settings().*c.flag = start;
    run.HostMessage("PlatformSetting", c.message, c.text);
    EXPECT_EQ(run.Settings().*c.flag, c.expected) << c.message << " \"" << c.text << "\"";
  }
}

TEST(PlatformSetting, OnlyTheShownSwitchesNotifyAndEvenWhenTheValueStays) {
  struct Case {
    const char* message;
    const char* text;
    int notifications;
  };
  // A refused text does not notify either: IsShowCompanyInfo counts one for "false" and none for
  // "no".
  const Case cases[] = {
      {"SetIsShowMoreGame", "true", 1},    {"IsShowCompanyInfo", "false", 1},   {"IsShowCompanyInfo", "no", 0},
      {"IsShowOrvelToast", "true", 0},     {"SetAllAdsEnable", "true", 0},      {"SetAdChannel", "2", 0},
      {"SetExchangeCodeState", "true", 0}, {"SetCompanyInfoState", "false", 0},
  };
  for (const auto& c : cases) {
    PlatformRun run;
    // The first row sends true to a switch that is already true, which shows that the notification
    // follows the message and not a change of value.
    run.Settings().showMoreGame = true;
    int n = 0;
    int id = run.Settings().AddEventChange([&] { ++n; });
    run.HostMessage("PlatformSetting", c.message, c.text);
    EXPECT_EQ(n, c.notifications) << c.message << " " << c.text;
    // The listener refers to the local n and the settings are a singleton, so it must be removed
    // before n goes out of scope.
    run.Settings().RemoveEventChange(id);
  }
}

TEST(PlatformSetting, AdChannelTakesAnyWholeNumber) {
  struct Case {
    const char* text;
    int expected;  // starts at 1
  };
  // Blanks around the number and a single sign are accepted, so " -3 " gives -3, and the value
  // need not be a known channel. A fraction, an empty text, a name, a double sign or a number too
  // large for an int (99999999999 is above 2147483647) leaves the starting 1.
  const Case cases[] = {{"4", 4},   {" -3 ", -3}, {"+2", 2},          {"9", 9},      {"0", 0},
                        {"4.0", 1}, {"", 1},      {"99999999999", 1}, {"XIAOMI", 1}, {"+-2", 1}};
  for (const auto& c : cases) {
    // A new run for each row, so that a refused text is measured against the starting channel and
    // not against the number of the row before.
    PlatformRun run;
    run.HostMessage("PlatformSetting", "SetAdChannel", c.text);
    EXPECT_EQ(static_cast<int>(run.Settings().adChannel), c.expected) << "\"" << c.text << "\"";
  }
}

TEST(PlatformSetting, ASecondInitResetsTheHoldersButKeepsTheChannelId) {
  PlatformRun run;
  auto& p = PlatformSetting::Instance();
  // Three holders are filled so that Init has something to reset; the company name goes back to
  // empty and the about switch to false, while the channel id survives.
  p.SetChannelID("vivo-01");
  p.SetCompanyName("某公司");
  p.SetShowAboutInfo(true);
  p.Init();
  EXPECT_EQ(p.ChannelID(), "vivo-01");
  EXPECT_EQ(p.CompanyName(), "");
  EXPECT_FALSE(p.ShowAboutInfo());
}

TEST(PlatformSetting, TheHostScreensAreAskedOfTheActivityAndItsFailuresReachTheCaller) {
  PlatformRun run;
  auto& p = PlatformSetting::Instance();
  p.ExitGame();
  p.MoreGame();
  p.AboutInfo();
  // Comparing the whole list also proves that each request makes exactly one call on the activity,
  // in the order asked.
  EXPECT_EQ(run.Calls(),
            (std::vector<std::string>{"activity#OnExitGame()", "activity#MoreGame()", "activity#OnAboutInfo()"}));
  run.Host().Hostcfg("activity.MoreGame throws \"no store\"");
  // The exception passes through MoreGame, so whoever opens a host screen has to be ready to catch
  // it.
  EXPECT_THROW(p.MoreGame(), java::Exception);
}

}  // namespace
