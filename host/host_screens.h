#pragma once
// What the desktop host shows over the game: fake ads, the exit dialog, the
// more-games and about screens and toasts. They are scene objects under one
// root, "DesktopHost", kept across scene loads and so drawn after (above)
// the game's scene, and hit first. Its children are layers, bottom to top:
// "Natives" (strips and cards), "FullScreen" (videos, interstitials),
// "Screens" (exit dialog, more games, about) and "Toasts".
//
// Buttons a scenario clicks by name:
//   DesktopHost/RewardVideoAD/Btn_Close     an ad's close button (object named by its kind)
//   DesktopHost/ExitDialog/Btn_Confirm      quit the game;  .../Btn_Cancel  stay
//   DesktopHost/MoreGame/Btn_Close, DesktopHost/AboutInfo/Btn_Close
#include <functional>
#include <string>

#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "host/ad_kinds.h"

namespace host {

// A fake ad on screen. Full-screen ads count down: a video earns its reward
// when its countdown ends; an interstitial only shows its seconds.
class FakeAd : public eng::Component {
 public:
  const AdKind* kind = nullptr;
  std::string spot;
  float seconds = 0;                     // countdown length
  float remaining = 0;                   // seconds left; 0 once it ran out
  bool ended = false;                    // the countdown ran out
  std::function<void(FakeAd&)> onEnded;  // once, when the countdown runs out

  void OnFrame(float dt) override;
  void UpdateCountdown();

  eng::Ref<eng::Label> countdown;
  eng::Ref<eng::Label> hint;
  eng::Ref<eng::SceneObject> progress;  // the video's progress bar fill
};

// Hides itself once its time is up.
class ToastView : public eng::Component {
 public:
  float remaining = 0;  // seconds
  void OnFrame(float dt) override;
};

class Screens {
 public:
  enum class Layer { Natives, FullScreen, Screens, Toasts };
  // The layer in the current engine's world, made on first use (and again
  // after a world has gone).
  eng::SceneObject& LayerObject(Layer layer);

  // Builders; each returns the new object's root. `onClose` runs when its
  // close button is clicked (the caller removes the object).
  FakeAd& Ad(const AdKind& kind, const std::string& spot, float seconds, const std::function<void()>& onClose,
             const std::function<void()>& onClickAd);
  eng::SceneObject& ExitDialog(const std::function<void()>& onConfirm, const std::function<void()>& onCancel);
  eng::SceneObject& MoreGames(const std::function<void()>& onClose, const std::function<void()>& onPlay);
  eng::SceneObject& About(const std::function<void()>& onClose);
  // Replaces a toast still showing.
  void Toast(const std::string& text, float seconds);

 private:
  eng::Ref<eng::SceneObject> root_;
  eng::Ref<eng::SceneObject> layers_[4];
  eng::Ref<eng::SceneObject> toast_;
};

// Takes an object away after the current event (hidden at once, destroyed
// at the start of the next frame): a click listener may remove its own button.
void Remove(eng::SceneObject& object);

}  // namespace host
