#include "frame/GameController.h"

#include "chat/ChatController.h"
#include "data/PlayerData.h"
#include "platform/PlatformSetting.h"
#include "platform/SendEventService.h"

void GameController::OnCreate() {
  instance_ = ref<GameController>();
  eng::KeepAcrossLoads(Object());
  ChatController::Instance().Init();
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
  data.SetCurLevel(data.CurLevel() + 1);
}

void GameController::OnFrame(float dt) {
  if (eng::CurrentInput().KeyDown(eng::Key::Back)) PlatformSetting::Instance().ExitGame();
  _timer += dt;
  if (_timer >= 1.0f) {
    _timer = 0;
    auto& data = PlayerData::Instance();
    data.SetTotalTime(data.TotalTime() + 1);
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
