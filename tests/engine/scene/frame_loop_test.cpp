// The frame loop: stage order, host messages from other threads, and
// exceptions at hook boundaries.
#include "engine/scene/frame_loop.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/base/log.h"
#include "test_components.h"

namespace {

using FrameLoopTest = enginetest::EmptySceneTest;

// Records the two per-frame hooks of a component. out has to be set before the first frame,
// because the hooks use it unchecked.
class StageSpy : public eng::Component {
 public:
  std::vector<std::string>* out = nullptr;
  void OnFrame(float) override { out->push_back("frame"); }
  void OnLateFrame(float) override { out->push_back("late"); }
};

// Waits before it writes, so starting the routine records nothing and each resume adds one entry.
// It holds the vector by reference, so the vector must last as long as frames are run.
eng::Routine Tick(std::vector<std::string>& out) {
  for (;;) {
    co_await eng::NextFrame();
    out.push_back("routine");
  }
}

TEST_F(FrameLoopTest, StagesRunInTheDocumentedOrder) {
  eng::Registry::Register<StageSpy>("StageSpy");
  std::vector<std::string> order;
  auto& obj = eng::CreateObject("Spy");
  auto& spy = obj.AddComponent<StageSpy>();
  spy.out = &order;
  obj.AddComponent<enginetest::Recorder>();
  eng::StartRoutine(spy, Tick(order));
  using S = eng::Stage;
  // The hooks are added in another order than they run: Render comes before SceneLoad here but
  // after it in the expected list. The stage decides, not the order of adding.
  for (auto [stage, name] : std::vector<std::pair<S, const char*>>{{S::HostMessages, "host"},
                                                                   {S::Input, "input"},
                                                                   {S::PendingHooks, "pending"},
                                                                   {S::Render, "render"},
                                                                   {S::SceneLoad, "sceneload"}}) {
    // name is copied into the hook because the loop's own variable is gone by the time the frame
    // runs.
    engine.AddStageHook(stage, [&order, name = name](float) { order.push_back(name); });
  }
  engine.PostHostMessage("Spy", "Nothing", "");
  // With a length of zero the tween finishes within this one frame and reports once, which gives
  // the single "tween" entry.
  eng::tween::Value(0, 1, 0.0f, [&](int) { order.push_back("tween"); });
  engine.RunFrame(0.1f);
  EXPECT_EQ(order, (std::vector<std::string>{"host", "input", "pending", "frame", "routine", "tween", "late",
                                             "sceneload", "render"}));
}

// Keeps its own copy of each text, as the handler is given only a view.
class Receiver : public eng::Component {
 public:
  std::vector<std::string> got;
  void OnCreate() override {
    OnMessage("Say", [this](std::string_view text) { got.emplace_back(text); });
  }
};

TEST_F(FrameLoopTest, HostMessagesFromFourThreadsArriveInOrderOnTheMainLoop) {
  eng::Registry::Register<Receiver>("Receiver");
  auto& receiver = eng::CreateObject("ADInterface").AddComponent<Receiver>();
  std::vector<std::thread> threads;
  constexpr int kPerThread = 200;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t] {
      // The number carries the thread and the position: message 37 of thread 2 is 2037, and 2037 /
      // 1000 and 2037 % 1000 give both back. This holds while kPerThread stays at 1000 or less.
      for (int i = 0; i < kPerThread; ++i) engine.PostHostMessage("ADInterface", "Say", std::to_string(t * 1000 + i));
    });
  }
  // All 800 messages are posted before the frame starts, so a single frame can be expected to
  // deliver them all.
  for (auto& th : threads) th.join();
  EXPECT_TRUE(receiver.got.empty()) << "delivered before the next frame";
  engine.RunFrame(0.1f);
  ASSERT_EQ(receiver.got.size(), 4u * kPerThread);
  // Each thread's messages keep their order; all arrive in the one frame.
  std::vector<int> last(4, -1);
  // last starts at -1, so each thread's first message must be 0 and every later one exactly one
  // higher. A lost, repeated or swapped message fails, while the threads may interleave freely.
  for (const auto& s : receiver.got) {
    int v = std::stoi(s);
    int t = v / 1000, i = v % 1000;
    EXPECT_EQ(i, last[static_cast<std::size_t>(t)] + 1);
    last[static_cast<std::size_t>(t)] = i;
  }
}

TEST_F(FrameLoopTest, MessageToAMissingObjectOrHandlerIsAWarning) {
  eng::Registry::Register<Receiver>("Receiver");
  eng::CreateObject("PlatformSetting").AddComponent<Receiver>();
  eng::LogCapture log;
  // Two ways to miss: no object has the name, or the object is there but its Receiver handles only
  // Say.
  engine.PostHostMessage("Nobody", "Say", "x");
  engine.PostHostMessage("PlatformSetting", "Unknown", "x");
  engine.RunFrame(0.1f);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "no active object named Nobody"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "Unknown has no receiver on PlatformSetting"));
}

// Counts before it throws, so only the tick that brings frames to 1 fails. Setting frames ahead,
// as for the bystander, skips the throw.
class Faulty : public eng::Component {
 public:
  int frames = 0;
  void OnFrame(float) override {
    ++frames;
    if (frames == 1) throw std::runtime_error("tick exploded");
  }
};

TEST_F(FrameLoopTest, ExceptionInAFrameTickIsLoggedAndTheNextFrameStillRuns) {
  eng::Registry::Register<Faulty>("Faulty");
  auto& obj = eng::CreateObject("Faulty");
  auto& faulty = obj.AddComponent<Faulty>();
  auto& other = eng::CreateObject("Bystander").AddComponent<Faulty>();
  other.frames = 10;  // never throws
  eng::LogCapture log;
  engine.RunFrame(0.1f);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "tick exploded"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Faulty.OnFrame on Faulty"));
  EXPECT_EQ(other.frames, 11) << "the next component's tick still ran";
  engine.RunFrame(0.1f);
  EXPECT_EQ(faulty.frames, 2);
  // Still one error after two frames: the faulty component was ticked again, and that tick passed.
  EXPECT_EQ(log.Count(eng::LogLevel::Error), 1);
}

TEST_F(FrameLoopTest, TimeAdvancesAtTheStartOfEachFrame) {
  double seen = -1;
  // HostMessages is the first stage of the frame, so a hook there shows that the clock has already
  // moved when the stages begin: 0.25, then 0.25 + 0.5 = 0.75.
  engine.AddStageHook(eng::Stage::HostMessages, [&](float) { seen = eng::Time::Now(); });
  engine.RunFrame(0.25f);
  EXPECT_DOUBLE_EQ(seen, 0.25);
  engine.RunFrame(0.5f);
  EXPECT_DOUBLE_EQ(seen, 0.75);
  EXPECT_FLOAT_EQ(eng::Time::Delta(), 0.5f);
  EXPECT_EQ(engine.FrameCount(), 2u);
}

}  // namespace
