/*
 * Opening fills the win card, reports the first win and asks for the ad; closing removes that ad
 * and, after a challenge, restores the parked level. The button closes this panel before it opens
 * the result panel, so the level record is already restored by then.
 */
#include "panels/WinPanel.h"

#include "data/PlayerData.h"
#include "frame/UIManager.h"
#include "panels/EndingQuote.h"
#include "platform/AdManager.h"
#include "platform/SendEventService.h"
#include "util/sound/AudioManager.h"

void WinPanel::OnCreate() {
  Btn->AddClickListener([this] { Btn_OnClick(); });
  // The scene's words are kept before the first opening overwrites them, as each opening passes
  // them on again.
  if (eng::Label* quote = Quote.get()) sceneQuote_ = quote->Text();
  if (eng::Label* title = Title.get()) sceneTitle_ = title->Text();
}

void WinPanel::OpenPanel() {
  BasePanel::OpenPanel();
  if (eng::Label* title = Title.get()) title->SetText(EndingTitle(1, sceneTitle_));
  if (eng::Label* quote = Quote.get()) quote->SetText(EndingQuote(1, sceneQuote_));
  auto& record = PlayerData::Instance().playerData;
  if (record._isFirstPlayGameAndLoadWinPanel) {
    SendEventService::Instance().TriggerEvent(CollectInfoEvent::EventType::FirstPlayGameAndLoadWinPanel,
                                              EventHelperData{});
    record._isFirstPlayGameAndLoadWinPanel = false;
  }
  AdManager::Instance().ShowAD(ADSpot::WinPanel, nullptr, false);
  AudioManager::Instance().PlaySound(SoundName::win, true);
}

void WinPanel::ClosePanel() {
  BasePanel::ClosePanel();
  AdManager::Instance().CloseAD(ADType::NativeAD_M_End, ADSpot::WinPanel);
  // TurnLevel stays set: the level select clears it when the furthest level starts.
  auto& data = PlayerData::Instance();
  if (data.TurnLevel()) {
    // With level 12 parked and 5 just played, CurLevel returns to 12. Closing again would write
    // the same 12, since SaveLevel is left as it is.
    data.SetCurLevel(data.SaveLevel());
    data.SavePlayerData();
  }
}

void WinPanel::Btn_OnClick() {
  ClosePanel();
  UIManager::Instance().ResultPanel->OpenPanel();
  AudioManager::Instance().PlaySound(SoundName::click, true);
}
