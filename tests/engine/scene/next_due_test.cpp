// When the next frame is needed: what makes it due at once, at a time, or
// never, and that a frame run at the reported time is the one that acts.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "test_components.h"

namespace {

using eng::Due;

class NextDueTest : public enginetest::EmptySceneTest {
 protected:
  // Frames of `dt` until nothing is due at once (at most `limit`); how many ran.
  int Settle(float dt = 0.1f, int limit = 10) {
    int frames = 0;
    while (frames < limit && engine.NextDue().IsNow()) {
      engine.RunFrame(dt);
      ++frames;
    }
    return frames;
  }
};

// Ticks and says nothing about when.
class Ticker : public eng::Component {
 public:
  int ticks = 0;
  void OnFrame(float) override { ++ticks; }
};

// Ticks, and acts only when its countdown runs out.
class Countdown : public eng::Component {
 public:
  float left = 3;
  int fired = 0;
  void OnFrame(float dt) override {
    if (left <= 0) return;
    left -= dt;
    if (left <= 0) ++fired;
  }
  Due NextDue(double now) const override { return left > 0 ? Due::At(now + left) : Due::Never(); }
};

// Only hooks that are not ticks.
class Quiet : public eng::Component {
 public:
  void OnCreate() override {}
};

eng::Routine WaitSeconds(double seconds, int& resumed) {
  co_await eng::Wait(seconds);
  ++resumed;
}

eng::Routine WaitFrame(int& resumed) {
  co_await eng::NextFrame();
  ++resumed;
}

struct Case {
  const char* name;
  std::function<void(eng::Engine&, eng::SceneObject&)> build;    // before the frames that settle it
  std::function<void(eng::Engine&, eng::SceneObject&)> arrange;  // once settled, between frames
  enum Kind { Now, At, Never } kind;
  double in = 0;  // At: seconds after the game time it was asked at
};

TEST(NextDue, ReportsNowATimeOrNeverByWhatWaits) {
  enginetest::RegisterTestComponents();
  eng::Registry::Register<Ticker>("Ticker");
  eng::Registry::Register<Countdown>("Countdown");
  eng::Registry::Register<Quiet>("Quiet");
  static int resumed = 0;
  const std::function<void(eng::Engine&, eng::SceneObject&)> none;
  const Case cases[] = {
      {"nothing waits", none, none, Case::Never},
      {"a second component without ticks", [](auto&, auto& o) { o.template AddComponent<Quiet>(); }, none, Case::Never},
      {"a tween plays", none, [](auto&, auto&) { eng::tween::Value(0, 10, 1.0f, [](int) {}); }, Case::Now},
      {"a routine waits 2 s", none,
       [](auto&, auto& o) { eng::StartRoutine(*o.template GetComponent<Quiet>(), WaitSeconds(2, resumed)); }, Case::At,
       2},
      {"a routine waits for the next frame", none,
       [](auto&, auto& o) { eng::StartRoutine(*o.template GetComponent<Quiet>(), WaitFrame(resumed)); }, Case::Now},
      {"a routine of an object made inactive", none,
       [](auto&, auto& o) {
         eng::StartRoutine(*o.template GetComponent<Quiet>(), WaitSeconds(2, resumed));
         o.SetActive(false);
       },
       Case::Never},
      {"a component ticks without a report", [](auto&, auto& o) { o.template AddComponent<Ticker>(); }, none,
       Case::Now},
      {"a ticking component of an inactive object", [](auto&, auto& o) { o.template AddComponent<Ticker>(); },
       [](auto& e, auto& o) {
         o.SetActive(false);
         e.RunFrame(0.1f);  // the frame after the last one it ticked in
       },
       Case::Never},
      {"a switched-off ticking component", [](auto&, auto& o) { o.template AddComponent<Ticker>(); },
       [](auto& e, auto& o) {
         o.template GetComponent<Ticker>()->SetEnabled(false);
         e.RunFrame(0.1f);
       },
       Case::Never},
      {"a component's own time", [](auto&, auto& o) { o.template AddComponent<Countdown>(); }, none, Case::At,
       3 - 0.1 * 2},
      {"the earliest of a routine and a component", [](auto&, auto& o) { o.template AddComponent<Countdown>(); },
       [](auto&, auto& o) { eng::StartRoutine(*o.template GetComponent<Quiet>(), WaitSeconds(0.5, resumed)); },
       Case::At, 0.5},
      {"a host message is queued", none, [](auto& e, auto&) { e.PostHostMessage("Holder", "Nothing", ""); }, Case::Now},
      {"input is queued", none,
       [](auto& e, auto&) {
         e.GetInput().Queue({eng::InputEvent::Kind::PointerDown, eng::Key::Other, {}, 0});
       },
       Case::Now},
      {"a scene load is pending", none, [](auto& e, auto&) { e.GetWorld().RequestLoadScene(0); }, Case::Now},
      {"a first-activation hook is pending", none,
       [](auto&, auto&) { eng::CreateObject("Late").AddComponent<Quiet>(); }, Case::Now},
      {"a due source's time", none, [](auto& e, auto&) { e.AddDueSource([](double now) { return Due::At(now + 5); }); },
       Case::At, 5},
      {"a due source that is due", none, [](auto& e, auto&) { e.AddDueSource([](double) { return Due::Now(); }); },
       Case::Now},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Engine engine;
    enginetest::UseTestScenes(engine.GetWorld(), {"empty"});
    engine.Start(0);
    auto& holder = eng::CreateObject("Holder");
    holder.AddComponent<Quiet>();  // routines run on it
    if (c.build) c.build(engine, holder);
    (void)engine.NextDue();  // from here on frames note whether they had work
    engine.RunFrame(0.1f);   // first-activation hooks
    engine.RunFrame(0.1f);   // the frame after a frame with work
    if (!c.build) {
      ASSERT_TRUE(engine.NextDue().IsNever()) << "settled before the case";
    }
    if (c.arrange) c.arrange(engine, holder);
    Due due = engine.NextDue();
    switch (c.kind) {
      case Case::Now:
        EXPECT_TRUE(due.IsNow()) << due.Time();
        break;
      case Case::At:
        EXPECT_NEAR(due.Time(), engine.Now() + c.in, 1e-6);
        break;
      case Case::Never:
        EXPECT_TRUE(due.IsNever()) << due.Time();
        break;
    }
  }
}

TEST_F(NextDueTest, AFrameWithWorkIsFollowedByOneMore) {
  ASSERT_EQ(Settle(), 0);
  eng::tween::Value(0, 10, 0.25f, [](int) {});
  int frames = Settle(0.1f);
  // Made between frames, it advances in the next three (0.1, 0.2, 0.3: done in
  // the third), and one frame follows the one it ended in.
  EXPECT_EQ(frames, 4);
  EXPECT_TRUE(engine.NextDue().IsNever());
}

TEST_F(NextDueTest, AFrameRunAtTheReportedTimeIsTheOneThatActs) {
  eng::Registry::Register<Countdown>("Countdown");
  auto& countdown = eng::CreateObject("Timed").AddComponent<Countdown>();
  countdown.left = 2.5f;
  int resumed = 0;
  eng::StartRoutine(countdown, WaitSeconds(4, resumed));
  Settle();
  for (int fired : {1, 1}) {
    Due due = engine.NextDue();
    ASSERT_FALSE(due.IsNow());
    ASSERT_FALSE(due.IsNever());
    // A frame just short of the time does nothing visible...
    double short_ = due.Time() - engine.Now() - 0.01;
    engine.RunFrame(static_cast<float>(short_));
    EXPECT_EQ(countdown.fired + resumed, fired - 1);
    EXPECT_FALSE(engine.NextDue().IsNow());
    // ...and the frame that reaches it acts.
    engine.RunFrame(static_cast<float>(due.Time() - engine.Now()) + 1e-6f);
    EXPECT_EQ(countdown.fired + resumed, fired);
    EXPECT_TRUE(engine.NextDue().IsNow()) << "the frame after";
    engine.RunFrame(0.016f);
    countdown.fired = resumed = 0;
  }
  EXPECT_TRUE(engine.NextDue().IsNever());
}

TEST_F(NextDueTest, InputIsDueUntilItsEdgesHavePassed) {
  auto& input = engine.GetInput();
  using Kind = eng::InputEvent::Kind;
  for (Kind kind : {Kind::PointerDown, Kind::PointerUp, Kind::Wheel, Kind::TouchBegan, Kind::KeyDown}) {
    SCOPED_TRACE(static_cast<int>(kind));
    eng::InputEvent e{kind};
    e.wheel = 1;
    input.Queue(e);
    EXPECT_TRUE(engine.NextDue().IsNow());
    engine.RunFrame(0.016f);  // the edge is read in this frame
    EXPECT_TRUE(engine.NextDue().IsNow());
    Settle(0.016f);
    // A button held or a finger resting changes nothing until it moves.
    EXPECT_TRUE(engine.NextDue().IsNever());
  }
  input.Queue({Kind::TouchEnded, eng::Key::Other, {}, 0});
  EXPECT_TRUE(engine.NextDue().IsNow());
  Settle(0.016f);
  EXPECT_TRUE(input.Settled());
}

TEST_F(NextDueTest, APostFromAnotherThreadWakesTheLoop) {
  std::atomic<int> wakes{0};
  engine.MainLoop().SetWaker([&] { ++wakes; });
  std::thread host([&] { engine.PostHostMessage("Nobody", "Ping", ""); });
  host.join();
  EXPECT_EQ(wakes.load(), 1);
  EXPECT_TRUE(engine.NextDue().IsNow());
  engine.MainLoop().SetWaker({});
}

}  // namespace
