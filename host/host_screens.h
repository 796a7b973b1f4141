#pragma once
// What the desktop host shows over the game: fake ads, the exit dialog, the
// more-games and about screens and toasts. They are scene objects under one
// root, "DesktopHost", kept across scene loads and so drawn after (above)
// the game's scene, and hit first. Its children are layers, bottom to top:
// "Natives" (strips and cards), "FullScreen" (videos, interstitials),
// "Screens" (exit dialog, more games, about) and "Toasts".
//
// Ads stay off what the player reads and taps. The host keeps a band of its
// own, kAdBand units tall, under the game's 720 x 1280 screen (the window
// grows by it; the game's screen keeps its size and its tap pixels): the
// banner strip lies along its bottom and the large card the game shows on
// its timer above that. A card a panel asks for sits in the room that panel
// leaves under its own card, and goes with every other native card at its
// spot when the game closes one there. Full-screen ads and the host's
// screens cover the band too.
//
// Buttons a scenario clicks by name:
//   DesktopHost/RewardVideoAD/Btn_Close     an ad's close button (object named by its kind)
//   DesktopHost/ExitDialog/Btn_Confirm      quit the game;  .../Btn_Cancel  stay
//   DesktopHost/MoreGame/Btn_Close, DesktopHost/AboutInfo/Btn_Close   (the back key too)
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
  // Every frame while a video's bar fills, else when the seconds shown change.
  eng::Due NextDue(double now) const override;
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
  // It stands still until its fade begins.
  eng::Due NextDue(double now) const override;
};

// World units of the host's band below the game's screen (World::BottomBand).
inline constexpr float kAdBand = 240;

class Screens {
 public:
  enum class Layer { Natives, FullScreen, Screens, Toasts };
  // The layer in the current engine's world, made on first use (and again
  // after a world has gone).
  eng::SceneObject& LayerObject(Layer layer);

  // The band's own background under the game's screen, once.
  void Band();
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
  eng::Ref<eng::SceneObject> band_;
};

// Takes an object away after the current event (hidden at once, destroyed
// at the start of the next frame): a click listener may remove its own button.
void Remove(eng::SceneObject& object);

}  // namespace host
