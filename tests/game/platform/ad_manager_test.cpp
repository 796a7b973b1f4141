// The ad manager: the plan's kind for a spot, both analytics calls for every
// request, and the answer at once or through the bridge's pending callback.
#include <gtest/gtest.h>

#include <optional>

#include "platform/AdConfigData.h"
#include "platform/AdManager.h"
#include "platform_run.h"

namespace {

using Strings = std::vector<std::string>;

// Keeps "not answered" apart from "answered false": the optional stays empty until the callback
// runs, and calls shows whether it ran more than once.
struct Answer {
  std::optional<bool> result;  // empty: not answered yet
  int calls = 0;
};

// The returned callback writes through a reference, so the Answer must outlive every call that can
// still reach it.
AdManager::Callback Recorder(Answer& a) {
  return [&a](bool ok) {
    a.result = ok;
    ++a.calls;
  };
}

TEST(AdManager, EveryRequestIsReportedAndAnsweredAsThePlanAndSwitchesSay) {
  struct Case {
    const char* name;
    int channel;
    bool review;
    ADSpot spot;
    const char* kind;            // as the analytics calls name it
    // An empty value also decides the second half of the loop: only such rows expect a showAd call
    // and then have the host finish the ad.
    std::optional<bool> answer;  // at once; empty: pending on the bridge
  };
  const Case cases[] = {
      {"planned video", 1, false, ADSpot::GetCoin, "RewardVideoAD", std::nullopt},
      {"empty cell", 3, false, ADSpot::ResultPanel, "NoAd", false},
      {"channel with no column", 9, false, ADSpot::GetCoin, "NoAd", false},
      {"channel 0", 0, true, ADSpot::TurnButton, "NoAd", false},
      {"review switch", 2, true, ADSpot::TurnButton, "RewardVideoAD", true},
  };
  for (const auto& c : cases) {
    PlatformRun run;
    // The cast lets the table use bare channel numbers, including 9 and 0, which must end in NoAd
    // rather than in an error.
    run.Settings().adChannel = static_cast<AdChannelsType>(c.channel);
    run.Settings().adDefaultEnable = c.review;
    Answer a;
    AdManager::Instance().ShowAD(c.spot, Recorder(a), false);
    std::string spot = Name(c.spot);
    // For the first row the two texts end in "GetCoin_RewardVideoAD" and "GetCoin.RewardVideoAD":
    // the same pair, joined by "_" on one path and by "." on the other. NoAd rows expect both
    // calls too.
    Strings want = {"com.vostrel.UMEvent::getInstance()",
                    "com.vostrel.UMEvent#SendEvent(\"ADEvent\",\"adSpot_adType-" + spot + "_" + c.kind + "\")",
                    "com.vostrel.UMEvent#gameEvent(\"A_ADEvent_1.0.0\",\"" + spot + "." + c.kind + "\")"};
    // The bridge call comes after both analytics calls. The review row expects none: its kind is
    // still reported as RewardVideoAD, but the answer is true at once and no ad is shown.
    if (!c.answer) want.push_back("com.ad.AdCall#showAd(\"" + std::string(c.kind) + "\",\"" + spot + "\",\"\")");
    Strings got;
    // The bridge's closeAd calls and its instance lookup are left out, so the comparison pins the
    // order of the analytics and showAd calls and nothing else.
    for (const auto& call : run.Calls())
      if (call.find("closeAd") == std::string::npos && call != "com.ad.AdCall::getInstance()") got.push_back(call);
    EXPECT_EQ(got, want) << c.name;
    // Comparing the optionals checks both directions: an answer that is missing and one that came
    // too early each fail.
    EXPECT_EQ(a.result, c.answer) << c.name;
    if (!c.answer) {
      // HostMessage also runs the frame that delivers the message, so the answer can be read on
      // the next line.
      run.HostMessage("ADInterface", "FinishAdvertisement");
      EXPECT_EQ(a.result, std::optional<bool>(true)) << c.name;
    }
    EXPECT_LE(a.calls, 1) << c.name;
  }
}

TEST(AdManager, ARequestWithoutCallbackClearsTheOnePending) {
  PlatformRun run;
  Answer video;
  AdManager::Instance().ShowAD(ADSpot::GetCoin, Recorder(video), false);
  // A null callback takes the place of the recorder from the request before. The finish message
  // then finds nothing to call, so the first request gets neither true nor false.
  AdManager::Instance().ShowAD(ADSpot::WinPanel, nullptr, false);
  run.HostMessage("ADInterface", "FinishAdvertisement");
  EXPECT_EQ(video.calls, 0);
  EXPECT_FALSE(run.Ads().adFinishCallBack);
}

TEST(AdManager, ACellNamingNoAdTypeStopsTheRequestBeforeAnythingIsSent) {
  PlatformRun run({LIECHAT_TEST_CONTENT, LIECHAT_PLATFORM_FIXTURES "/bad-plan"});
  // The plan is held by a singleton, so it is reloaded here to make sure the rows come from the
  // bad-plan overlay.
  AdConfigData::Instance().RefreshData();
  Answer a;
  EXPECT_THROW(AdManager::Instance().ShowAD(ADSpot::GetCoin, Recorder(a), false), std::runtime_error);
  // The exception has to come before the analytics calls, not just before showAd; otherwise a
  // request that never ran would be counted.
  EXPECT_TRUE(run.Calls().empty());
  EXPECT_EQ(a.calls, 0);
  // The rest of the plan still works.
  AdManager::Instance().ShowAD(ADSpot::WinPanel, nullptr, false);
  EXPECT_EQ(run.CallsWith("showAd").size(), 1u);
  // The overlays go first, because a reload made while they are in place would read the bad plan
  // again and leave it to the tests that follow.
  eng::Resources::ClearOverlays();
  AdConfigData::Instance().RefreshData();
}

TEST(AdManager, IsEnableAsksTheHostOnlyWhileAdsAreOn) {
  PlatformRun run;
  run.Host().Hostcfg("activity.IsADEnable returns false");
  EXPECT_FALSE(AdManager::Instance().IsEnable(ADSpot::WinPanel));
  EXPECT_EQ(run.Calls().size(), 1u);
  // This turns the ads off through the same message the host uses. The calls are cleared next so
  // that the later empty check covers only the second question.
  run.HostMessage("PlatformSetting", "SetAllAdsEnable", "false");
  run.Host().ClearCalls();
  // The host would now say true, so the false below can only come from the switch.
  run.Host().Hostcfg("activity.IsADEnable returns true");
  EXPECT_FALSE(AdManager::Instance().IsEnable(ADSpot::WinPanel));
  EXPECT_TRUE(run.Calls().empty());
  // The overload that is given NoAd answers true even with the ads switched off.
  EXPECT_TRUE(AdManager::Instance().IsEnable(ADType::NoAd, ADSpot::WinPanel));
}

TEST(AdManager, CloseAdGoesToTheBridgeUnchanged) {
  PlatformRun run;
  AdManager::Instance().CloseAD(ADType::NativeAD_M_End, ADSpot::FailPanel);
  EXPECT_EQ(run.CallsWith("closeAd"), Strings{"com.ad.AdCall#closeAd(\"NativeAD_M_End\",\"FailPanel\",\"\")"});
}

}  // namespace
