// Every analytics call, closeAd and IsADEnable, failed once by the Java test host through
// JNI: the call reaches the host, its failure is caught where the game says
// (logged or quiet), nothing escapes to the caller, and the next call goes
// through again. The game's own flows reach only some of them (the JNI
// scenarios fail those); the rest are offered to the host's analytics alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "data/PlayerData.h"
#include "engine/base/log.h"
#include "engine/java/jni/jni_backend.h"
#include "platform/ADInterface.h"
#include "platform/CollectInfoEvent.h"
#include "tests/engine/java/jni/jvm_fixture.h"
#include "wiring/game_app.h"

namespace {

struct FailCase {
  const char* name;
  const char* method;         // TARGET.METHOD, as hostcfg takes it
  const char* call;           // the line the Java host records
  std::function<void()> run;  // the game's call
  const char* logged;         // what the game logs of the failure, as a warning; null: it is quiet
};

class JniHostFailures : public ::testing::TestWithParam<FailCase> {
 protected:
  static void SetUpTestSuite() {
    jnitest::Vm();
    eng::Log::SetConsoleEnabled(false);
    dir_ = std::filesystem::temp_directory_path() / ("liechat-jni-failures-" + std::to_string(::getpid()));
    AppOptions options;
    options.overlays = {LIECHAT_TEST_CONTENT};
    options.dataDir = dir_.string();
    options.seed = 1;
    app_ = std::make_unique<GameApp>(options);
    PlayerData::Instance().playerData = PlayerDataParam{};
  }
  static void TearDownTestSuite() {
    app_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    eng::Log::SetConsoleEnabled(true);
  }
  static inline std::unique_ptr<GameApp> app_;
  static inline std::filesystem::path dir_;
};

TEST_P(JniHostFailures, IsCaughtAndTheNextCallGoesThrough) {
  const FailCase& c = GetParam();
  java::JniBackend backend(jnitest::Vm(), jnitest::kActivity, "activity");
  java::ScopedBackend scoped(backend);
  jnitest::TestHost host(backend);
  CollectInfoEvent::ForgetHandles();
  ADInterface::ForgetHandles();

  host.Hostcfg(std::string(c.method) + " throws \"" + c.name + " refused\"");
  {
    eng::LogCapture log;
    ASSERT_NO_THROW(c.run());
    EXPECT_NE(host.TakeCalls().find(c.call), std::string::npos) << "the host saw the call";
    if (c.logged)
      EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, c.logged)) << c.logged;
    else
      for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("refused"), std::string::npos) << line.text;
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 0);
  }
  host.Hostcfg(std::string(c.method) + " default");
  {
    eng::LogCapture log;
    c.run();
    EXPECT_NE(host.TakeCalls().find(c.call), std::string::npos);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("refused"), std::string::npos) << line.text;
  }
  CollectInfoEvent::ForgetHandles();
  ADInterface::ForgetHandles();
}

INSTANTIATE_TEST_SUITE_P(
    EveryCall, JniHostFailures,
    ::testing::Values(
        FailCase{"SendEvent", "com.vostrel.UMEvent.SendEvent", "com.vostrel.UMEvent#SendEvent(\"LevelStart\"",
                 [] { CollectInfoEvent::SendEvent("LevelStart", {}); }, "SendEvent refused"},
        FailCase{"gameEvent", "com.vostrel.UMEvent.gameEvent", "com.vostrel.UMEvent#gameEvent(",
                 [] { CollectInfoEvent::GameEvent("A_Level", {}); }, "gameEvent refused"},
        FailCase{"StartLevel", "com.vostrel.UMEvent.StartLevel", "com.vostrel.UMEvent#StartLevel(\"3\")",
                 [] { CollectInfoEvent::StartLevel(3); }, "Send Start Level Info Fail"},
        FailCase{"FailLevel", "com.vostrel.UMEvent.FailLevel", "com.vostrel.UMEvent#FailLevel(\"4\")",
                 [] { CollectInfoEvent::FailLevel(4); }, nullptr},
        FailCase{"FinishLevel", "com.vostrel.UMEvent.FinishLevel", "com.vostrel.UMEvent#FinishLevel(\"5\")",
                 [] { CollectInfoEvent::FinishLevel(5); }, nullptr},
        FailCase{"PayEvent", "com.vostrel.UMEvent.PayEvent", "com.vostrel.UMEvent#PayEvent(1.5,20.0,2)",
                 [] { CollectInfoEvent::PayEvent(1.5f, 20.0f, 2); }, nullptr},
        FailCase{"PayEventOfAnItem", "com.vostrel.UMEvent.PayEvent",
                 "com.vostrel.UMEvent#PayEvent(6.0,\"hearts\",3,2.0,1)",
                 [] { CollectInfoEvent::PayEvent(6.0f, "hearts", 3, 2.0f, 1); }, nullptr},
        FailCase{"pageStart", "com.vostrel.UMEvent.pageStart", "com.vostrel.UMEvent#pageStart(\"LevelPanel\")",
                 [] { CollectInfoEvent::PageStart("LevelPanel"); }, nullptr},
        FailCase{"pageEnd", "com.vostrel.UMEvent.pageEnd", "com.vostrel.UMEvent#pageEnd(\"LevelPanel\")",
                 [] { CollectInfoEvent::PageEnd("LevelPanel"); }, nullptr},
        FailCase{"closeAd", "com.ad.AdCall.closeAd", "com.ad.AdCall#closeAd(\"NativeAD_M_End\",\"WinPanel\",\"\")",
                 [] { ADInterface::Instance().CloseAd(ADType::NativeAD_M_End, ADSpot::WinPanel, ""); },
                 "closeAd refused"},
        FailCase{"IsADEnable", "activity.IsADEnable", "activity#IsADEnable(\"WinPanel\")",
                 [] { ADInterface::Instance().IsADEnable(ADSpot::WinPanel); }, "IsADEnable refused"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
