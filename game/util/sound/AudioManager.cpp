/*
 * Every play call ends in one of the two audio id overloads, which pass the id to the toolkit
 * together with the pool's transform. Enum overloads look the id up first, and the play calls by
 * name parse their text into an enum value before that. OnCreate fills the static references to
 * the manager and its pool, so it has to run before Instance() can answer. Volume calls go by
 * category and touch no single sound.
 */
#include "util/sound/AudioManager.h"

#include <stdexcept>

#include "engine/audio/audio_toolkit.h"
#include "util/ValueNames.h"

namespace {
// The position is the enum value: SoundName::click0 is 5 and finds the sixth entry. A new sound
// needs the same place here and in the enum, or values play the wrong id.
constexpr std::string_view kSoundNames[] = {"click", "love", "lose", "notice", "win", "click0", "explode"};
}

// A number outside the table gives an empty name instead of reading past the end.
std::string_view Name(SoundName sound) {
  const auto* name = value_names::EntryOf(kSoundNames, sound);
  return name ? *name : std::string_view{};
}

std::optional<SoundName> ParseSoundName(std::string_view name) {
  return value_names::Parse<SoundName>(kSoundNames, name);
}

std::string_view Name(MusicName music) { return music == MusicName::bg ? "bg" : std::string_view{}; }

std::optional<MusicName> ParseMusicName(std::string_view name) {
  if (name == "bg") return MusicName::bg;
  return std::nullopt;
}

AudioManager& AudioManager::Instance() {
  AudioManager* m = _instance.get();
  if (!m) throw std::runtime_error("AudioManager.Instance: no scene has an AudioManager");
  return *m;
}

// If a second manager is created, it replaces the first one here, and later sounds use its object
// as the pool.
void AudioManager::OnCreate() {
  _instance = ref<AudioManager>();
  AudioPool = Object().ref();
}

float AudioManager::Volume(std::string_view category) {
  eng::AudioCategory* c = eng::Audio().GetCategory(category);
  if (!c) throw std::runtime_error("the audio toolkit has no category " + std::string(category));
  return c->Volume();
}

void AudioManager::SetVolume(std::string_view category, float volume) {
  eng::AudioCategory* c = eng::Audio().GetCategory(category);
  if (!c) throw std::runtime_error("the audio toolkit has no category " + std::string(category));
  // The category takes the new volume first, as the next call hands over the category and not the
  // number.
  c->SetVolume(volume);
  eng::Audio().ApplyCategoryVolume(*c);
}

float AudioManager::MusicVolume() const { return Volume("Music"); }
void AudioManager::SetMusicVolume(float volume) { SetVolume("Music", volume); }
float AudioManager::SoundVolume() const { return Volume("Sound"); }
void AudioManager::SetSoundVolume(float volume) { SetVolume("Sound", volume); }

void AudioManager::PlaySound(const std::string& audioId, float volumn) {
  // Without a pool object the toolkit gets a null parent.
  eng::SceneObject* pool = AudioPool.get();
  eng::Audio().PlaySound(audioId, pool ? &pool->GetTransform() : nullptr, volumn, 0, 0);
}

void AudioManager::PlaySound(SoundName soundName, bool isPlayer) {
  PlaySound(std::string(Name(soundName)), isPlayer ? 1.0f : 0.5f);
}

// Plays at the player's full 1.0. Empty text is a silent no-op, while an unknown name throws, so
// "Click" fails where "click" plays.
void AudioManager::PlaySoundByName(std::string_view soundName) {
  if (soundName.empty()) return;
  auto sound = ParseSoundName(soundName);
  if (!sound) throw std::invalid_argument("no sound named " + std::string(soundName));
  PlaySound(*sound, true);
}

void AudioManager::StopSound(std::string_view audioId) { eng::Audio().Stop(audioId); }
void AudioManager::StopSound(SoundName soundName) { StopSound(Name(soundName)); }

void AudioManager::StopSoundByName(std::string_view soundName) {
  if (soundName.empty()) return;
  // The text goes on unparsed, so unlike PlaySoundByName an unknown name does not throw here.
  StopSound(soundName);
}

void AudioManager::PlayMusic(std::string_view audioId) {
  eng::SceneObject* pool = AudioPool.get();
  eng::Audio().PlayMusic(audioId, pool ? &pool->GetTransform() : nullptr, 1.0f, 0, 0);
}

void AudioManager::PlayMusic(MusicName musicName) { PlayMusic(Name(musicName)); }

void AudioManager::PlayMusicByName(std::string_view musicName) {
  if (musicName.empty()) return;
  auto music = ParseMusicName(musicName);
  if (!music) throw std::invalid_argument("no music named " + std::string(musicName));
  PlayMusic(*music);
}

void AudioManager::StopMusic() { eng::Audio().StopMusic(0); }
void AudioManager::PauseMusic() { eng::Audio().PauseMusic(0); }
void AudioManager::UnPauseMusic() { eng::Audio().ResumeMusic(0); }
void AudioManager::PauseSound() { eng::Audio().PauseCategory("Sound", 0); }
void AudioManager::UnPauseSound() { eng::Audio().ResumeCategory("Sound", 0); }
void AudioManager::StopAll() { eng::Audio().StopAll(0); }
void AudioManager::PauseAll() { eng::Audio().PauseAll(0); }
void AudioManager::UnPauseAll() { eng::Audio().ResumeAll(0); }
