/*
 * Runs the card shown after a lost level. Creation wires the button and keeps the scene's title
 * and quote; each opening asks EndingTitle and EndingQuote for the words to show, then puts up the
 * ad that closing takes down again. The button's caption and its action both hang on PlayerData's
 * TurnLevel, so the two must keep testing the same flag.
 */
#include "panels/FailPanel.h"

#include "chat/ChatUIpanel.h"
#include "data/PlayerData.h"
#include "frame/UIManager.h"
#include "panels/EndingQuote.h"
#include "platform/AdManager.h"
#include "platform/SendEventService.h"
#include "util/sound/AudioManager.h"

void FailPanel::OnCreate() {
  Btn->AddClickListener([this] { Btn_OnClick(); });
  // Must be read before the first OpenPanel, which overwrites both labels; later openings then
  // fall back on these copies, not on the last ending's words.
  if (eng::Label* quote = Quote.get()) sceneQuote_ = quote->Text();
  if (eng::Label* title = Title.get()) sceneTitle_ = title->Text();
}

void FailPanel::OpenPanel() {
  BasePanel::OpenPanel();
  if (eng::Label* title = Title.get()) title->SetText(EndingTitle(2, sceneTitle_));
  if (eng::Label* quote = Quote.get()) quote->SetText(EndingQuote(2, sceneQuote_));
  auto& data = PlayerData::Instance();
  if (eng::Label* label = BtnText.get()) label->SetText(data.TurnLevel() ? kBackText : kRetryText);
  auto& record = data.playerData;
  if (record._isFirstPlayGameAndLoadFailPanel) {
    SendEventService::Instance().TriggerEvent(CollectInfoEvent::EventType::FirstPlayGameAndLoadFailPanel,
                                              EventHelperData{});
    record._isFirstPlayGameAndLoadFailPanel = false;
  }
  AdManager::Instance().ShowAD(ADSpot::FailPanel, nullptr, false);
  AudioManager::Instance().PlaySound(SoundName::lose, true);
}

void FailPanel::ClosePanel() {
  BasePanel::ClosePanel();
  AdManager::Instance().CloseAD(ADType::NativeAD_M_End, ADSpot::FailPanel);
}

void FailPanel::Btn_OnClick() {
  auto& data = PlayerData::Instance();
  auto& ui = UIManager::Instance();
  if (data.TurnLevel()) {
    // A lost challenge: TurnLevel stays set until the furthest level starts again.
    data.SetCurLevel(data.SaveLevel());
    data.SavePlayerData();
    ui.LevelPanel->OpenPanel();
  } else {
    ui.ChatUIpanel->OpenPanel();
  }
  ClosePanel();
  AudioManager::Instance().PlaySound(SoundName::click, true);
}
