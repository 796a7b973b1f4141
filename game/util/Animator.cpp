/*
 * Plays one clip at a time as a timer that calls message handlers on the components of its own
 * object. Play selects the clip and clears the progress, OnFrame advances the time and fires what
 * has come due, and NextDue tells the engine when the next frame matters. fired_ runs parallel to
 * the clip's events, one flag for each. The field traits at the end load and save the clip list as
 * JSON.
 */
#include "util/Animator.h"

#include <algorithm>
#include <stdexcept>

void Animator::Describe(eng::TypeBuilder<Animator>& t) {
  t.Field("runtimeAnimatorController", &Animator::runtimeAnimatorController);
}

void Animator::Play(const std::string& clipName) {
  if (runtimeAnimatorController) {
    // The first clip with the name wins. Playing the current clip again restarts it from 0 with
    // all its events unfired.
    for (const auto& clip : runtimeAnimatorController->animationClips) {
      if (clip && clip->name == clipName) {
        playing_ = clip;
        time_ = 0;
        fired_.assign(clip->events.size(), false);
        return;
      }
    }
  }
  // Nothing has been changed at this point, so a clip that was already playing goes on.
  throw std::invalid_argument("animator on " + Object().Path() + " has no clip " + clipName);
}

void Animator::OnFrame(float dt) {
  if (!playing_) return;
  // Hold the clip: a handler may start another one.
  std::shared_ptr<AnimationClip> clip = playing_;
  // Capped at the length: an event placed exactly at the end still fires, one placed beyond it
  // does not.
  time_ = std::min(time_ + dt, clip->length);
  // Events added while the clip plays count from this frame on.
  fired_.resize(clip->events.size(), false);
  for (std::size_t i = 0; i < clip->events.size(); ++i) {
    // A handler may have called Play, and then time_ and fired_ belong to the new clip and must
    // not be read with this clip's indices.
    if (playing_ != clip) return;
    const AnimationEvent event = clip->events[i];
    if (fired_[i] || event.time > time_) continue;
    // Marked before the handlers run, so an event whose handler throws is not fired again on the
    // next frame.
    fired_[i] = true;
    // Iterates over a copy, because a handler may add or remove components; the shared pointers
    // keep each one alive, and those destroyed meanwhile are skipped.
    for (const auto& c : std::vector<std::shared_ptr<eng::Component>>(Object().Components())) {
      if (c->Destroyed()) continue;
      if (const auto* handler = c->FindMessageHandler(event.functionName)) {
        // The function is copied so that it survives a handler that replaces or removes its own
        // registration.
        auto fn = *handler;
        fn("");
      }
    }
  }
  // The comparison keeps a clip that was just started by a handler from being stopped here.
  if (playing_ == clip && time_ >= clip->length) playing_ = nullptr;
}

eng::Due Animator::NextDue(double now) const {
  if (!playing_) return eng::Due::Never();
  // The earliest of the clip's end and its unfired events. With length 2, time_ 0.5 and an unfired
  // event at 1.2, the result is now + 0.7; an overdue event gives now.
  float next = playing_->length;
  for (std::size_t i = 0; i < playing_->events.size(); ++i)
    if (i >= fired_.size() || !fired_[i]) next = std::min(next, playing_->events[i].time);
  return eng::Due::At(now + std::max(0.0f, next - time_));
}

namespace eng {

void FieldTraits<std::shared_ptr<AnimatorController>>::Load(std::shared_ptr<AnimatorController>& v,
                                                            const nlohmann::json& j, SceneObject&, LoadContext&) {
  // Null means no controller, while an empty list makes a controller without clips; Play throws
  // for both.
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_array()) ThrowFieldType("a list of clips", j);
  auto controller = std::make_shared<AnimatorController>();
  for (const auto& c : j) {
    if (!c.is_object() || !c.contains("name") || !c["name"].is_string()) ThrowFieldType("a clip with a name", c);
    auto clip = std::make_shared<AnimationClip>();
    clip->name = c["name"].get<std::string>();
    if (c.contains("length")) {
      if (!c["length"].is_number()) ThrowFieldType("a clip length in seconds", c["length"]);
      clip->length = c["length"].get<float>();
    }
    for (const auto& e : c.value("events", nlohmann::json::array())) {
      // The time may be left out and counts as 0, so such an event fires on the first frame of the
      // clip.
      if (!e.is_object() || !e.contains("functionName") || !e["functionName"].is_string() ||
          !e.value("time", nlohmann::json(0)).is_number()) {
        ThrowFieldType("an event {functionName, time}", e);
      }
      clip->events.push_back({e["functionName"].get<std::string>(), e.value("time", 0.0f)});
    }
    controller->animationClips.push_back(std::move(clip));
  }
  // Assigned only after the whole list was read, so a bad entry throws and leaves the old
  // controller in place.
  v = std::move(controller);
}

nlohmann::json FieldTraits<std::shared_ptr<AnimatorController>>::Dump(const std::shared_ptr<AnimatorController>& v) {
  if (!v) return nullptr;
  nlohmann::json out = nlohmann::json::array();
  for (const auto& clip : v->animationClips) {
    // Empty slots are left out, so loading the dump again gives a shorter list.
    if (!clip) continue;
    nlohmann::json events = nlohmann::json::array();
    for (const auto& e : clip->events) events.push_back({{"functionName", e.functionName}, {"time", e.time}});
    out.push_back({{"name", clip->name}, {"length", clip->length}, {"events", events}});
  }
  return out;
}

}  // namespace eng
