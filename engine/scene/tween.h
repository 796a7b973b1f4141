#pragma once
// Tweens: values driven over game time in the tween stage of the frame.
// A tween starts playing when created; its first advance comes in the next
// tween stage, so a tween of duration d completes d seconds after the frame
// that made it. A tween whose target object is destroyed is killed with it
// (no completion callback). Easing is ease-out-quad unless set otherwise.
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/ref.h"

namespace eng {

class Transform;

enum class Ease { OutQuad, Linear, InQuad, InOutQuad };
float Evaluate(Ease ease, float t);  // t in 0..1

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;
  Tween& SetEase(Ease ease) {
    ease_ = ease;
    return *this;
  }
  Tween& OnComplete(std::function<void()> callback) {
    onComplete_ = std::move(callback);
    return *this;
  }
  // The object whose destruction kills this tween.
  Tween& SetTarget(const Ref<SceneObject>& target) {
    target_ = target;
    hasTarget_ = true;
    return *this;
  }
  void Kill() { killed_ = true; }
  bool IsActive() const { return !killed_ && !completed_; }
  bool IsComplete() const { return completed_; }
  float Duration() const { return duration_; }

  // Advances by dt; returns true while it still runs. Used by the manager and by sequences.
  virtual bool Advance(float dt);
  bool Targets(const SceneObject& object) const;

 protected:
  explicit Tween(float duration) : duration_(duration) {}
  virtual void Begin() {}
  virtual void Apply(float eased, float raw) = 0;
  bool TargetGone() const { return hasTarget_ && !target_; }
  void Finish();  // marks complete and runs the completion callback
  float duration_;
  Ease ease_ = Ease::OutQuad;
  bool killed_ = false;
  bool completed_ = false;
  double elapsed_ = 0;

 private:
  friend class Sequence;
  std::function<void()> onComplete_;
  Ref<SceneObject> target_;
  bool hasTarget_ = false;
  bool begun_ = false;
  friend class TweenManager;
  unsigned long long createdFrame_ = 0;  // the frame loop skips a tween in the frame that made it
};

using TweenPtr = std::shared_ptr<Tween>;

// Plays its tweens one after the other.
class Sequence : public Tween {
 public:
  Sequence() : Tween(0) {}
  Sequence& Append(const TweenPtr& tween);
  bool Advance(float dt) override;

 protected:
  void Apply(float, float) override {}

 private:
  std::vector<TweenPtr> steps_;
  std::size_t current_ = 0;
};

namespace tween {

TweenPtr MoveLocal(Transform& t, Vec3 to, float duration);
TweenPtr MoveLocalX(Transform& t, float x, float duration);
TweenPtr Move(Transform& t, Vec3 worldTo, float duration);  // world position
// Shakes around the position at start and ends there. strength per axis,
// vibrato = vibrations per second, randomness in degrees (0..180).
TweenPtr ShakePosition(Transform& t, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                       bool fadeOut = true);
// Whole-number value from `from` to `to`, rounded, reported on every update.
TweenPtr Value(int from, int to, float duration, std::function<void(int)> onUpdate);
std::shared_ptr<Sequence> NewSequence();
void KillTweensOf(const SceneObject& target);

}  // namespace tween

class TweenManager {
 public:
  void Add(const TweenPtr& tween);
  void Remove(const Tween* tween);
  void Update(float dt);
  void KillAll() { tweens_.clear(); }
  std::size_t Count() const { return tweens_.size(); }
  bool AnyPlaying() const;
  void KillTargeting(const SceneObject& target);

 private:
  std::vector<TweenPtr> tweens_;
};

}  // namespace eng
