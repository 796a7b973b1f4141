#pragma once
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "util/sound/MusicName.h"
#include "util/sound/SoundName.h"

// The game's one front for sound: names become audio ids for the audio
// toolkit, which does all the playing. Volumes live only in the toolkit's
// categories "Music" and "Sound".
class AudioManager : public eng::Component {
 public:
  // The manager of the scene; throws when no scene has one.
  static AudioManager& Instance();
  static inline eng::Ref<eng::SceneObject> AudioPool;  // every sound plays under this object

  void Init() {}

  float MusicVolume() const;
  void SetMusicVolume(float volume);
  float SoundVolume() const;
  void SetSoundVolume(float volume);

  void PlaySound(const std::string& audioId, float volumn);
  void PlaySound(SoundName soundName, bool isPlayer);
  void PlaySoundByName(std::string_view soundName);
  void StopSound(SoundName soundName);
  void StopSoundByName(std::string_view soundName);
  void PlayMusic(MusicName musicName);
  void PlayMusicByName(std::string_view musicName);
  void StopMusic();
  void PauseMusic();
  void UnPauseMusic();
  void PauseSound();
  void UnPauseSound();
  void StopAll();
  void PauseAll();
  void UnPauseAll();

  void OnCreate() override;

 private:
  void StopSound(std::string_view audioId);
  void PlayMusic(std::string_view audioId);
  static float Volume(std::string_view category);
  static void SetVolume(std::string_view category, float volume);

  static inline eng::Ref<AudioManager> _instance;
};
