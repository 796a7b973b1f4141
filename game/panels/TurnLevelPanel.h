#pragma once
#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "frame/BasePanel.h"
#include "platform/ADSpot.h"

// The challenge offer for a passed level: 20 hearts when the player has
// them, a rewarded video otherwise. Accepting parks the current level in
// SaveLevel and plays the chosen one; the win or fail panel puts it back.
class TurnLevelPanel : public BasePanel {
 public:
  static constexpr int kPrice = 20;  // hearts needed for the heart offer, and paid for it
  static constexpr const char* kHeartText = "使用爱心挑战关卡？";
  static constexpr const char* kVideoText = "爱心不够了！\n观看视频挑战关卡？";

  eng::Ref<eng::Button> Btn_Continue;  // accept
  eng::Ref<eng::Button> Btn_Back;      // back to the level select
  eng::Sprite Ad;                      // the accept button when a video is needed
  eng::Sprite NoAd;                    // the accept button when hearts pay
  eng::Ref<eng::Label> Text;           // the offer
  eng::Ref<eng::Label> LevelText;      // optional: the level offered, "挑战第N关"
  eng::Ref<eng::Label> CoinText;       // optional: the player's hearts

  int _level = 0;  // the level offered; written by the level select before it opens the panel

  void OpenPanel() override;
  void ClosePanel() override;
  // Decides the offer for this opening.
  void UpdataMes();
  void BtnConTinue_OnClick();
  void BtnBack_OnClick();

  bool IsVideoOffer() const { return Isad; }

  void OnCreate() override;
  static void Describe(eng::TypeBuilder<TurnLevelPanel>& t);

 private:
  void StartChallenge();
  void VideoReward(bool isSuccess);

  bool Isad = false;                           // the offer of this opening needs a video
  eng::Ref<eng::Image> BtnImage;               // Btn_Continue's image
  ADSpot openedAt_ = ADSpot::TurnPanelEnough;  // the spot of this opening's ad, closed with the panel
};
