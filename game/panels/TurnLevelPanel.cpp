/*
 * Each opening compares the stored hearts with the price and keeps the outcome in Isad, which the
 * accept button reads later. A heart offer pays and starts at once; a video offer passes a
 * callback to the ad manager and starts only if success comes back while the panel is still
 * showing. Both roads meet in StartChallenge, which rewrites and saves the level record, opens the
 * chat and closes this panel. _level must be set before OpenPanel, because the texts, the events
 * and the new current level read it.
 */
#include "panels/TurnLevelPanel.h"

#include <string>

#include "chat/ChatUIpanel.h"
#include "data/PlayerData.h"
#include "frame/UIManager.h"
#include "platform/AdManager.h"
#include "platform/SendEventService.h"
#include "util/Saturating.h"

using EventType = CollectInfoEvent::EventType;

void TurnLevelPanel::Describe(eng::TypeBuilder<TurnLevelPanel>& t) {
  t.Base<BasePanel>()
      .Field("Btn_Continue", &TurnLevelPanel::Btn_Continue)
      .Field("Btn_Back", &TurnLevelPanel::Btn_Back)
      .Field("Ad", &TurnLevelPanel::Ad)
      .Field("NoAd", &TurnLevelPanel::NoAd)
      .Field("Text", &TurnLevelPanel::Text)
      .Field("LevelText", &TurnLevelPanel::LevelText)
      .Field("CoinText", &TurnLevelPanel::CoinText);
}

void TurnLevelPanel::OnCreate() {
  Btn_Continue->AddClickListener([this] { BtnConTinue_OnClick(); });
  Btn_Back->AddClickListener([this] { BtnBack_OnClick(); });
  // Looked up once and required here, so UpdataMes can use BtnImage without a check.
  eng::Image* image = Btn_Continue->GetComponent<eng::Image>();
  if (!image)
    throw std::runtime_error("TurnLevelPanel needs an Image beside Btn_Continue on " + Btn_Continue->Object().Path());
  BtnImage = image->ref<eng::Image>();
}

void TurnLevelPanel::OpenPanel() {
  BasePanel::OpenPanel();
  UpdataMes();
}

void TurnLevelPanel::UpdataMes() {
  int coins = PlayerData::Instance().CurCoin();
  if (eng::Label* label = LevelText.get()) label->SetText("挑战第" + std::to_string(_level) + "关");
  if (eng::Label* label = CoinText.get()) label->SetText(std::to_string(coins));
  // Exactly 20 hearts still make the heart offer; 19 make the video offer.
  if (coins >= kPrice) {
    Isad = false;
    Text->SetText(kHeartText);
    BtnImage->SetSprite(NoAd);
    openedAt_ = ADSpot::TurnPanelEnough;
  } else {
    Isad = true;
    Text->SetText(kVideoText);
    BtnImage->SetSprite(Ad);
    openedAt_ = ADSpot::TurnPanelNoEnough;
    // The ADChoose events follow the video road only; a heart payment is reported as LevelChoose
    // instead.
    SendEventService::Instance().TriggerEvent(EventType::ADChooseShow, EventHelperData::Level(_level));
  }
  // openedAt_ is set in both branches above, so ClosePanel closes the ad at the spot this opening
  // used.
  AdManager::Instance().ShowAD(openedAt_, nullptr, false);
}

void TurnLevelPanel::ClosePanel() {
  BasePanel::ClosePanel();
  // No medium native ad may stay over the level select.
  AdManager::Instance().CloseAD(ADType::NativeAD_M_End, openedAt_);
}

void TurnLevelPanel::BtnConTinue_OnClick() {
  EventHelperData data = EventHelperData::Level(_level);
  if (Isad) {
    SendEventService::Instance().TriggerEvent(EventType::ADChooseClick, data);
    // The answer may come after the panel is destroyed, so the callback holds a ref and checks it
    // instead of capturing this.
    AdManager::Instance().ShowAD(
        ADSpot::TurnButton,
        [self = ref<TurnLevelPanel>()](bool ok) {
          if (TurnLevelPanel* panel = self.get()) panel->VideoReward(ok);
        },
        false);
    return;
  }
  auto& record = PlayerData::Instance();
  // Only the record in memory changes here; StartChallenge saves it together with the parked
  // level.
  record.SetCurCoin(SaturatingAdd(record.CurCoin(), -kPrice));
  SendEventService::Instance().TriggerEvent(EventType::LevelChoose, data);
  StartChallenge();
}

void TurnLevelPanel::VideoReward(bool isSuccess) {
  if (!isSuccess) return;  // nothing taken; the offer stays up and may be tried again
  EventHelperData data = EventHelperData::Level(_level);
  SendEventService::Instance().TriggerEvent(EventType::ADChooseFinish, data);
  if (!m_IsShowing) {
    // The player left the offer while the video played and may be in another
    // level (or another challenge) by now: parking the current level then
    // would overwrite the furthest level with the one being played.
    eng::Log::Info("challenge video reward after the challenge panel closed: level " + std::to_string(_level) +
                   " not started");
    return;
  }
  StartChallenge();
}

void TurnLevelPanel::StartChallenge() {
  auto& record = PlayerData::Instance();
  // Park first, then overwrite: with current level 12 and offer 5, SaveLevel becomes 12 and
  // CurLevel 5. In the reverse order both would be 5 and the furthest level lost.
  record.SetSaveLevel(record.CurLevel());
  record.SetCurLevel(_level);
  record.SetTurnLevel(true);
  record.SavePlayerData();  // the hearts paid and the parked level, whatever happens next
  UIManager::Instance().ChatUIpanel->OpenPanel();
  ClosePanel();
}

void TurnLevelPanel::BtnBack_OnClick() {
  ClosePanel();
  UIManager::Instance().LevelPanel->OpenPanel();
}
