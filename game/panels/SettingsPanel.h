#pragma once
#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "util/sound/SoundPrefs.h"

// A small window over the level select: music and sound, each a level with
// a step down and up and a mute switch, saved as they change. It is not one
// of the game's panels: opening it hands nothing over, and the level select
// stays open beneath it.
class SettingsPanel : public eng::Component {
 public:
  eng::Ref<eng::Button> Btn_Settings;  // on the level select: opens the window
  eng::Ref<eng::SceneObject> Window;   // shown while open; covers the level select
  eng::Ref<eng::Button> Btn_Close;
  eng::Ref<eng::Button> Btn_MusicDown, Btn_MusicUp, Btn_MusicMute;
  eng::Ref<eng::Label> MusicValue, MusicMuteText;
  eng::Ref<eng::Button> Btn_SoundDown, Btn_SoundUp, Btn_SoundMute;
  eng::Ref<eng::Label> SoundValue, SoundMuteText;

  static constexpr const char* kMuteOff = "静音：关";
  static constexpr const char* kMuteOn = "静音：开";
  static constexpr eng::Color kMutedTint{0.55f, 0.57f, 0.62f, 1};  // the mute switch while on
  static constexpr float kMutedAlpha = 0.4f;                       // the level of a muted channel

  void Open();
  void Close();
  bool IsOpen() const;

  void OnCreate() override;
  static void Describe(eng::TypeBuilder<SettingsPanel>& t);

 private:
  void Step(SoundPrefs::Channel channel, int by);
  void ToggleMute(SoundPrefs::Channel channel);
  // The labels from the stored settings.
  void Refresh();
};
