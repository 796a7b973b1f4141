// The host's ad reports: the proxy's own callback, the follow-up ads, names
// the game does not know, and reports from many host threads at once.
#include <gtest/gtest.h>

#include <thread>

#include "platform/AdEventInterface.h"
#include "platform_run.h"

namespace {

using Strings = std::vector<std::string>;

// Calls the registered proxy from a host thread, as the host would.
void Report(PlatformRun& run, const std::string& method, const std::string& type, const std::string& spot) {
  // The call only hands the report over; its effects come in the next frame. That is why the tests
  // can open a LogCapture after reporting and still see every line the report causes.
  run.Host().HostCallProxy(method, {java::Value(type), java::Value(spot)}, AdEventInterface::kInterface);
}

TEST(AdEventInterface, IsRegisteredWithTheHostAtStart) {
  PlatformRun run;
  auto proxy = run.Host().RememberedProxy(AdEventInterface::kInterface);
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy, AdEventInterface::Instance().Ref());
}

// The result depends on the order of the reports: onUserReward sets hasReward, a later onAdShow
// clears it again, and the close passes on what is left. Reward then show therefore gives false,
// while show then reward gives true.
TEST(AdEventInterface, TheCloseResolvesTheProxyCallbackWithWhetherARewardWasReported) {
  struct Case {
    Strings before;  // reports before the close
    bool expected;
  };
  const Case cases[] = {
      {{"onAdLoad", "onAdShow", "onUserReward"}, true},
      {{"onUserReward", "onAdShow"}, false},
      {{"onAdShow"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    PlatformRun run;
    std::vector<bool> results;
    AdEventInterface::Instance().SetAdCallBack([&](bool ok) { results.push_back(ok); });
    for (const auto& m : c.before) Report(run, m, "RewardVideoAD", "GetCoin");
    Report(run, "onAdClose", "RewardVideoAD", "GetCoin");
    // The second close finds the callback already used up, so results must still hold a single
    // entry.
    Report(run, "onAdClose", "RewardVideoAD", "GetCoin");
    eng::LogCapture log;
    run.Frame();
    EXPECT_EQ(results, std::vector<bool>{c.expected});
    EXPECT_TRUE(
        log.Contains(eng::LogLevel::Info, std::string("AdEventInterface-执行回调-") + (c.expected ? "True" : "False")));
    // Resolving the callback also clears the flag, so one reward cannot count for the next ad.
    EXPECT_FALSE(AdEventInterface::Instance().hasReward);
  }
}

// A close with no callback has nobody to tell and keeps the flag. Setting a callback clears it, so
// a reward left over from an earlier ad is not credited to the one now starting.
TEST(AdEventInterface, WithoutACallbackTheCloseLeavesTheRewardFlag) {
  PlatformRun run;
  Report(run, "onUserReward", "RewardVideoAD", "GetCoin");
  Report(run, "onAdClose", "RewardVideoAD", "GetCoin");
  run.Frame();
  EXPECT_TRUE(AdEventInterface::Instance().hasReward);
  AdEventInterface::Instance().SetAdCallBack([](bool) {});
  EXPECT_FALSE(AdEventInterface::Instance().hasReward);
}

TEST(AdEventInterface, SomeReportsAskForAFollowUpAd) {
  struct Case {
    const char* method;
    const char* type;
    const char* spot;
    const char* followUp;  // the showAd call, or nullptr
  };
  // A closed NativeAD_L or NativeStartAD is followed by NativeAD_M at the same spot, but only at
  // the panel spots listed with a call; Banner and TurnPanelNoEnough get none. A closed or failed
  // SceneVideoAD gives way to NativeStartAD at its own spot. A failed NativeAD_S asks for
  // BannerStartAD at Banner even when it failed at WinPanel.
  const Case cases[] = {
      {"onAdClose", "NativeAD_L", "WinPanel", "showAd(\"NativeAD_M\",\"WinPanel\",\"\")"},
      {"onAdClose", "NativeStartAD", "TurnPanelEnough", "showAd(\"NativeAD_M\",\"TurnPanelEnough\",\"\")"},
      {"onAdClose", "NativeAD_L", "FailPanel", "showAd(\"NativeAD_M\",\"FailPanel\",\"\")"},
      {"onAdClose", "NativeStartAD", "ResultPanel", "showAd(\"NativeAD_M\",\"ResultPanel\",\"\")"},
      {"onAdClose", "NativeAD_L", "Banner", nullptr},
      {"onAdClose", "NativeAD_L", "TurnPanelNoEnough", nullptr},
      {"onAdClose", "NativeAD_M", "WinPanel", nullptr},
      {"onAdClose", "SceneVideoAD", "GetCoin", "showAd(\"NativeStartAD\",\"GetCoin\",\"\")"},
      {"onAdClose", "RewardVideoAD", "GetCoin", nullptr},
      {"onAdShowFail", "NativeAD_S", "Banner", "showAd(\"BannerStartAD\",\"Banner\",\"\")"},
      {"onAdShowFail", "NativeAD_S", "WinPanel", "showAd(\"BannerStartAD\",\"Banner\",\"\")"},
      {"onAdShowFail", "SceneVideoAD", "FailPanel", "showAd(\"NativeStartAD\",\"FailPanel\",\"\")"},
      {"onAdShowFail", "NativeAD_L", "WinPanel", nullptr},
      {"onAdLoad", "SceneVideoAD", "WinPanel", nullptr},
      {"onAdShow", "NativeAD_L", "WinPanel", nullptr},
  };
  for (const auto& c : cases) {
    PlatformRun run;
    Report(run, c.method, c.type, c.spot);
    eng::LogCapture log;
    run.Frame();
    Strings want;
    // A null followUp leaves want empty, so those rows check that no ad at all is asked for.
    if (c.followUp) want.push_back(std::string("com.ad.AdCall#") + c.followUp);
    EXPECT_EQ(run.CallsWith("showAd"), want) << c.method << " " << c.type << " " << c.spot;
    EXPECT_TRUE(log.Contains(eng::LogLevel::Info, std::string("AdEventInterface-") + c.method + "-" + c.type));
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 0);
  }
}

TEST(AdEventInterface, AReportNamingNoAdTypeOrSpotEndsWithAnErrorAfterResolvingTheCallback) {
  struct Case {
    const char* method;
    const char* type;
    const char* spot;
  };
  // Names must match exactly: the rows try wrong case, a shortened spot, a trailing space and an
  // empty spot.
  const Case cases[] = {
      {"onAdClose", "nativead_l", "WinPanel"},
      {"onAdClose", "NativeAD_L", "Win"},
      {"onAdShowFail", "NativeAD_S ", "Banner"},
      {"onAdShowFail", "SceneVideoAD", ""},
  };
  for (const auto& c : cases) {
    PlatformRun run;
    int resolved = 0;
    AdEventInterface::Instance().SetAdCallBack([&](bool) { ++resolved; });
    Report(run, c.method, c.type, c.spot);
    eng::LogCapture log;
    run.Frame();
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 1) << c.method << " " << c.type << " " << c.spot;
    // The end line is missing because handling stops at the unknown name. The callback is resolved
    // before the names are read, so a player waiting for a reward still gets an answer.
    EXPECT_FALSE(log.Contains(eng::LogLevel::Info, "AdEventInterface-onAdClose-end"));
    EXPECT_TRUE(run.CallsWith("showAd").empty());
    // Only a close resolves the callback; a failed show leaves it pending.
    EXPECT_EQ(resolved, std::string(c.method) == "onAdClose" ? 1 : 0);
    // The game goes on: the next report works.
    Report(run, "onAdClose", "NativeAD_L", "WinPanel");
    run.Frame();
    EXPECT_EQ(run.CallsWith("showAd").size(), 1u);
  }
}

TEST(AdEventInterface, AReportWithTheWrongArgumentsIsAnErrorNotACrash) {
  PlatformRun run;
  run.Host().HostCallProxy("onAdClose", {java::Value(3), java::Value("WinPanel")}, AdEventInterface::kInterface);
  run.Host().HostCallProxy("onAdClose", {java::Value("NativeAD_L")}, AdEventInterface::kInterface);
  run.Host().HostCallProxy("onAdClick", {java::Value("NativeAD_L"), java::Value("WinPanel")},
                           AdEventInterface::kInterface);
  eng::LogCapture log;
  run.Frame();
  // The errors belong to the number in place of the ad type and to the missing spot. The onAdClick
  // report has well-formed arguments and accounts for the warning.
  EXPECT_EQ(log.Count(eng::LogLevel::Error), 2);
  EXPECT_EQ(log.Count(eng::LogLevel::Warning), 1);
  EXPECT_TRUE(run.CallsWith("showAd").empty());
}

TEST(AdEventInterface, AFailedRegistrationIsSwallowedAndAdsStillWork) {
  for (const char* cfg : {"com.ad.AdEvent.getInstance throws \"no such class\"", "com.ad.AdEvent.getInstance null",
                          "com.ad.AdEvent.setAdInterface throws \"refused\""}) {
    PlatformRun run;
    run.Host().Hostcfg(cfg);
    eng::LogCapture log;
    // Starting the run has already registered the proxy, so Init is called again now that the host
    // is set to fail. The single expected line shows that the failure itself logs nothing.
    AdEventInterface::Instance().Init();
    std::vector<std::string> lines;
    for (const auto& l : log.Lines()) lines.push_back(l.text);
    EXPECT_EQ(lines, Strings{"AdEventInterface-Init-setAdInterface"}) << cfg;
    // Showing goes through com.ad.AdCall, not the com.ad.AdEvent that was made to fail, so it must
    // still reach the host.
    run.Ads().ShowAd(ADType::NativeAD_M, ADSpot::WinPanel, "");
    EXPECT_EQ(run.CallsWith("showAd").size(), 1u) << cfg;
  }
}

// Host threads report while the main loop runs frames: every report takes
// effect on the main thread, and each thread's reports in the order it sent them.
TEST(AdEventInterface, ReportsFromManyHostThreadsTakeEffectOnTheMainLoopInArrivalOrder) {
  PlatformRun run;
  auto proxy = run.Host().RememberedProxy(AdEventInterface::kInterface);
  ASSERT_TRUE(proxy);
  constexpr int kThreads = 4, kReports = 200;
  const auto mainThread = std::this_thread::get_id();
  std::vector<std::string> seen;
  bool offMain = false;
  // The sink notes any line written off the main thread and collects the onAdLoad lines. The
  // made-up type such as "t2-17" comes through because onAdLoad logs the name without needing a
  // known ad type.
  int sink = eng::Log::AddSink([&](eng::LogLevel, std::string_view text) {
    if (std::this_thread::get_id() != mainThread) offMain = true;
    constexpr std::string_view prefix = "AdEventInterface-onAdLoad-";
    if (text.starts_with(prefix)) seen.emplace_back(text.substr(prefix.size()));
  });
  // Frames start at once and go on until all the threads are up, so that reports arrive while the
  // main loop is running.
  std::atomic<int> started{0};
  std::vector<std::thread> hosts;
  for (int t = 0; t < kThreads; ++t) {
    hosts.emplace_back([&, t] {
      ++started;
      for (int i = 0; i < kReports; ++i)
        proxy->Call("onAdLoad",
                    {java::Value("t" + std::to_string(t) + "-" + std::to_string(i)), java::Value("Banner")});
    });
  }
  // Frames run while the hosts report; none may wait on them.
  while (started < kThreads) run.Frame(1.0f / 60);
  for (int i = 0; i < 20; ++i) run.Frame(1.0f / 60);
  for (auto& h : hosts) h.join();
  // Reports sent after the last of the 20 frames are still waiting when the threads have ended;
  // this frame takes them in.
  run.Frame(1.0f / 60);
  // The sink holds references to locals of this test, so it has to go before they do.
  eng::Log::RemoveSink(sink);

  EXPECT_FALSE(offMain);
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kReports));
  // Threads may interleave in any way, so the order is checked for each thread on its own: next[t]
  // is the report number expected from thread t.
  std::vector<int> next(kThreads, 0);
  for (const auto& s : seen) {
    // For "t2-17" the dash is at 2, so the thread is "2" and the report 17; stoi stops at the
    // first character that is not a digit.
    int t = std::stoi(s.substr(1, s.find('-') - 1));
    int i = std::stoi(s.substr(s.find('-') + 1));
    EXPECT_EQ(i, next[t]) << "thread " << t << " reports out of order";
    next[t] = i + 1;
  }
}

}  // namespace
