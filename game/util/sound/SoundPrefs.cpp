/*
 * Keeps a level and a mute flag per channel in the preferences and turns them into category
 * volumes. Both setters store first and then call Apply, which recomputes both channels from what
 * is stored. Apply goes through AudioManager::Instance(), so a manager must have been created
 * before, or it throws.
 */
#include "util/sound/SoundPrefs.h"

#include <algorithm>
#include <string>

#include "engine/audio/audio_items.h"
#include "engine/base/prefs.h"
#include "util/sound/AudioManager.h"

namespace {

std::string_view Category(SoundPrefs::Channel c) { return c == SoundPrefs::Channel::Music ? "Music" : "Sound"; }
std::string LevelKey(SoundPrefs::Channel c) { return std::string(Category(c)) + "Level"; }
std::string MuteKey(SoundPrefs::Channel c) { return std::string(Category(c)) + "Mute"; }

// The category's volume in the audio asset: what level 10 plays at.
float ShippedVolume(std::string_view category) {
  // Read from the asset and not from AudioManager, whose volume is already scaled: applying level
  // 5 twice would halve it twice.
  for (const auto& [name, volume] : eng::AudioItems::Load().categories)
    if (name == category) return volume;
  return 1;
}

}  // namespace

int SoundPrefs::Level(Channel channel) {
  return std::clamp(eng::Prefs::GetInt(LevelKey(channel), kMaxLevel), 0, kMaxLevel);
}

bool SoundPrefs::Muted(Channel channel) { return eng::Prefs::GetInt(MuteKey(channel), 0) != 0; }

void SoundPrefs::SetLevel(Channel channel, int level) {
  eng::Prefs::SetInt(LevelKey(channel), std::clamp(level, 0, kMaxLevel));
  Apply();
}

void SoundPrefs::SetMuted(Channel channel, bool muted) {
  eng::Prefs::SetInt(MuteKey(channel), muted ? 1 : 0);
  Apply();
}

void SoundPrefs::Apply() {
  AudioManager& audio = AudioManager::Instance();
  for (Channel c : {Channel::Music, Channel::Sound}) {
    // With a shipped volume of 0.8, level 5 gives 0.8 * 5 / 10 = 0.4. Muting leaves the stored
    // level alone, so unmuting brings it back.
    float volume = Muted(c) ? 0.0f : ShippedVolume(Category(c)) * static_cast<float>(Level(c)) / kMaxLevel;
    if (c == Channel::Music)
      audio.SetMusicVolume(volume);
    else
      audio.SetSoundVolume(volume);
  }
}
