/*
 * Lets the player change music and sound volume in a window. The volumes are not held here: the
 * step and mute buttons write to SoundPrefs, and Refresh then reads everything back to redraw both
 * rows. A new way of changing a preference must therefore end in Refresh too, or the window keeps
 * showing old values.
 */
#include "panels/SettingsPanel.h"

#include <string>
#include <utility>

#include "frame/TransformEx.h"
#include "util/sound/AudioManager.h"

using Channel = SoundPrefs::Channel;

void SettingsPanel::Describe(eng::TypeBuilder<SettingsPanel>& t) {
  t.Field("Btn_Settings", &SettingsPanel::Btn_Settings)
      .Field("Window", &SettingsPanel::Window)
      .Field("Btn_Close", &SettingsPanel::Btn_Close)
      .Field("Btn_MusicDown", &SettingsPanel::Btn_MusicDown)
      .Field("Btn_MusicUp", &SettingsPanel::Btn_MusicUp)
      .Field("Btn_MusicMute", &SettingsPanel::Btn_MusicMute)
      .Field("MusicValue", &SettingsPanel::MusicValue)
      .Field("MusicMuteText", &SettingsPanel::MusicMuteText)
      .Field("Btn_SoundDown", &SettingsPanel::Btn_SoundDown)
      .Field("Btn_SoundUp", &SettingsPanel::Btn_SoundUp)
      .Field("Btn_SoundMute", &SettingsPanel::Btn_SoundMute)
      .Field("SoundValue", &SettingsPanel::SoundValue)
      .Field("SoundMuteText", &SettingsPanel::SoundMuteText);
}

void SettingsPanel::OnCreate() {
  Btn_Settings->AddClickListener([this] { Open(); });
  Btn_Close->AddClickListener([this] { Close(); });
  Btn_MusicDown->AddClickListener([this] { Step(Channel::Music, -1); });
  Btn_MusicUp->AddClickListener([this] { Step(Channel::Music, 1); });
  Btn_MusicMute->AddClickListener([this] { ToggleMute(Channel::Music); });
  Btn_SoundDown->AddClickListener([this] { Step(Channel::Sound, -1); });
  Btn_SoundUp->AddClickListener([this] { Step(Channel::Sound, 1); });
  Btn_SoundMute->AddClickListener([this] { ToggleMute(Channel::Sound); });
}

// Asks the window itself instead of keeping a flag, so it cannot disagree with what the scene set
// up. Without a window it is false. LevelPanel asks this before a swipe may turn its page.
bool SettingsPanel::IsOpen() const {
  const eng::SceneObject* w = Window.get();
  return w && w->ActiveSelf();
}

void SettingsPanel::Open() {
  // Drawn before the window is shown, so it opens with the current values.
  Refresh();
  TransformEx::SetActiveEx(Window.get(), true);
  AudioManager::Instance().PlaySound(SoundName::click, true);
}

void SettingsPanel::Close() {
  TransformEx::SetActiveEx(Window.get(), false);
  AudioManager::Instance().PlaySound(SoundName::click, true);
}

void SettingsPanel::Step(Channel channel, int by) {
  // At either end of the range Refresh has switched the matching button off, so a press does not
  // lead below 0 or above kMaxLevel.
  SoundPrefs::SetLevel(channel, SoundPrefs::Level(channel) + by);
  Refresh();
  // The click sounds at the new sound volume, so the player hears the step.
  AudioManager::Instance().PlaySound(SoundName::click, true);
}

void SettingsPanel::ToggleMute(Channel channel) {
  // Muting writes its own flag, not a level of 0, so the row can go on showing the level, only
  // fainter.
  SoundPrefs::SetMuted(channel, !SoundPrefs::Muted(channel));
  Refresh();
  AudioManager::Instance().PlaySound(SoundName::click, true);
}

void SettingsPanel::Refresh() {
  // Draws one row, and is run for both channels so that they follow the same rules; a label or
  // button that is missing is skipped.
  auto show = [](eng::Label* value, eng::Label* mute, eng::Button* down, eng::Button* up, Channel c) {
    int level = SoundPrefs::Level(c);
    bool muted = SoundPrefs::Muted(c);
    if (value) {
      value->SetText(std::to_string(level));
      value->color.a = muted ? kMutedAlpha : 1.0f;  // a level that is not heard
    }
    if (mute) {
      mute->SetText(muted ? kMuteOn : kMuteOff);
      // The switch shows which way it stands: grey while muted.
      if (eng::SceneObject* o = mute->Object().Parent())
        if (auto* image = o->GetComponent<eng::Image>()) image->color = muted ? kMutedTint : eng::Color{1, 1, 1, 1};
    }
    // A step that cannot be taken is switched off (and so looks faded).
    for (auto [button, can] : {std::pair{down, level > 0}, std::pair{up, level < SoundPrefs::kMaxLevel}}) {
      // At level 0 down is off and up is on; at kMaxLevel it is the reverse. Mute plays no part,
      // so a muted channel can still be stepped.
      if (button) button->SetInteractable(can);
    }
  };
  show(MusicValue.get(), MusicMuteText.get(), Btn_MusicDown.get(), Btn_MusicUp.get(), Channel::Music);
  show(SoundValue.get(), SoundMuteText.get(), Btn_SoundDown.get(), Btn_SoundUp.get(), Channel::Sound);
}
