#pragma once
// The audio toolkit on SDL_mixer, for windowed runs. Every playing instance
// is a mixer channel; the music track has a reserved channel of its own, so
// pausing and volumes work the same for both. Clips are the items' WAV files,
// loaded on first play and kept; a clip that cannot be loaded plays nothing
// and is logged at warning level once.
//
// SDL_mixer starts channels at once and from the beginning, so delays and
// start offsets are done here: a delayed instance waits for Advance, an
// offset one plays from that point of the decoded clip (a looping one starts
// from its beginning). Stops fade out with the mixer; pauses and resumes act
// at once.
//
// Advance(dt) must be called once a frame: it starts delayed instances, stops
// those whose parent is gone and forgets the finished ones.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_items.h"
#include "engine/audio/audio_toolkit.h"
#include "engine/scene/due.h"
#include "engine/scene/ref.h"

struct Mix_Chunk;

namespace eng {

class SdlAudio : public AudioToolkit {
 public:
  // Opens the default audio device (starting SDL's audio subsystem when
  // nobody has). Throws std::runtime_error with SDL's reason when it fails,
  // std::logic_error when another SdlAudio is open.
  explicit SdlAudio(AudioItems items);
  // Without the device yet: opening one takes a tenth of a second or more,
  // which a window must not wait for before its first frame. Until
  // OpenDevice, what is played waits as a delayed instance does.
  struct Deferred {};
  SdlAudio(AudioItems items, Deferred);
  // Opens the device; the waiting instances start at the next Advance.
  // Throws as the constructor; the toolkit then plays nothing from now on.
  void OpenDevice();
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  struct Instance : AudioInstance {
    int channel = -1;  // mixer channel; -1 while its delay runs
  };
  // What plays now, in start order (as of the last Advance for instances
  // that ended by themselves since).
  std::vector<Instance> Instances() const;

  static constexpr int kMusicChannel = 0;

  void Advance(float dt);
  // When the next delayed instance starts (as of game time `now`); the mixer
  // plays the started ones by itself.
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
  struct Voice {
    Instance state;
    bool loop = false;
    float delay = 0;      // seconds left before it starts
    float startTime = 0;  // seconds into the clip
    Ref<Transform> parentRef;
    bool hasParent = false;
    bool stopping = false;             // fading out: no longer counted as playing
    Mix_Chunk* offsetChunk = nullptr;  // a view into the clip when playing from an offset; ours to free
  };
  Mix_Chunk* Clip(const AudioItem& item);
  bool Start(std::string_view id, Transform* parent, float volume, float delay, float startTime, bool music);
  bool Launch(Voice& voice);  // false: nothing to play
  void ApplyVolume(const Voice& voice) const;
  bool WantsPause(const Voice& voice) const;
  void SyncPauses();
  bool Alive(const Voice& voice) const { return !voice.hasParent || voice.parentRef.get() != nullptr; }
  // Halts (fadeOut <= 0) or fades out the voices that match.
  template <class Pred>
  void StopWhere(Pred pred, float fadeOut);
  void Forget(Voice& voice);  // its channel is silent: free what it holds
  void ForgetFinished();

  AudioItems items_;
  std::vector<AudioCategory> categories_;  // sized once: addresses stay
  std::vector<Voice> voices_;
  std::map<std::string, Mix_Chunk*, std::less<>> clips_;  // by item id; null when it failed to load
  int frameBytes_ = 4;                                    // bytes of one sample frame on the device
  int bytesPerSecond_ = 176400;
  bool ownsSubsystem_ = false;
  enum class Device { Waiting, Open, Failed } device_ = Device::Waiting;
  bool allPaused_ = false;
  bool musicPaused_ = false;
  std::set<std::string, std::less<>> pausedCategories_;
};

}  // namespace eng
