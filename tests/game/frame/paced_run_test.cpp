// The game under the window's paced loop on a fake clock: on a still level
// select it sleeps between its timers, and what those timers do (the play-time
// seconds, the large native ad's loop) comes in the frame it came in when
// every paced frame ran.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/scene/frame_pacer.h"
#include "tests/support/game_run.h"

namespace {

// Time moves only while the loop waits; nothing ever comes to wake it early.
class FakeClock : public eng::FramePacer::Clock {
 public:
  double Seconds() override { return now; }
  bool Wait(double until) override {
    if (std::isinf(until)) {
      ++forever;
      return false;
    }
    now = std::max(now, until);
    return false;
  }
  double now = 0;
  int forever = 0;
};

struct Timeline {
  std::vector<double> seconds;  // game times at which the play-time count went up
  std::vector<double> loops;    // game times of the large native ad's loop
  int frames = 0;
};

// A returning player on the level select for `seconds` of game time, run by
// every paced frame, or by the paced loop; what came after `seconds` is left out.
Timeline Watch(bool paced, double seconds) {
  GameRun run(3);
  Timeline out;
  eng::Engine& engine = run.App().Engine();
  double end = engine.Now() + seconds;
  int observer = run.App().Control().AddObserver([&](std::string_view line) {
    if (line.find("showAd(\"NativeAD_L\",\"LoopNativeL\"") != std::string_view::npos && engine.Now() <= end)
      out.loops.push_back(engine.Now());
  });
  int counted = run.Record()._TotalTime;
  auto frame = [&](float dt) {
    run.App().RunFrame(dt);
    ++out.frames;
    if (run.Record()._TotalTime != counted && engine.Now() <= end) out.seconds.push_back(engine.Now());
    counted = run.Record()._TotalTime;
  };
  if (paced) {
    FakeClock clock;
    eng::FramePacer pacer(engine, clock, frame);
    pacer.Restart();
    while (engine.Now() < end && clock.forever == 0) pacer.RunNextFrame();
    EXPECT_EQ(clock.forever, 0) << "the play-time count is always due";
  } else {
    while (engine.Now() < end) frame(static_cast<float>(eng::FramePacer::kFrameSeconds));
  }
  run.App().Control().RemoveObserver(observer);
  return out;
}

TEST(PacedRun, AStillLevelSelectSleepsBetweenItsTimersAndKeepsTheirTimes) {
  constexpr double kSeconds = 100;
  Timeline every = Watch(false, kSeconds);
  Timeline paced = Watch(true, kSeconds);
  // A frame at each counted second and the frame after it.
  EXPECT_LE(paced.frames, 2 * static_cast<int>(kSeconds) + 10);
  EXPECT_GT(every.frames, 50 * static_cast<int>(kSeconds));
  ASSERT_GT(every.seconds.size(), kSeconds - 2);
  ASSERT_FALSE(every.loops.empty());
  for (auto [name, a, b] : {std::tuple{"play-time seconds", &every.seconds, &paced.seconds},
                            std::tuple{"native ad loops", &every.loops, &paced.loops}}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(a->size(), b->size());
    for (std::size_t i = 0; i < a->size(); ++i) EXPECT_NEAR((*a)[i], (*b)[i], 1e-3) << i;
  }
}

}  // namespace
