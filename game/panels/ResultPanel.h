#pragma once
#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "frame/BasePanel.h"

// The heart reward after a win: 10 hearts for the plain button, 20 after a
// rewarded video. A payment flies copies of the heart icon from the pressed
// button to the icon, shakes it, counts the label up and, a second later,
// hands over to the level select.
class ResultPanel : public BasePanel {
 public:
  static constexpr int kPlainHearts = 10, kPlainCopies = 5;
  static constexpr int kVideoHearts = 20, kVideoCopies = 10;

  eng::Ref<eng::Button> Btn_Ad;     // watch a video for 20 hearts
  eng::Ref<eng::Button> Btn;        // take 10 hearts
  eng::Ref<eng::Label> CoinNum;     // the heart count
  eng::Ref<eng::SceneObject> Coin;  // the heart icon: what every flying heart copies and flies to
  int Begin = -100;                 // lowest burst offset, inclusive, per axis, in the pressed button's local units
  int Stop = 100;                   // highest burst offset, exclusive
  eng::Ref<eng::ParticleEffect> TX_Open;  // played at every opening

  void OpenPanel() override;
  void ClosePanel() override;
  // Starts one batch of flying hearts (and switches both buttons off until the next opening).
  void FlytoCoin(bool IsAd);
  void CoinMove(eng::SceneObject& coin, eng::Transform& LastPos, eng::SceneObject& Button, int x, int y, bool islast,
                bool IsAd);
  // Waits 1 s, then hands over to the level select.
  eng::Routine TurnPanel();

  void OnCreate() override;
  static void Describe(eng::TypeBuilder<ResultPanel>& t);

 private:
  void Btn_OnClick();
  void Btn_Ad_OnClick();
  void VideoReward(bool isSuccess);
  void Arrive(const eng::Ref<eng::SceneObject>& coin, bool islast, bool IsAd);
  void Reward(bool IsAd);

  // Coin's place in the scene. A shake ends where it began, so two batches
  // whose shakes overlap would leave the icon off its place without it.
  eng::Vec3 coinHome_{};
};
