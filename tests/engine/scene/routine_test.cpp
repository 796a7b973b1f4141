// Waiting routines: timing in game time and stopping with their object.
#include "engine/scene/routine.h"

#include <gtest/gtest.h>

#include "test_components.h"

namespace {

class RoutineTest : public enginetest::EmptySceneTest {
 protected:
  // Routines get this vector by reference and append to it at each resume, so it has to exist for
  // as long as frames are run.
  std::vector<std::string> steps;
};

// The coroutine keeps only a reference to `out`. Each wait counts from the resume before it, so in
// full it takes 0.3 + 2.0 = 2.3 s of game time.
eng::Routine Steps(std::vector<std::string>& out) {
  out.push_back("start " + std::to_string(eng::Time::Now()));
  co_await eng::Wait(0.3);
  out.push_back("after 0.3 at " + std::to_string(eng::Time::Now()));
  co_await eng::Wait(2.0);
  out.push_back("after 2.0 at " + std::to_string(eng::Time::Now()));
}

// Throws after a wait, so the exception arises while a frame resumes the routine and not inside
// StartRoutine.
eng::Routine Throws(std::vector<std::string>& out) {
  out.push_back("step 1");
  co_await eng::Wait(0.1);
  throw std::runtime_error("routine broke");
}

}  // namespace

TEST_F(RoutineTest, FirstStepRunsAtOnceAndWaitsCountGameTime) {
  auto& obj = eng::CreateObject("Owner");
  auto& owner = obj.AddComponent<enginetest::Recorder>();
  eng::StartRoutine(owner, Steps(steps));
  ASSERT_EQ(steps.size(), 1u);
  // 17/60 s is about 0.283 s, just short of the wait.
  for (int i = 0; i < 17; ++i) engine.RunFrame(1.0f / 60);
  EXPECT_EQ(steps.size(), 1u) << "resumed before 0.3 s";
  engine.RunFrame(1.0f / 60);  // 18 frames = 0.3 s
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1], "after 0.3 at " + std::to_string(engine.Now()));
  // The second wait starts at the first resume: 119 frames come to about 1.983 s, and the 120th
  // completes the 2 s.
  for (int i = 0; i < 119; ++i) engine.RunFrame(1.0f / 60);
  EXPECT_EQ(steps.size(), 2u);
  engine.RunFrame(1.0f / 60);
  EXPECT_EQ(steps.size(), 3u);
  EXPECT_EQ(engine.GetWorld().RoutineCount(), 0u);
}

TEST_F(RoutineTest, StopsForGoodWhenItsObjectIsDeactivated) {
  auto& obj = eng::CreateObject("Owner");
  auto& owner = obj.AddComponent<enginetest::Recorder>();
  eng::RoutineHandle handle = eng::StartRoutine(owner, Steps(steps));
  EXPECT_TRUE(handle.Running());
  engine.RunFrame(0.1f);
  obj.SetActive(false);
  EXPECT_FALSE(handle.Running());
  obj.SetActive(true);
  // 4 s would be enough for the whole routine, so a single entry proves that reactivating the
  // object did not revive it.
  for (int i = 0; i < 40; ++i) engine.RunFrame(0.1f);
  EXPECT_EQ(steps, (std::vector<std::string>{"start " + std::to_string(0.0)}));
  EXPECT_EQ(engine.GetWorld().RoutineCount(), 0u);
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDestroyedAndNotOnAnInactiveStart) {
  auto& obj = eng::CreateObject("Owner");
  auto& owner = obj.AddComponent<enginetest::Recorder>();
  eng::StartRoutine(owner, Steps(steps));
  eng::Destroy(obj);
  for (int i = 0; i < 40; ++i) engine.RunFrame(0.1f);
  EXPECT_EQ(steps.size(), 1u);

  eng::LogCapture log;
  auto& sleeping = eng::CreateObject("Sleeping");
  auto& sleeper = sleeping.AddComponent<enginetest::Recorder>();
  sleeping.SetActive(false);
  // Refused before the body runs at all: no second "start" entry appears, and the handle reports
  // nothing running.
  EXPECT_FALSE(eng::StartRoutine(sleeper, Steps(steps)).Running());
  EXPECT_EQ(steps.size(), 1u);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Sleeping is inactive"));
}

TEST_F(RoutineTest, AnExceptionInAStepIsLoggedAndEndsOnlyThatRoutine) {
  eng::LogCapture log;
  auto& obj = eng::CreateObject("Owner");
  auto& owner = obj.AddComponent<enginetest::Recorder>();
  eng::StartRoutine(owner, Throws(steps));
  eng::StartRoutine(owner, Steps(steps));
  // 3 s outlasts the 2.3 s the healthy routine needs.
  for (int i = 0; i < 30; ++i) engine.RunFrame(0.1f);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "routine broke"));
  EXPECT_EQ(steps.size(), 4u);  // "step 1", and the whole of Steps
}
