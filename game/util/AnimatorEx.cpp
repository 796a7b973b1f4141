/*
 * Adds events to the clips of an animator's controller, found by name. Both setters pass through
 * ForClips to AddEvent and differ only in how they get the event's time. Without a controller or a
 * matching clip nothing happens.
 */
#include "util/AnimatorEx.h"

#include <algorithm>

namespace {

template <class Fn>
void ForClips(Animator& animator, const std::string& clipName, Fn fn) {
  if (!animator.runtimeAnimatorController) return;
  for (const auto& clip : animator.runtimeAnimatorController->animationClips) {
    if (clip && clip->name == clipName) fn(*clip);
  }
}

}  // namespace

void AnimatorEx::SetAnimEventByTime(Animator& animator, const std::string& clipName, float time,
                                    const std::string& EventName) {
  ForClips(animator, clipName, [&](AnimationClip& clip) { AddEvent(clip, {EventName, time}); });
}

void AnimatorEx::SetAnimEventByPercentage(Animator& animator, const std::string& clipName, float percentage,
                                          const std::string& EventName) {
  // The percentage is a fraction of the length: 0.5 on a 2 second clip gives 1 second.
  ForClips(animator, clipName, [&](AnimationClip& clip) { AddEvent(clip, {EventName, clip.length * percentage}); });
}

void AnimatorEx::AddEvent(AnimationClip& clip, const AnimationEvent& event) {
  // Only names are compared, so a repeated call with another time leaves the first event's time
  // unchanged.
  bool present = std::any_of(clip.events.begin(), clip.events.end(),
                             [&](const AnimationEvent& e) { return e.functionName == event.functionName; });
  if (!present) clip.AddEvent(event);
}
