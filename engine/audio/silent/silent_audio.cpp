/*
 * Models playback as entries in one list, playing_: Start appends to it, the stop calls erase from
 * it and Advance moves it through time. A pause leaves the entries as they are. It sets flags or
 * category names that Paused combines when an instance is read or advanced, so a sound started
 * during a pause is held as well. Entries whose parent is gone are left out by Instances and
 * dropped by Prune at the next Start or Advance.
 */
#include "engine/audio/silent/silent_audio.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/scene/scene_object.h"

namespace eng {

// The loop reads items_, not the parameter, which has been moved from by then.
SilentAudio::SilentAudio(AudioItems items) : items_(std::move(items)) {
  for (const auto& [name, volume] : items_.categories) categories_.emplace_back(name, volume);
}

// A null parentRef alone is ambiguous: it is also what a sound played without a parent has.
// hasParent tells the two apart.
bool SilentAudio::Alive(const Live& live) const { return !live.hasParent || live.parentRef.get() != nullptr; }

// Three independent pauses are combined, so music stays held after ResumeMusic while its category
// or everything is still paused.
bool SilentAudio::Paused(const Live& live) const {
  return allPaused_ || pausedCategories_.contains(live.state.category) || (live.state.music && musicPaused_);
}

void SilentAudio::Prune() {
  std::erase_if(playing_, [this](const Live& l) { return !Alive(l); });
}

std::vector<SilentAudio::Instance> SilentAudio::Instances() const {
  std::vector<Instance> out;
  for (const auto& l : playing_) {
    if (!Alive(l)) continue;
    Instance i = l.state;
    // The paused flag is worked out here for the returned copy; the stored state does not keep it
    // current.
    i.paused = Paused(l);
    out.push_back(std::move(i));
  }
  return out;
}

void SilentAudio::ForEachPlaying(const std::function<void(const AudioInstance&)>& visit) const {
  // The loop runs over a snapshot, so visit may start or stop sounds without disturbing it.
  for (const auto& i : Instances()) visit(i);
}

float SilentAudio::ClipLength(const AudioItem& item) {
  auto it = clipLengths_.find(item.id);
  if (it != clipLengths_.end()) return it->second;
  float length = 0;
  if (auto bytes = Resources::LoadText(item.file)) length = eng::ClipLength(*bytes).value_or(0.0f);
  // A failed read is stored as 0 too, so a missing file is tried once and not at every play.
  clipLengths_.emplace(item.id, length);
  return length;
}

bool SilentAudio::Start(std::string_view id, Transform* parent, float volume, float delay, float startTime,
                        bool music) {
  Prune();
  const AudioItem* item = items_.Find(id);
  if (!item) {
    Log::Warning(fmt::format("audio: no audio item \"{}\"; nothing plays", id));
    return false;
  }
  const AudioCategory* category = GetCategory(item->category);
  // This comes after the item lookup, so an unknown id leaves the current music playing.
  if (music) std::erase_if(playing_, [](const Live& l) { return l.state.music; });
  Live live;
  live.state.serial = nextSerial_++;
  live.state.id = item->id;
  live.state.category = item->category;
  live.state.music = music;
  live.state.loop = item->loop;
  live.state.volume = volume;
  // The entry holds a copy of the category's volume; ApplyCategoryVolume refreshes it later. An
  // item with an unknown category plays at 1.
  live.state.categoryVolume = category ? category->Volume() : 1.0f;
  live.state.parent = parent;
  live.state.delay = std::max(0.0f, delay);
  live.state.position = std::max(0.0f, startTime);
  live.state.length = ClipLength(*item);
  if (parent) {
    live.parentRef = parent->ref();
    live.hasParent = true;
  }
  playing_.push_back(std::move(live));
  return true;
}

void SilentAudio::PlaySound(std::string_view id, Transform* parent, float volume, float delay, float startTime) {
  // Observers hear of a play only when Start found the item.
  if (Start(id, parent, volume, delay, startTime, false)) ReportSound(id, volume);
}

void SilentAudio::PlayMusic(std::string_view id, Transform* parent, float volume, float delay, float startTime) {
  if (Start(id, parent, volume, delay, startTime, true)) ReportMusic(id);
}

void SilentAudio::Stop(std::string_view id) {
  std::erase_if(playing_, [&](const Live& l) { return l.state.id == id; });
}

void SilentAudio::StopMusic(float) {
  std::erase_if(playing_, [](const Live& l) { return l.state.music; });
}

void SilentAudio::PauseMusic(float) { musicPaused_ = true; }
void SilentAudio::ResumeMusic(float) { musicPaused_ = false; }

void SilentAudio::PauseCategory(std::string_view category, float) {
  if (!GetCategory(category)) {
    Log::Warning(fmt::format("audio: no category \"{}\" to pause", category));
    return;
  }
  // Pauses are not counted: after two pauses of a category, one resume frees it.
  pausedCategories_.emplace(category);
}

void SilentAudio::ResumeCategory(std::string_view category, float) {
  if (!GetCategory(category)) {
    Log::Warning(fmt::format("audio: no category \"{}\" to resume", category));
    return;
  }
  if (auto it = pausedCategories_.find(category); it != pausedCategories_.end()) pausedCategories_.erase(it);
}

void SilentAudio::StopAll(float) { playing_.clear(); }

void SilentAudio::PauseAll(float) { allPaused_ = true; }

void SilentAudio::ResumeAll(float) {
  allPaused_ = false;
  musicPaused_ = false;
  pausedCategories_.clear();
}

AudioCategory* SilentAudio::GetCategory(std::string_view name) {
  for (auto& c : categories_)
    if (c.Name() == name) return &c;
  return nullptr;
}

void SilentAudio::ApplyCategoryVolume(const AudioCategory& category) {
  for (auto& l : playing_)
    if (l.state.category == category.Name()) l.state.categoryVolume = category.Volume();
}

Due SilentAudio::NextDue(double now) const {
  Due due = Due::Never();
  for (const auto& l : playing_) {
    if (Paused(l) || l.state.loop) continue;
    // With now 10, delay 0.5, length 3 and position 1, the end is due at 12.5.
    due = Earliest(due, Due::At(now + std::max(0.0f, l.state.delay) + (l.state.length - l.state.position)));
  }
  return due;
}

void SilentAudio::Advance(float dt) {
  Prune();
  for (auto& l : playing_) {
    if (Paused(l)) continue;
    float t = dt;
    // The delay uses up time first and the rest moves the clip: with dt 0.5 and delay 0.2,
    // position grows by 0.3.
    if (l.state.delay > 0) {
      float wait = std::min(l.state.delay, t);
      l.state.delay -= wait;
      t -= wait;
    }
    l.state.position += t;
    // The length check keeps fmod from dividing by zero, which would turn position into NaN. A
    // position of 2.3 in a clip of 2 seconds wraps to 0.3.
    if (l.state.loop && l.state.length > 0) l.state.position = std::fmod(l.state.position, l.state.length);
  }
  std::erase_if(playing_, [](const Live& l) {
    const auto& s = l.state;
    // A looping item with no readable clip plays on until stopped.
    return !s.loop && s.delay <= 0 && s.position >= s.length;
  });
}

}  // namespace eng
