#pragma once
// Nothing in the shipped scenes or the game code uses this yet; it is ready for what comes later.
// A minimal clip player: the engine animates with tweens and has no clips, so
// this is just enough for timed animation events. An animator plays one clip of
// its controller at a time (no looping) and, as the clip's time passes each
// event's time, calls the message handler named by the event on every
// component of its own object (the handler gets empty text).
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

struct AnimationEvent {
  std::string functionName;  // the message handler to call
  float time = 0;            // seconds from the start of the clip
};

class AnimationClip {
 public:
  std::string name;
  float length = 0;  // seconds
  std::vector<AnimationEvent> events;

  void AddEvent(const AnimationEvent& event) { events.push_back(event); }
};

// The clips an animator can play. Clips are assets: animators (and their
// clones) share them, so an event added to a clip reaches every animator
// that plays it.
class AnimatorController {
 public:
  std::vector<std::shared_ptr<AnimationClip>> animationClips;
};

class Animator : public eng::Component {
 public:
  std::shared_ptr<AnimatorController> runtimeAnimatorController;

  static void Describe(eng::TypeBuilder<Animator>& t);

  // Starts the named clip from its beginning; throws when the controller has
  // no clip of that name (a content error).
  void Play(const std::string& clipName);
  bool IsPlaying() const { return playing_ != nullptr; }
  float PlayTime() const { return time_; }

  void OnFrame(float dt) override;
  // The next event of the playing clip, or its end.
  eng::Due NextDue(double now) const override;

 private:
  std::shared_ptr<AnimationClip> playing_;
  float time_ = 0;
  std::vector<bool> fired_;  // per event of the playing clip, in the clip's order
};

// Scene files give a controller as a list of clips:
//   [{"name": "Open", "length": 0.5, "events": [{"functionName": "OnOpened", "time": 0.5}]}]
namespace eng {
template <>
struct FieldTraits<std::shared_ptr<AnimatorController>> {
  static void Load(std::shared_ptr<AnimatorController>& v, const nlohmann::json& j, SceneObject&, LoadContext&);
  static void Copy(const std::shared_ptr<AnimatorController>& from, std::shared_ptr<AnimatorController>& to,
                   const CloneMap&) {
    to = from;
  }
  static nlohmann::json Dump(const std::shared_ptr<AnimatorController>& v);
};
}  // namespace eng
