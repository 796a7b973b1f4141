// The paced loop on a fake clock: it sleeps while nothing is due, wakes at
// the due time with game time there, answers an event at once and counts a
// stall as a paced frame did.
#include "engine/scene/frame_pacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "test_components.h"

namespace {

// Time moves only when the loop waits: to the wait's end, or to the next
// scheduled event, which it then hands over. `late` is added to every wait
// that runs to its end (a process stopped meanwhile).
class FakeClock : public eng::FramePacer::Clock {
 public:
  struct Event {
    double at;
    std::function<void()> deliver;
  };
  double Seconds() override { return now; }
  bool Wait(double until) override {
    if (!events.empty() && events.front().at < until) {
      now = std::max(now, events.front().at);
      auto deliver = events.front().deliver;
      events.erase(events.begin());
      deliver();
      return true;
    }
    if (std::isinf(until)) {
      foreverWaits++;
      return false;
    }
    now = std::max(now, until) + late;
    return false;
  }
  double now = 1000;  // not game time's origin
  double late = 0;
  int foreverWaits = 0;
  std::vector<Event> events;
};

eng::Routine WaitThen(double seconds, std::vector<double>& resumedAt) {
  for (;;) {
    co_await eng::Wait(seconds);
    resumedAt.push_back(eng::Time::Now());
  }
}

class Holder : public eng::Component {};

class FramePacerTest : public enginetest::EmptySceneTest {
 protected:
  void SetUp() override {
    EmptySceneTest::SetUp();
    eng::Registry::Register<Holder>("Holder");
    holder = &eng::CreateObject("Holder").AddComponent<Holder>();
    pacer.RunFirstFrame();
  }
  // Frames until the clock has passed `seconds` more (or the loop would sleep for good).
  void RunFor(double seconds) {
    double until = clock.now + seconds;
    while (clock.now < until && clock.foreverWaits == 0) pacer.RunNextFrame();
  }
  FakeClock clock;
  std::vector<float> frames;  // their lengths
  eng::FramePacer pacer{engine, clock, [this](float dt) {
                          frames.push_back(dt);
                          engine.RunFrame(dt);
                        }};
  Holder* holder = nullptr;
};

TEST_F(FramePacerTest, SleepsUntilTheDueTimeAndWakesThere) {
  std::vector<double> resumedAt;
  eng::StartRoutine(*holder, WaitThen(2.5, resumedAt));
  double start = engine.Now();
  RunFor(9);
  pacer.RunNextFrame();  // the one after the last wake
  ASSERT_EQ(resumedAt.size(), 4u);
  // At the first paced frame at or after each wait's end.
  double due = start;
  for (std::size_t i = 0; i < resumedAt.size(); ++i) {
    due += 2.5;
    EXPECT_GE(resumedAt[i], due - 1e-6) << "wake " << i;
    EXPECT_LT(resumedAt[i], due + eng::FramePacer::kFrameSeconds) << "wake " << i;
    due = resumedAt[i];
  }
  // The first frame and the one after it, then a wake and the frame after it
  // each time: nothing in between.
  EXPECT_EQ(frames.size(), 2 + 2 * resumedAt.size());
  EXPECT_EQ(pacer.Sleeps(), resumedAt.size());
  // Game time kept up with the clock.
  EXPECT_NEAR(engine.Now() - start, clock.now - 1000, 1e-3);
}

TEST_F(FramePacerTest, WithNothingDueItSleepsUntilAnEventAndAnswersItAtOnce) {
  RunFor(1);
  ASSERT_EQ(clock.foreverWaits, 1) << "nothing is due: the loop waits for an event alone";
  clock.foreverWaits = 0;
  double gameBefore = engine.Now();
  // A press an hour on: its frame comes at once and covers the hour, as frames of 1/60 s would have.
  clock.events.push_back({clock.now + 3600, [this] {
                            engine.GetInput().Queue({eng::InputEvent::Kind::PointerDown, eng::Key::Other, {}, 0});
                          }});
  std::size_t before = frames.size();
  pacer.RunNextFrame();
  EXPECT_EQ(frames.size(), before + 1);
  EXPECT_TRUE(engine.GetInput().MouseButtonDown(0));
  EXPECT_NEAR(engine.Now() - gameBefore, 3600, 1e-3);
}

TEST_F(FramePacerTest, AnEventDuringASleepIsAnsweredAtOnceAndTheDueTimeStillHolds) {
  std::vector<double> resumedAt;
  eng::StartRoutine(*holder, WaitThen(2, resumedAt));
  double start = engine.Now();
  clock.events.push_back({clock.now + 0.7, [this] {
                            engine.GetInput().Queue({eng::InputEvent::Kind::PointerDown, eng::Key::Other, {}, 0});
                          }});
  bool seen = false;
  double seenAt = 0;
  while (!seen) {
    pacer.RunNextFrame();
    if (engine.GetInput().MouseButtonDown(0)) {
      seen = true;
      seenAt = engine.Now();
    }
  }
  EXPECT_NEAR(seenAt - start, 0.7, 0.02) << "within a paced frame of the press";
  RunFor(1);
  ASSERT_EQ(resumedAt.size(), 1u);
  EXPECT_GE(resumedAt[0], start + 2 - 1e-6);
  EXPECT_LT(resumedAt[0], start + 2 + eng::FramePacer::kFrameSeconds);
}

TEST_F(FramePacerTest, AStallCountsAsAPacedFrameDid) {
  struct Case {
    const char* name;
    bool moving;  // a tween plays: paced frames; else a routine waits 3 s
  };
  for (const Case& c : {Case{"paced frames", true}, Case{"a sleep", false}}) {
    SCOPED_TRACE(c.name);
    std::vector<double> resumedAt;
    eng::RoutineHandle routine;
    if (c.moving)
      eng::tween::Value(0, 1, 100, [](int) {});
    else
      routine = eng::StartRoutine(*holder, WaitThen(3, resumedAt));
    if (c.moving) {
      for (int i = 0; i < 3; ++i) pacer.RunNextFrame();
    } else {
      while (engine.NextDue().IsNow()) pacer.RunNextFrame();
    }
    ASSERT_TRUE(resumedAt.empty());
    eng::Due due = engine.NextDue();
    double before = engine.Now();
    clock.late = 7;  // the process is stopped for 7 s during the next wait
    std::size_t count = frames.size();
    pacer.RunNextFrame();
    clock.late = 0;
    ASSERT_EQ(frames.size(), count + 1);
    double covered = engine.Now() - before;
    if (c.moving) {
      EXPECT_FLOAT_EQ(static_cast<float>(covered), eng::FramePacer::kMaxFrameSeconds);
    } else {
      // The sleep it chose, and no more than a paced frame's most beyond it.
      EXPECT_EQ(resumedAt.size(), 1u);
      double chosen =
          std::ceil((due.Time() - before) / eng::FramePacer::kFrameSeconds - 1e-9) * eng::FramePacer::kFrameSeconds;
      EXPECT_NEAR(covered, chosen + eng::FramePacer::kMaxFrameSeconds, 1e-5);
    }
    engine.Tweens().KillAll();
    routine.Stop();
  }
}

}  // namespace
