#pragma once
// The audio toolkit of headless runs and tests: plays nothing, keeps the
// state a real toolkit would have (what plays, where, at which volume, what is
// paused) and reports plays to observers. Fades act at once.
//
// Sounds end by time: Advance(dt) moves playing instances through their clips,
// whose lengths are read from the items' files (WAV or Ogg Vorbis); an item
// whose file cannot be read counts as zero long, so it ends at the next
// Advance. Whoever runs the frames calls Advance (the headless app does it
// once per frame).
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_items.h"
#include "engine/audio/audio_toolkit.h"
#include "engine/scene/due.h"
#include "engine/scene/ref.h"

namespace eng {

class SilentAudio : public AudioToolkit {
 public:
  explicit SilentAudio(AudioItems items);

  struct Instance : AudioInstance {
    std::uint64_t serial = 0;  // start order, from 1
    bool loop = false;
    Transform* parent = nullptr;
    float delay = 0;     // seconds left before it sounds
    float position = 0;  // seconds into the clip
    float length = 0;    // seconds; 0 when the clip could not be read
  };

  // What plays now, in start order (instances whose parent is gone excluded).
  std::vector<Instance> Instances() const;
  const AudioItems& Items() const { return items_; }

  // Moves time on by dt seconds for every instance that is not paused.
  void Advance(float dt);
  // When the next instance ends (as of game time `now`); looping and paused
  // ones never do by themselves.
  Due NextDue(double now) const;

  // ---- AudioToolkit ----
  void PlaySound(std::string_view id, Transform* parent, float volume, float delay, float startTime) override;
  void PlayMusic(std::string_view id, Transform* parent, float volume, float delay, float startTime) override;
  void Stop(std::string_view id) override;
  void StopMusic(float fadeOut) override;
  void PauseMusic(float fadeOut) override;
  void ResumeMusic(float fadeIn) override;
  void PauseCategory(std::string_view category, float fadeOut) override;
  void ResumeCategory(std::string_view category, float fadeIn) override;
  void StopAll(float fadeOut) override;
  void PauseAll(float fadeOut) override;
  void ResumeAll(float fadeIn) override;
  AudioCategory* GetCategory(std::string_view name) override;
  void ApplyCategoryVolume(const AudioCategory& category) override;

 protected:
  void ForEachPlaying(const std::function<void(const AudioInstance&)>& visit) const override;

 private:
  struct Live {
    Instance state;
    Ref<Transform> parentRef;  // empty when played without a parent
    bool hasParent = false;
  };
  bool Alive(const Live& live) const;
  bool Paused(const Live& live) const;
  void Prune();
  bool Start(std::string_view id, Transform* parent, float volume, float delay, float startTime, bool music);
  float ClipLength(const AudioItem& item);

  AudioItems items_;
  std::deque<AudioCategory> categories_;  // stable addresses for GetCategory
  std::vector<Live> playing_;
  std::uint64_t nextSerial_ = 1;
  bool allPaused_ = false;
  bool musicPaused_ = false;
  std::set<std::string, std::less<>> pausedCategories_;
  std::map<std::string, float, std::less<>> clipLengths_;  // by item id, read once
};

}  // namespace eng
