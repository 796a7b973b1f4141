/*
 * Advances tweens over game time, singly or chained. The factory functions build a tween and hand
 * it to the current engine's TweenManager, whose Update calls Advance, which eases the elapsed
 * share and passes it to Apply. Appending to a Sequence takes a tween out of the manager, and from
 * then on the sequence advances it. Killed and completed tweens are just flagged, and the manager
 * drops them at the end of Update.
 */
#include "engine/scene/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/random.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/scene_object.h"

namespace eng {

// At t = 0.5, OutQuad is already at 0.75 and InQuad only at 0.25. InOutQuad joins two parabolas: t
// = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InQuad:
      return t * t;
    case Ease::InOutQuad:
      return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
  }
  return t;
}

bool Tween::Targets(const SceneObject& object) const {
  if (!hasTarget_) return false;
  auto locked = target_.weak().lock();
  return locked.get() == &object;
}

void Tween::Finish() {
  completed_ = true;
  if (onComplete_) {
    auto callback = std::move(onComplete_);
    World::Guard("tween completion", callback);
  }
}

bool Tween::Advance(float dt) {
  if (killed_ || completed_) return false;
  // Checked before Begin and Apply, because the move and shake tweens reach their object through a
  // raw Transform pointer.
  if (TargetGone()) {
    killed_ = true;
    return false;
  }
  if (!begun_) {
    begun_ = true;
    Begin();
  }
  elapsed_ += dt;
  // The tolerance absorbs rounding in the summed dt, which could otherwise cost an extra frame. A
  // finished tween uses exactly 1, so it lands on its end value.
  bool done = duration_ <= 0 || elapsed_ >= duration_ - 1e-6;
  float raw = done ? 1.0f : static_cast<float>(elapsed_ / duration_);
  World::Guard("tween update", [&] { Apply(Evaluate(ease_, raw), raw); });
  if (killed_) return false;
  if (done) {
    Finish();
    return false;
  }
  return true;
}

Sequence& Sequence::Append(const TweenPtr& tween) {
  // The factories have already registered the tween with the manager; left there, it would advance
  // twice per frame.
  if (Engine::HasCurrent()) Engine::Current().Tweens().Remove(tween.get());
  steps_.push_back(tween);
  duration_ += tween->Duration();
  return *this;
}

// Spends dt across the steps, so time left over from one goes to the next. With a 0.5 s step at
// 0.4 and dt 0.3, the step uses 0.1 and the next starts with 0.2. A killed step kills the whole
// sequence without its completion callback. An empty sequence completes on its first advance.
bool Sequence::Advance(float dt) {
  if (killed_ || completed_) return false;
  if (TargetGone()) {
    killed_ = true;
    return false;
  }
  double left = dt;
  elapsed_ += dt;
  while (current_ < steps_.size()) {
    Tween& step = *steps_[current_];
    double before = step.elapsed_;
    if (step.Advance(static_cast<float>(left))) return true;
    if (killed_ || step.killed_) {
      killed_ = true;
      return false;
    }
    left = std::max(0.0, left - (static_cast<double>(step.Duration()) - before));
    ++current_;
  }
  Finish();
  return false;
}

// ---- concrete tweens ----

namespace {

class MoveLocalTween : public Tween {
 public:
  MoveLocalTween(Transform& t, Vec3 to, float d, bool onlyX) : Tween(d), t_(&t), to_(to), onlyX_(onlyX) {
    SetTarget(t.Object().ref());
  }
  // Read at the first advance, not at creation, so a step in a sequence starts where earlier steps
  // left the object.
  void Begin() override { from_ = t_->LocalPosition(); }
  void Apply(float e, float) override {
    Vec3 p = Lerp(from_, to_, e);
    // y and z are read afresh, so other code can move those axes during the tween.
    if (onlyX_) p = {p.x, t_->LocalPosition().y, t_->LocalPosition().z};
    t_->SetLocalPosition(p);
  }

 private:
  Transform* t_;
  Vec3 from_{}, to_;
  bool onlyX_;
};

class MoveWorldTween : public Tween {
 public:
  MoveWorldTween(Transform& t, Vec3 to, float d) : Tween(d), t_(&t), to_(to) { SetTarget(t.Object().ref()); }
  void Begin() override { from_ = t_->Position(); }
  void Apply(float e, float) override { t_->SetPosition(Lerp(from_, to_, e)); }

 private:
  Transform* t_;
  Vec3 from_{}, to_;
};

class ShakeTween : public Tween {
 public:
  ShakeTween(Transform& t, float d, Vec3 strength, int vibrato, float randomness, bool fadeOut)
      : Tween(d), t_(&t), strength_(strength), vibrato_(vibrato), randomness_(randomness), fadeOut_(fadeOut) {
    SetTarget(t.Object().ref());
    ease_ = Ease::Linear;  // the shake's own fade does the shaping
  }
  // Builds the path as n + 1 offsets, zero at both ends. Vibrato 10 over 0.5 s gives n = 5: four
  // random offsets, faded by 1, 0.75, 0.5 and 0.25. The minimum of 2 keeps the fade from dividing
  // by zero.
  void Begin() override {
    origin_ = t_->LocalPosition();
    int n = std::max(2, static_cast<int>(static_cast<float>(vibrato_) * duration_));
    float angle = static_cast<float>(Random::Range(0, 360));
    offsets_.assign(1, Vec3{});
    for (int i = 0; i < n - 1; ++i) {
      if (i > 0)
        angle = angle - 180.0f +
                static_cast<float>(Random::Range(-static_cast<int>(randomness_), static_cast<int>(randomness_) + 1));
      float rad = angle * std::numbers::pi_v<float> / 180.0f;
      float fade = fadeOut_ ? static_cast<float>(n - 1 - i) / static_cast<float>(n - 1) : 1.0f;
      offsets_.push_back(Vec3{std::cos(rad) * strength_.x, std::sin(rad) * strength_.y, std::sin(rad) * strength_.z} *
                         fade);
    }
    offsets_.push_back(Vec3{});
  }
  void Apply(float e, float) override {
    float segments = static_cast<float>(offsets_.size() - 1);
    float pos = e * segments;
    // At e = 1 pos equals the segment count, so the index is capped to keep i + 1 inside the list.
    std::size_t i = std::min(static_cast<std::size_t>(pos), offsets_.size() - 2);
    float local = pos - static_cast<float>(i);
    t_->SetLocalPosition(origin_ + Lerp(offsets_[i], offsets_[i + 1], local));
  }

 private:
  Transform* t_;
  Vec3 strength_;
  int vibrato_;
  float randomness_;
  bool fadeOut_;
  Vec3 origin_{};
  std::vector<Vec3> offsets_;
};

class IntValueTween : public Tween {
 public:
  IntValueTween(int from, int to, float d, std::function<void(int)> cb)
      : Tween(d), from_(from), to_(to), cb_(std::move(cb)) {}
  void Apply(float e, float) override {
    // Halves round away from zero: 0 to 10 at e = 0.75 is 7.5 and reports 8.
    int v = static_cast<int>(std::lround(static_cast<double>(from_) + static_cast<double>(to_ - from_) * e));
    if (cb_) cb_(v);
  }

 private:
  int from_, to_;
  std::function<void(int)> cb_;
};

TweenPtr Play(TweenPtr t) {
  Engine::Current().Tweens().Add(t);
  return t;
}

unsigned long long CurrentFrame() { return Engine::HasCurrent() ? Engine::Current().FrameCount() : 0; }

}  // namespace

namespace tween {

TweenPtr MoveLocal(Transform& t, Vec3 to, float duration) {
  return Play(std::make_shared<MoveLocalTween>(t, to, duration, false));
}
TweenPtr MoveLocalX(Transform& t, float x, float duration) {
  return Play(std::make_shared<MoveLocalTween>(t, Vec3{x, 0, 0}, duration, true));
}
TweenPtr Move(Transform& t, Vec3 worldTo, float duration) {
  return Play(std::make_shared<MoveWorldTween>(t, worldTo, duration));
}
TweenPtr ShakePosition(Transform& t, float duration, Vec3 strength, int vibrato, float randomness, bool fadeOut) {
  return Play(std::make_shared<ShakeTween>(t, duration, strength, vibrato, randomness, fadeOut));
}
TweenPtr Value(int from, int to, float duration, std::function<void(int)> onUpdate) {
  return Play(std::make_shared<IntValueTween>(from, to, duration, std::move(onUpdate)));
}
std::shared_ptr<Sequence> NewSequence() {
  auto s = std::make_shared<Sequence>();
  Engine::Current().Tweens().Add(s);
  return s;
}
void KillTweensOf(const SceneObject& target) { Engine::Current().Tweens().KillTargeting(target); }

}  // namespace tween

void TweenManager::Remove(const Tween* tween) {
  std::erase_if(tweens_, [&](const TweenPtr& t) { return t.get() == tween; });
}

void TweenManager::Add(const TweenPtr& tween) {
  tween->createdFrame_ = CurrentFrame();
  tweens_.push_back(tween);
}

void TweenManager::Update(float dt) {
  // Callbacks may add or remove tweens, so the loop walks a copy, which also keeps each tween
  // alive while it advances.
  auto snapshot = tweens_;
  std::uint64_t frame = CurrentFrame();
  for (auto& t : snapshot) {
    if (t->createdFrame_ == frame && frame != 0) continue;  // made during this frame: it starts with the next one
    t->Advance(dt);
  }
  std::erase_if(tweens_, [](const TweenPtr& t) { return !t->IsActive(); });
}

bool TweenManager::AnyPlaying() const {
  return std::any_of(tweens_.begin(), tweens_.end(), [](const TweenPtr& t) { return t->IsActive(); });
}

// Flags the tweens without touching the list, so a callback running inside Update can call it.
void TweenManager::KillTargeting(const SceneObject& target) {
  for (auto& t : tweens_) {
    if (t->Targets(target)) t->Kill();
  }
}

}  // namespace eng
