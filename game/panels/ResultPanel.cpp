/*
 * Pays out hearts after a win and moves on to the level select. Both buttons lead into one chain:
 * FlytoCoin launches the copies, CoinMove flies each, Arrive waits for the last, Reward records
 * the hearts and counts the label up, and TurnPanel changes screens. From CoinMove on, each link
 * starts when the one before completes. A plain payment may run while a video is under way, so
 * VideoReward and the end of the count-up check m_IsShowing to see whether the panel has already
 * closed.
 */
#include "panels/ResultPanel.h"

#include <string>

#include "data/PlayerData.h"
#include "frame/UIManager.h"
#include "platform/AdManager.h"
#include "platform/SendEventService.h"
#include "util/Saturating.h"
#include "util/sound/AudioManager.h"

using EventType = CollectInfoEvent::EventType;

namespace {

// A payment that lands after the level select has opened is shown there too.
void RefreshLevelSelect() {
  // Redraws only while that panel is showing; InitButton updates its heart count and also puts it
  // back on the current level's page.
  if (!UIManager::HasInstance()) return;
  if (::LevelPanel* levels = UIManager::Instance().LevelPanel.get(); levels && levels->m_IsShowing)
    levels->InitButton();
}

void SwitchOn(const eng::Ref<eng::Button>& button, bool on) {
  if (eng::Button* b = button.get()) b->SetEnabled(on);
}

}  // namespace

void ResultPanel::Describe(eng::TypeBuilder<ResultPanel>& t) {
  t.Base<BasePanel>()
      .Field("Btn_Ad", &ResultPanel::Btn_Ad)
      .Field("Btn", &ResultPanel::Btn)
      .Field("CoinNum", &ResultPanel::CoinNum)
      .Field("Coin", &ResultPanel::Coin)
      .Field("Begin", &ResultPanel::Begin)
      .Field("Stop", &ResultPanel::Stop)
      .Field("TX_Open", &ResultPanel::TX_Open);
}

void ResultPanel::OnCreate() {
  Btn->AddClickListener([this] { Btn_OnClick(); });
  Btn_Ad->AddClickListener([this] { Btn_Ad_OnClick(); });
  coinHome_ = Coin->GetTransform().LocalPosition();
}

void ResultPanel::OpenPanel() {
  BasePanel::OpenPanel();
  auto& data = PlayerData::Instance();
  CoinNum->SetText(std::to_string(data.CurCoin()));
  // FlytoCoin turned both off at the last payment; without this a reopened panel could not be
  // used.
  SwitchOn(Btn, true);
  SwitchOn(Btn_Ad, true);
  if (eng::ParticleEffect* effect = TX_Open.get()) effect->Play();
  auto& record = data.playerData;
  if (record._isFirstPlayGameAndLoadResultPanel) {
    SendEventService::Instance().TriggerEvent(EventType::FirstPlayGameAndLoadResultPanel, EventHelperData{});
    record._isFirstPlayGameAndLoadResultPanel = false;
  }
  SendEventService::Instance().TriggerEvent(EventType::ADManyLoveShow,
                                            EventHelperData::Level(PlayerData::Instance().CurLevel()));
  AdManager::Instance().ShowAD(ADSpot::ResultPanel, nullptr, false);
  AudioManager::Instance().PlaySound(SoundName::explode, true);
}

void ResultPanel::ClosePanel() {
  BasePanel::ClosePanel();
  AdManager::Instance().CloseAD(ADType::NativeAD_M_End, ADSpot::ResultPanel);
}

void ResultPanel::Btn_OnClick() {
  FlytoCoin(false);
  AudioManager::Instance().PlaySound(SoundName::love, true);
}

void ResultPanel::Btn_Ad_OnClick() {
  SendEventService::Instance().TriggerEvent(EventType::ADManyLoveClick,
                                            EventHelperData::Level(PlayerData::Instance().CurLevel()));
  // The buttons stay on while the video is asked for and shown.
  AdManager::Instance().ShowAD(
      ADSpot::GetCoin,
      [self = ref<ResultPanel>()](bool ok) {
        // The answer may come after the panel is gone, hence a Ref looked up at that moment
        // instead of a captured this.
        if (ResultPanel* panel = self.get()) panel->VideoReward(ok);
      },
      false);
}

void ResultPanel::VideoReward(bool isSuccess) {
  // A false result pays nothing and starts no batch, so it leaves the buttons as they are.
  if (!isSuccess) return;
  SendEventService::Instance().TriggerEvent(EventType::ADManyLoveFinish,
                                            EventHelperData::Level(PlayerData::Instance().CurLevel()));
  AudioManager::Instance().PlaySound(SoundName::love, true);
  if (m_IsShowing) {
    FlytoCoin(true);
    return;
  }
  // The panel closed while the video played (the plain payment moved on):
  // nothing is left to fly over, but the video was watched and pays in full.
  auto& data = PlayerData::Instance();
  data.SetCurCoin(SaturatingAdd(data.CurCoin(), kVideoHearts));
  data.SavePlayerData();
  eng::Log::Info("video reward after the result panel closed: +" + std::to_string(kVideoHearts) + " hearts");
  RefreshLevelSelect();
}

void ResultPanel::FlytoCoin(bool IsAd) {
  // Both go off together so that further presses cannot pay again; a video already under way can
  // still add its own batch.
  SwitchOn(Btn, false);
  SwitchOn(Btn_Ad, false);
  int n = IsAd ? kVideoCopies : kPlainCopies;
  eng::Button& source = IsAd ? *Btn_Ad : *Btn;
  for (int k = 1; k <= n; ++k) {
    eng::SceneObject& copy = eng::Clone(*Coin);
    int x = eng::Random::Range(Begin, Stop);
    int y = eng::Random::Range(Begin, Stop);
    // Only the copy launched last carries islast. Each copy flies for the same 0.5 + 0.5 s, so one
    // arrival per batch, not five or ten, triggers the payment.
    CoinMove(copy, Coin->GetTransform(), source.Object(), x, y, k == n, IsAd);
  }
}

void ResultPanel::CoinMove(eng::SceneObject& coin, eng::Transform& LastPos, eng::SceneObject& Button, int x, int y,
                           bool islast, bool IsAd) {
  eng::Transform& t = coin.GetTransform();
  // Under the pressed button, x and y become offsets from that button. Position and scale are set
  // afterwards to drop what the copy brought along from the icon.
  t.SetParent(&Button.GetTransform(), true);
  t.SetLocalPosition({0, 0, 0});
  t.SetLocalScale({1, 1, 1});
  auto sequence = eng::tween::NewSequence();
  sequence->Append(eng::tween::MoveLocal(t, {static_cast<float>(x), static_cast<float>(y), 0}, 0.5f));
  sequence->Append(eng::tween::Move(t, LastPos.Position(), 0.5f));
  sequence->SetTarget(coin.ref());
  sequence->OnComplete([self = ref<ResultPanel>(), copy = coin.ref(), islast, IsAd] {
    if (ResultPanel* panel = self.get()) panel->Arrive(copy, islast, IsAd);
  });
}

void ResultPanel::Arrive(const eng::Ref<eng::SceneObject>& coin, bool islast, bool IsAd) {
  if (eng::SceneObject* copy = coin.get()) eng::Destroy(*copy);
  if (!islast) return;
  eng::tween::ShakePosition(Coin->GetTransform(), 0.5f, {5, 0, 0}, 10, 90, true)
      ->OnComplete([self = ref<ResultPanel>(), IsAd] {
        if (ResultPanel* panel = self.get()) panel->Reward(IsAd);
      });
}

void ResultPanel::Reward(bool IsAd) {
  Coin->GetTransform().SetLocalPosition(coinHome_);
  auto& data = PlayerData::Instance();
  // Read at payment time, not at the press, so overlapping batches add up: from 100, a plain one
  // leaves 110 and the video one then 130.
  int from = data.CurCoin();
  int to = SaturatingAdd(from, IsAd ? kVideoHearts : kPlainHearts);
  data.SetCurCoin(to);  // final from here; the label only catches up
  data.SavePlayerData();
  eng::tween::Value(from, to, 0.5f, [label = CoinNum](int v) {
    if (eng::Label* l = label.get()) l->SetText(std::to_string(v));
  })->OnComplete([self = ref<ResultPanel>()] {
    ResultPanel* panel = self.get();
    if (!panel) return;
    if (panel->m_IsShowing) {
      eng::StartRoutine(*panel, panel->TurnPanel());
      return;
    }
    RefreshLevelSelect();  // another batch already moved on to the level select
  });
}

// From the start of the flight to the handover takes about 3 s: 1 s in the air, 0.5 s of shaking,
// 0.5 s of counting and this 1 s wait. By then Reward has stored the new count, which the level
// select reads as it opens.
eng::Routine ResultPanel::TurnPanel() {
  co_await eng::Wait(1.0);
  UIManager::Instance().LevelPanel->OpenPanel();
  ClosePanel();
}
