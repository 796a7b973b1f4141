#pragma once
// Nothing in the shipped scenes or the game code uses this yet; it is ready for what comes later.
// Adding animation events by code, once per function name and clip.
#include <string>

#include "util/Animator.h"

class AnimatorEx {
 public:
  // For every clip of the animator's controller named clipName: an event
  // calling EventName at `time` seconds, unless the clip already calls a
  // function of that name.
  static void SetAnimEventByTime(Animator& animator, const std::string& clipName, float time,
                                 const std::string& EventName);
  // The same at clip length x percentage.
  static void SetAnimEventByPercentage(Animator& animator, const std::string& clipName, float percentage,
                                       const std::string& EventName);
  // Adds the event unless the clip already has one with the same function name.
  static void AddEvent(AnimationClip& clip, const AnimationEvent& event);
};
