#include "frame/GameController.h"

#include <string>

#include "chat/ChatController.h"
#include "data/PlayerData.h"
#include "platform/PlatformSetting.h"
#include "platform/SendEventService.h"
#include "util/Saturating.h"

void GameController::OnCreate() {
  instance_ = ref<GameController>();
  eng::KeepAcrossLoads(Object());
  ChatController::Instance().Init();
  EndLeftoverChallenge();
}

void GameController::EndLeftoverChallenge() {
  // A challenge saved at a focus change outlives a killed process; ended here
  // as a quit would end it, the furthest level is never lost. Before any
  // first-activation hook, so the first panel sees the furthest level.
  auto& data = PlayerData::Instance();
  if (!data.TurnLevel()) return;
  eng::Log::Info("a challenge of level " + std::to_string(data.CurLevel()) + " was still set at start: back to level " +
                 std::to_string(data.SaveLevel()));
  data.SetCurLevel(data.SaveLevel());
  data.SetTurnLevel(false);
  data.SavePlayerData();
}

void GameController::OnFirstActive() {
  auto& record = PlayerData::Instance().playerData;
  if (record._isFirstPlayGameAndStart) {
    SendEventService::Instance().TriggerEvent(CollectInfoEvent::EventType::FirstPlayGameAndStart, EventHelperData{});
    record._isFirstPlayGameAndStart = false;  // reaches the file with the next save
  }
}

void GameController::AddLevel() {
  auto& data = PlayerData::Instance();
  data.SetCurLevel(SaturatingAdd(data.CurLevel(), 1));
}

void GameController::OnFrame(float dt) {
  if (eng::CurrentInput().KeyDown(eng::Key::Back)) PlatformSetting::Instance().ExitGame();
  _timer += dt;
  if (_timer >= 1.0f) {
    _timer = 0;
    auto& data = PlayerData::Instance();
    data.SetTotalTime(SaturatingAdd(data.TotalTime(), 1));
    SendEventService::Instance().TriggerEvent(CollectInfoEvent::EventType::Time, EventHelperData{});
  }
}

void GameController::OnAppQuit() {
  auto& data = PlayerData::Instance();
  if (data.TurnLevel()) {
    data.SetCurLevel(data.SaveLevel());
    data.SetTurnLevel(false);
  }
  data.SavePlayerData();
}

void GameController::OnAppFocus(bool) { PlayerData::Instance().SavePlayerData(); }
