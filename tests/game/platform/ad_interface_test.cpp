// The ad bridge: companion closes, the XIAOMI spacing, the two loops, the
// pending reward callback and the host's failures.
#include <gtest/gtest.h>

#include "platform/ADInterface.h"
#include "platform_run.h"

namespace {

using Strings = std::vector<std::string>;

TEST(AdInterface, CloseFirstWhatMayNotStayBesideTheNewAd) {
  struct Case {
    ADType type;
    Strings closes;
  };
  // The closes are listed in the order they must be sent. A kind does not close itself, so
  // BannerStartAD leaves out BannerEndAD and NativeAD_M leaves out its own end. The reward, insert
  // and scene video kinds close nothing.
  const Case cases[] = {
      {ADType::NativeStartAD, {"NativeAD_M_End", "NativeAD_S_End", "BannerEndAD"}},
      {ADType::NativeAD_L, {"NativeAD_M_End", "NativeAD_S_End", "BannerEndAD"}},
      {ADType::BannerStartAD, {"NativeAD_M_End", "NativeAD_S_End"}},
      {ADType::NativeAD_M, {"NativeAD_L_End", "NativeAD_S_End", "BannerEndAD"}},
      {ADType::NativeAD_S, {"NativeAD_L_End", "NativeAD_M_End", "BannerEndAD"}},
      {ADType::RewardVideoAD, {}},
      {ADType::InsertAD, {}},
      {ADType::SceneVideoAD, {}},
  };
  for (const auto& c : cases) {
    PlatformRun run;
    run.Ads().ShowAd(c.type, ADSpot::ResultPanel, "");
    Strings want;
    for (const auto& close : c.closes) want.push_back("com.ad.AdCall#closeAd(\"" + close + "\",\"ResultPanel\",\"\")");
    want.push_back("com.ad.AdCall#showAd(\"" + Name(c.type) + "\",\"ResultPanel\",\"\")");
    Strings got;
    // Only calls on the AdCall object count here; rfind at position 0 is a starts-with test.
    for (const auto& call : run.Calls())
      if (call.rfind("com.ad.AdCall#", 0) == 0) got.push_back(call);
    EXPECT_EQ(got, want) << Name(c.type);
  }
}

TEST(AdInterface, OnXiaomiALimitedKindWithin30SecondsIsRefusedAfterItsCloses) {
  PlatformRun run;
  run.Settings().adChannel = AdChannelsType::XIAOMI;
  eng::LogCapture log;
  // With 100 s on the timer this show is allowed, and allowing it sets the timer back to 0.
  run.Ads().ShowAd(ADType::NativeAD_L, ADSpot::WinPanel, "");  // the limit timer starts at 100
  EXPECT_EQ(run.Ads()._timerLimit, 0);
  // A frame without an argument lasts 0.25 s, so 40 of them bring the limit timer to 10, the
  // figure in the refusal message below.
  for (int i = 0; i < 40; ++i) run.Frame();  // 10 s
  // Any value but 0 would do: it makes a wrong restart of the loop visible.
  run.Ads()._timerNativeL = 5;
  run.Host().ClearCalls();
  run.Ads().ShowAd(ADType::NativeAD_L, ADSpot::WinPanel, "");
  // The closes go out before the limit is checked, so even a refused show takes the other ads
  // away.
  EXPECT_EQ(run.Calls(), (Strings{"com.ad.AdCall#closeAd(\"NativeAD_M_End\",\"WinPanel\",\"\")",
                                  "com.ad.AdCall#closeAd(\"NativeAD_S_End\",\"WinPanel\",\"\")",
                                  "com.ad.AdCall#closeAd(\"BannerEndAD\",\"WinPanel\",\"\")"}));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "<color=red>展示失败 NativeAD_L  未达30秒 10/30</color>"));
  EXPECT_EQ(run.Ads()._timerNativeL, 5) << "a refused show leaves the large native loop alone";
  // Other kinds pass; after 30 s a limited one passes again.
  run.Ads().ShowAd(ADType::NativeAD_M, ADSpot::WinPanel, "");
  EXPECT_EQ(run.CallsWith("showAd").size(), 1u);
  // Exactly 30 is enough to pass; the refusal is for less than 30.
  run.Ads()._timerLimit = 30;
  run.Ads().ShowAd(ADType::SceneVideoAD, ADSpot::WinPanel, "");
  EXPECT_EQ(run.CallsWith("showAd").back(), "com.ad.AdCall#showAd(\"SceneVideoAD\",\"WinPanel\",\"\")");
  // The loop restarts for any limited kind that is shown, here a SceneVideoAD, not just for the
  // large native ad itself.
  EXPECT_EQ(run.Ads()._timerNativeL, 0);
}

TEST(AdInterface, OtherChannelsRefuseNothingButLimitedKindsStillRestartTheLargeNativeLoop) {
  for (int channel : {1, 2, 3, 9}) {
    PlatformRun run;
    run.Settings().adChannel = static_cast<AdChannelsType>(channel);
    // On XIAOMI a timer at 1 would refuse this show; here it must pass and leave the timer
    // untouched.
    run.Ads()._timerLimit = 1;
    run.Ads()._timerNativeL = 20;
    run.Ads().ShowAd(ADType::NativeStartAD, ADSpot::FailPanel, "");
    EXPECT_EQ(run.CallsWith("showAd").size(), 1u) << channel;
    EXPECT_EQ(run.Ads()._timerNativeL, 0) << channel;
    EXPECT_EQ(run.Ads()._timerLimit, 1) << "only XIAOMI spaces the shows; channel " << channel;
  }
}

// True means the show is to be refused. The question has a side effect: a limited kind that is
// allowed sets the timer to 0, so asking again right away gives the opposite answer, as the last
// line shows.
TEST(AdInterface, IsLimitAdAnswersForLimitedKindsOnAnyChannel) {
  PlatformRun run;
  run.Ads()._timerLimit = 29.5f;
  EXPECT_TRUE(run.Ads().IsLimitAd(ADType::NativeAD_L));
  EXPECT_FALSE(run.Ads().IsLimitAd(ADType::RewardVideoAD));
  run.Ads()._timerLimit = 31;
  EXPECT_FALSE(run.Ads().IsLimitAd(ADType::SceneVideoAD));
  EXPECT_EQ(run.Ads()._timerLimit, 0) << "an allowed limited kind restarts the limit";
  EXPECT_TRUE(run.Ads().IsLimitAd(ADType::NativeStartAD));
}

TEST(AdInterface, TheRewardMessagesResolveThePendingCallbackOnce) {
  struct Case {
    const char* message;
    bool expected;
  };
  for (const Case c : {Case{"FinishAdvertisement", true}, Case{"FailAdvertisement", false}}) {
    PlatformRun run;
    std::vector<bool> results;
    run.Ads().SetCallBack([&](bool ok) { results.push_back(ok); });
    eng::LogCapture log;
    run.HostMessage("ADInterface", c.message, "ignored");
    run.HostMessage("ADInterface", c.message);
    EXPECT_EQ(results, std::vector<bool>{c.expected}) << c.message;
    std::vector<std::string> lines;
    for (const auto& l : log.Lines()) lines.push_back(l.text);
    // The second message finds no callback, so it logs its name but not the end line. The argument
    // makes no difference: the first message carries one and the second does not.
    EXPECT_EQ(lines, (Strings{c.message, std::string(c.message) + " end", c.message})) << c.message;
  }
}

TEST(AdInterface, ACallbackThatAsksForTheNextRewardKeepsItsNewCallbackPending) {
  PlatformRun run;
  int second = 0;
  // The pending callback has to be taken out before it is called. Clearing it afterwards would
  // wipe out the one it has just set, and the second reward would never be paid.
  run.Ads().SetCallBack([&](bool) { run.Ads().SetCallBack([&](bool) { ++second; }); });
  run.Ads().FinishAdvertisement();
  ASSERT_TRUE(run.Ads().adFinishCallBack);
  run.Ads().FinishAdvertisement();
  EXPECT_EQ(second, 1);
}

TEST(AdInterface, PauseAndResumeFromTheHostChangeNothing) {
  PlatformRun run;
  bool called = false;
  run.Ads().SetCallBack([&](bool) { called = true; });
  eng::LogCapture log;
  run.HostMessage("ADInterface", "AdGamePause");
  run.HostMessage("ADInterface", "AdGameResume");
  EXPECT_FALSE(called);
  EXPECT_TRUE(run.Ads().adFinishCallBack);
  // No warning or error means that both messages were delivered to the bridge and accepted, not
  // dropped as unknown.
  EXPECT_EQ(log.Count(eng::LogLevel::Warning) + log.Count(eng::LogLevel::Error), 0);
}

TEST(AdInterface, HostFailuresAreLoggedAndTheGameGoesOn) {
  struct Case {
    const char* hostcfg;
    const char* logged;
  };
  const Case cases[] = {
      {"com.ad.AdCall.showAd throws \"no fill\"", "no fill"},
      {"com.ad.AdCall.getInstance null", "com.ad.AdCall.getInstance() returned null"},
      {"com.ad.AdCall.getInstance throws \"class not found\"", "class not found"},
  };
  for (const auto& c : cases) {
    PlatformRun run;
    // The bridge keeps its host handles between calls; without dropping them the getInstance rows
    // might never reach the failing call.
    ADInterface::ForgetHandles();
    run.Host().Hostcfg(c.hostcfg);
    eng::LogCapture log;
    EXPECT_NO_THROW(run.Ads().ShowAd(ADType::RewardVideoAD, ADSpot::GetCoin, ""));
    // When getInstance fails, closing fails as well as showing, and neither may let the exception
    // out.
    EXPECT_NO_THROW(run.Ads().CloseAd(ADType::NativeAD_M_End, ADSpot::GetCoin, ""));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, c.logged)) << c.hostcfg;
    EXPECT_FALSE(log.Contains(eng::LogLevel::Info, c.logged)) << c.hostcfg;
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 0) << c.hostcfg;
  }
}

TEST(AdInterface, IsADEnableAsksTheActivityAndAnswersTrueWhenItFails) {
  struct Case {
    const char* hostcfg;
    bool expected;
  };
  // Only a plain false from the activity switches ads off. An exception, null or a value that is
  // not a boolean, such as "yes", counts as true.
  const Case cases[] = {
      {"activity.IsADEnable returns false", false},         {"activity.IsADEnable returns true", true},
      {"activity.IsADEnable throws \"no activity\"", true}, {"activity.IsADEnable null", true},
      {"activity.IsADEnable returns \"yes\"", true},
  };
  for (const auto& c : cases) {
    PlatformRun run;
    run.Host().Hostcfg(c.hostcfg);
    EXPECT_EQ(run.Ads().IsADEnable(ADSpot::TurnButton), c.expected) << c.hostcfg;
    EXPECT_EQ(run.Calls(), Strings{"activity#IsADEnable(\"TurnButton\")"});
  }
}

TEST(AdInterface, AToastIsOnlyLoggedUnlessTheHostSwitchedToastsOn) {
  PlatformRun run;
  eng::LogCapture log;
  ADInterface::ShowToast("爱心不够了");
  EXPECT_TRUE(run.Calls().empty());
  EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "爱心不够了"));
  // Toasts are off until this message arrives. The calls are cleared after the setup, so that the
  // list below holds only what the toast itself does.
  run.HostMessage("PlatformSetting", "IsShowOrvelToast", "true");
  run.Host().Hostcfg("android.widget.Toast.LENGTH_LONG returns 1");
  run.Host().ClearCalls();
  ADInterface::ShowToast("爱心不够了");
  // The toast is built and shown inside the runnable given to the UI thread. The final 1 in
  // makeText is the LENGTH_LONG value configured above.
  EXPECT_EQ(run.Calls(),
            (Strings{"activity#runOnUiThread(runnable)", "android.widget.Toast::LENGTH_LONG",
                     "android.widget.Toast::makeText(activity,\"爱心不够了\",1)", "android.widget.Toast#show()"}));
}

TEST(AdInterface, TheLoopsRunInTheLateTickOnlyOnceInitialised) {
  PlatformRun run;
  // The start scene's Init ran; a bridge made elsewhere without Init stays still.
  auto& other = eng::CreateObject("spare").AddComponent<ADInterface>();
  // Allowing the loop is not enough by itself; without Init both counters stay where they began.
  other.AllowBannerLoop(true);
  for (int i = 0; i < 4; ++i) run.Frame();
  EXPECT_EQ(other._timerNativeL, 0);
  // bannerCT starts full, at bannerTime, which is why the first banner of an initialised bridge
  // comes at once.
  EXPECT_EQ(other.bannerCT, ADInterface::bannerTime);
  EXPECT_GT(run.Ads()._timerNativeL, 0);
}

TEST(AdInterface, TheBannerAccumulatorHoldsItsValueWhileTheLoopIsNotAllowed) {
  PlatformRun run;
  run.Ads().AllowBannerLoop(true);
  run.Frame();  // the first banner comes at once
  EXPECT_EQ(run.CallsWith("showAd(\"NativeAD_S\",\"Banner\"").size(), 1u);
  for (int i = 0; i < 40; ++i) run.Frame();  // 10 s
  run.Ads().AllowBannerLoop(false);
  for (int i = 0; i < 200; ++i) run.Frame();  // 50 s with another panel open
  // The first banner set the accumulator to 0 and 40 frames brought it to 10; the 50 s spent
  // disallowed add nothing. Steps of 0.25 are exact in binary, so comparing for equality works.
  EXPECT_EQ(run.Ads().bannerCT, 10);
  run.Ads().AllowBannerLoop(true);
  for (int i = 0; i < 107; ++i) run.Frame();  // 26.75 s more: 36.75 in all
  EXPECT_EQ(run.CallsWith("showAd(\"NativeAD_S\",\"Banner\"").size(), 1u);
  // This frame takes the accumulator from 36.75 to 37, and the second banner comes. Had the 50 s
  // counted, it would have come as soon as the loop was allowed again.
  run.Frame();
  EXPECT_EQ(run.CallsWith("showAd(\"NativeAD_S\",\"Banner\"").size(), 2u);
}

}  // namespace
