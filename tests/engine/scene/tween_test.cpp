// Tweens: easing curves, timing against the frame loop, sequences, shakes,
// value tweens and killing with the target.
#include "engine/scene/tween.h"

#include <gtest/gtest.h>

#include "test_components.h"

namespace {

// One point on a curve: `t` is the fraction of the duration that has passed, `expected` the
// fraction of the way covered.
struct EaseCase {
  eng::Ease ease;
  float t;
  float expected;
};

class EaseTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTest, Value) { EXPECT_NEAR(eng::Evaluate(GetParam().ease, GetParam().t), GetParam().expected, 1e-6); }

// OutQuad is 1 - (1 - t)^2, so 0.25 gives 1 - 0.5625 = 0.4375. The last case goes past the end:
// the bare formula would fall back to 0 at t = 2, so the expected 1 shows that the input is
// clamped.
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseTest,
    ::testing::Values(EaseCase{eng::Ease::OutQuad, 0.0f, 0.0f}, EaseCase{eng::Ease::OutQuad, 0.25f, 0.4375f},
                      EaseCase{eng::Ease::OutQuad, 0.5f, 0.75f}, EaseCase{eng::Ease::OutQuad, 0.9f, 0.99f},
                      EaseCase{eng::Ease::OutQuad, 1.0f, 1.0f}, EaseCase{eng::Ease::Linear, 0.25f, 0.25f},
                      EaseCase{eng::Ease::Linear, 0.7f, 0.7f}, EaseCase{eng::Ease::Linear, 1.0f, 1.0f},
                      EaseCase{eng::Ease::OutQuad, 2.0f, 1.0f}));

using TweenTest = enginetest::EmptySceneTest;

TEST_F(TweenTest, LinearLocalXMoveCompletesAfterItsDuration) {
  auto& obj = eng::CreateObject("Tip");
  obj.GetTransform().SetLocalPosition({-1400, 300, 0});
  bool done = false;
  eng::tween::MoveLocalX(obj.GetTransform(), 0, 1.0f)->SetEase(eng::Ease::Linear).OnComplete([&] { done = true; });
  // A quarter of the way from -1400 to 0 is -1050. The frame lengths here are exact in binary, so
  // their sum reaches 1.0 without rounding.
  engine.RunFrame(0.25f);
  EXPECT_FLOAT_EQ(obj.GetTransform().LocalPosition().x, -1050);
  EXPECT_FLOAT_EQ(obj.GetTransform().LocalPosition().y, 300);
  engine.RunFrame(0.5f);
  EXPECT_FALSE(done);
  engine.RunFrame(0.25f);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(obj.GetTransform().LocalPosition().x, 0);
  // A finished tween leaves the list in the same frame that calls its completion callback.
  EXPECT_EQ(engine.Tweens().Count(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndStartValueIsTakenWhenItStarts) {
  auto& obj = eng::CreateObject("Tip");
  auto tw = eng::tween::MoveLocalX(obj.GetTransform(), -1400, 0.3f);
  obj.GetTransform().SetLocalPosition({100, 0, 0});  // moved before the tween's first advance
  engine.RunFrame(0.15f);
  // Half the duration is 0.75 of the way with OutQuad: 100 - 1125 = -1025. A start value taken at
  // creation, when x was 0, would give -1050 instead.
  EXPECT_NEAR(obj.GetTransform().LocalPosition().x, 100 + (-1500) * 0.75f, 1e-3);
}

TEST_F(TweenTest, SequencePlaysStepsInTurnAndWorldMoveUsesWorldSpace) {
  auto& parent = eng::CreateObject("Button");
  parent.GetTransform().SetLocalPosition({100, 100, 0});
  // With the parent at (100, 100) local and world positions differ, so a step that mixed them up
  // would miss its target by 100.
  auto& heart = eng::CreateObject("Heart", &parent.GetTransform());
  auto seq = eng::tween::NewSequence();
  seq->Append(eng::tween::MoveLocal(heart.GetTransform(), {50, -20, 0}, 0.5f));
  seq->Append(eng::tween::Move(heart.GetTransform(), {-300, 500, 0}, 0.5f));
  bool done = false;
  seq->OnComplete([&] { done = true; });
  // 30 frames are 0.5 s, exactly the first step; the second must not have finished the sequence
  // yet. The tolerances absorb the rounding of 1/60.
  for (int i = 0; i < 30; ++i) engine.RunFrame(1.0f / 60);
  EXPECT_NEAR(heart.GetTransform().LocalPosition().x, 50, 1e-3);
  EXPECT_NEAR(heart.GetTransform().LocalPosition().y, -20, 1e-3);
  EXPECT_FALSE(done);
  for (int i = 0; i < 30; ++i) engine.RunFrame(1.0f / 60);
  EXPECT_TRUE(done);
  // The world target (-300, 500) corresponds to local (-400, 400) under this parent.
  EXPECT_NEAR(heart.GetTransform().Position().x, -300, 1e-3);
  EXPECT_NEAR(heart.GetTransform().Position().y, 500, 1e-3);
}

TEST_F(TweenTest, ShakeStaysWithinStrengthAndReturnsHome) {
  auto& coin = eng::CreateObject("Coin");
  coin.GetTransform().SetLocalPosition({10, 20, 0});
  bool done = false;
  // Strength is set on x alone, which is why y has to stay at 20 in every frame.
  eng::tween::ShakePosition(coin.GetTransform(), 0.5f, {5, 0, 0}, 10, 90, true)->OnComplete([&] { done = true; });
  float maxDx = 0;
  for (int i = 0; i < 30; ++i) {
    engine.RunFrame(1.0f / 60);
    maxDx = std::max(maxDx, std::abs(coin.GetTransform().LocalPosition().x - 10));
    EXPECT_FLOAT_EQ(coin.GetTransform().LocalPosition().y, 20);
  }
  EXPECT_TRUE(done);
  // The lower bound proves that it moved at all; the upper one allows only rounding beyond the
  // strength of 5.
  EXPECT_GT(maxDx, 0.5f);
  EXPECT_LE(maxDx, 5.0f + 1e-4f);
  EXPECT_EQ(coin.GetTransform().LocalPosition(), (eng::Vec3{10, 20, 0}));
}

TEST_F(TweenTest, ValueTweenReportsWholeNumbersOnEveryUpdate) {
  std::vector<int> seen;
  bool done = false;
  eng::tween::Value(10, 20, 0.5f, [&](int v) { seen.push_back(v); })->OnComplete([&] { done = true; });
  // Values are rounded to the nearest number, not cut off: 13.6 is reported as 14 and 16.4 as 16.
  // The last two updates both report 20, so an unchanged value is still passed on.
  for (int i = 0; i < 5; ++i) engine.RunFrame(0.1f);
  EXPECT_TRUE(done);
  // ease-out-quad at 0.2, 0.4, ... of the way: 3.6, 6.4, 8.4, 9.6, 10 added
  EXPECT_EQ(seen, (std::vector<int>{14, 16, 18, 20, 20}));
}

TEST_F(TweenTest, TweenDiesWithItsTargetWithoutCompleting) {
  auto& obj = eng::CreateObject("Heart");
  bool done = false;
  eng::tween::MoveLocal(obj.GetTransform(), {1, 1, 0}, 0.5f)->OnComplete([&] { done = true; });
  engine.RunFrame(0.1f);
  eng::Destroy(obj);
  // One more second is well past the 0.4 s the tween had left, so a surviving tween would have
  // completed.
  for (int i = 0; i < 10; ++i) engine.RunFrame(0.1f);
  EXPECT_FALSE(done);
  EXPECT_EQ(engine.Tweens().Count(), 0u);
}

}  // namespace
