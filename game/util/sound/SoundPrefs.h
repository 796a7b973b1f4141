#pragma once
#include <string_view>

#include "engine/engine.h"

// The player's sound settings: for the music and for the sounds, a level
// 0..10 and a mute switch, kept in the preferences. A level scales the
// category's volume from the audio asset (10, the default, plays it as
// shipped); muted plays nothing. On the sound pool's object it applies the
// settings when the game scene is created.
class SoundPrefs : public eng::Component {
 public:
  enum class Channel { Music, Sound };
  static constexpr int kMaxLevel = 10;

  static int Level(Channel channel);  // a stored value outside 0..10 reads as the nearest end
  static bool Muted(Channel channel);
  // Each saves at once and applies to the toolkit.
  static void SetLevel(Channel channel, int level);
  static void SetMuted(Channel channel, bool muted);
  // The stored settings onto the toolkit's categories.
  static void Apply();

  void OnCreate() override { Apply(); }
  static void Describe(eng::TypeBuilder<SoundPrefs>&) {}
};
