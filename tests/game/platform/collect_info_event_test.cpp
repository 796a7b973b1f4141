// The analytics front on the recording host.
#include <gtest/gtest.h>

#include "platform/SendEventService.h"
#include "platform_run.h"

namespace {

using Strings = std::vector<std::string>;
using EventType = CollectInfoEvent::EventType;

TEST(CollectInfoEvent, ALevelStartGoesOutOnBothPaths) {
  PlatformRun run;
  auto& data = PlayerData::Instance();
  // The level and the play time make up the number at the end of the gameEvent name: level 5 and
  // 754 seconds, which is 12 whole minutes (754 / 60, remainder dropped), give 5.12.0. IsA picks
  // the leading A or B.
  data.SetCurLevel(5);
  data.SetIsA(true);
  data.SetTotalTime(754);
  EventHelperData d;
  d.val1 = "5";
  SendEventService::Instance().TriggerEvent(EventType::LevelStart, d);
  EXPECT_EQ(run.Calls(), (Strings{"com.vostrel.UMEvent::getInstance()",
                                  "com.vostrel.UMEvent#SendEvent(\"LevelStart\",\"LevelID-5\")",
                                  "com.vostrel.UMEvent#gameEvent(\"A_LevelStart_5.12.0\",\"LevelID.5\")"}));
}

TEST(CollectInfoEvent, AMilestoneGoesOutOnTheGameEventPathOnlyAndOnce) {
  PlatformRun run;
  auto& data = PlayerData::Instance();
  data.SetCurLevel(2);
  data.SetIsA(false);
  data.SetTotalTime(30);
  SendEventService::Instance().TriggerEvent(EventType::Time, {});
  // The second trigger, with the same 30 seconds, must add nothing.
  SendEventService::Instance().TriggerEvent(EventType::Time, {});
  // The fragment "Event(" matches SendEvent as well as gameEvent, so a list of one entry also
  // proves that the other path stayed silent.
  EXPECT_EQ(run.CallsWith("Event("), Strings{"com.vostrel.UMEvent#gameEvent(\"B_Time30s_2.0.0\",\"\")"});
}

TEST(CollectInfoEvent, AFailingOrMissingHostDropsTheEvent) {
  struct Case {
    const char* hostcfg;
    // A throwing SendEvent costs one warning, a throwing getInstance one for each of the two
    // paths, and a null instance is dropped without a word.
    int warnings;  // logged per event
  };
  const Case cases[] = {
      {"com.vostrel.UMEvent.SendEvent throws \"umeng down\"", 1},
      {"com.vostrel.UMEvent.getInstance null", 0},
      {"com.vostrel.UMEvent.getInstance throws \"no class\"", 2},
  };
  for (const auto& c : cases) {
    PlatformRun run;
    // Makes the event ask for the UMEvent instance again; with a kept handle the getInstance rules
    // below would never be met.
    CollectInfoEvent::ForgetHandles();
    run.Host().Hostcfg(c.hostcfg);
    eng::LogCapture log;
    SendEventService::Instance().TriggerEvent(EventType::LevelFail, {"3", "", "", ""});
    EXPECT_EQ(log.Count(eng::LogLevel::Warning), c.warnings) << c.hostcfg;
    EXPECT_EQ(log.Count(eng::LogLevel::Info), 0) << c.hostcfg;
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 0) << c.hostcfg;
  }
}

}  // namespace
