#pragma once
// The audio toolkit: what the game's sound front asks of whatever plays audio.
// Items are known by id (content/Audio/AudioItems.json, see audio_items.h);
// each belongs to a category ("Music", "Sound") with one volume, 1 = full. A
// sound plays at the volume asked for, scaled by its category's volume.
//
// Backends, one folder each: silent/ (headless runs and tests: keeps the
// state, plays nothing) and sdl/ (SDL_mixer). A backend reports every play to
// observers as a transcript line: kind "sound", rest "ID VOLUME" (the volume
// asked for); kind "music", rest "ID".
//
// Main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class Transform;

// A toolkit category. Setting the volume changes what later plays use; audio
// already playing takes it when the toolkit applies the category.
class AudioCategory {
 public:
  AudioCategory(std::string name, float volume) : name_(std::move(name)) { SetVolume(volume); }
  const std::string& Name() const { return name_; }
  float Volume() const { return volume_; }
  // Clamped to 0..1 (NaN reads as 0).
  void SetVolume(float volume);

 private:
  std::string name_;
  float volume_ = 1;
};

// A playing instance as every toolkit tells of it; a toolkit's own Instance adds what only it knows.
struct AudioInstance {
  std::string id;
  std::string category;
  bool music = false;        // the music track
  float volume = 1;          // as asked for
  float categoryVolume = 1;  // the category's volume as last applied to this instance
  bool paused = false;
  float EffectiveVolume() const { return volume * categoryVolume; }
};

class AudioToolkit {
 public:
  virtual ~AudioToolkit() = default;

  // Plays the item once (or looping, as the item says). The instance lives
  // under `parent` (may be null) and stops when the parent is destroyed.
  // `delay` and `startTime` in seconds. An unknown id plays nothing and is
  // logged at warning level.
  virtual void PlaySound(std::string_view id, Transform* parent, float volume, float delay, float startTime) = 0;
  // Plays the item as the music track, replacing the one playing.
  virtual void PlayMusic(std::string_view id, Transform* parent, float volume, float delay, float startTime) = 0;
  // Every playing instance of the id stops (the music track too, if it is one).
  virtual void Stop(std::string_view id) = 0;

  // Fades are in seconds; 0 acts at once.
  virtual void StopMusic(float fadeOut) = 0;
  virtual void PauseMusic(float fadeOut) = 0;
  virtual void ResumeMusic(float fadeIn) = 0;
  // Every instance of the category's items. Unknown names are logged at
  // warning level and change nothing.
  virtual void PauseCategory(std::string_view category, float fadeOut) = 0;
  virtual void ResumeCategory(std::string_view category, float fadeIn) = 0;
  virtual void StopAll(float fadeOut) = 0;
  virtual void PauseAll(float fadeOut) = 0;
  // Resumes everything, whatever paused it (all, a category, the music).
  virtual void ResumeAll(float fadeIn) = 0;

  // Null for a name the toolkit does not have. The category lives as long as
  // the toolkit.
  virtual AudioCategory* GetCategory(std::string_view name) = 0;
  // Playing audio of that category takes the category's volume at once.
  virtual void ApplyCategoryVolume(const AudioCategory& category) = 0;

  // ---- what plays now (tests, tools) ----
  int CountPlaying(std::string_view id) const;
  std::string MusicId() const;  // empty when no music plays

  // ---- observers (transcript, tools) ----
  using Observer = std::function<void(std::string_view kind, std::string_view rest)>;
  int AddObserver(Observer observer);  // returns an id for RemoveObserver
  void RemoveObserver(int id);

 protected:
  // Every instance playing now, in start order.
  virtual void ForEachPlaying(const std::function<void(const AudioInstance&)>& visit) const = 0;
  void Report(std::string_view kind, std::string_view rest);
  // "sound ID VOLUME" and "music ID" lines.
  void ReportSound(std::string_view id, float volume);
  void ReportMusic(std::string_view id);

 private:
  std::vector<std::pair<int, Observer>> observers_;
  int nextObserverId_ = 1;
};

// Volume as the transcript writes it: shortest text that reads back as the
// same float ("1", "0.5", "0.3").
std::string FormatVolume(float volume);

// The current toolkit of the process (the caller keeps ownership; nullptr:
// none). Returns the previous one.
AudioToolkit* SetAudioToolkit(AudioToolkit* toolkit);
AudioToolkit* CurrentAudioToolkit();
// The current toolkit; throws std::logic_error when none is set.
AudioToolkit& Audio();

}  // namespace eng
