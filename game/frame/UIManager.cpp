/*
 * Registers the UIManager when it is created and, at its first activation, opens the chat or the
 * level panel by the current level in PlayerData.
 */
#include "frame/UIManager.h"

#include <stdexcept>

#include "chat/ChatUIpanel.h"
#include "data/PlayerData.h"

UIManager& UIManager::Instance() {
  UIManager* m = instance_.get();
  if (!m) throw std::runtime_error("UIManager.Instance is not set: the game scene has no UIManager");
  return *m;
}

bool UIManager::HasInstance() { return static_cast<bool>(instance_); }

// Until this has run, Instance throws; HasInstance lets a caller ask first.
void UIManager::OnCreate() { instance_ = ref<UIManager>(); }

// Loads the player's file here if nothing has used PlayerData before.
void UIManager::OnFirstActive() {
  // A new player goes straight into the first chat.
  if (PlayerData::Instance().CurLevel() == 1)
    ChatUIpanel->OpenPanel();
  else
    LevelPanel->OpenPanel();
}

void UIManager::Describe(eng::TypeBuilder<UIManager>& t) {
  t.Field("ChatUIpanel", &UIManager::ChatUIpanel)
      .Field("WinPanel", &UIManager::WinPanel)
      .Field("FailPanel", &UIManager::FailPanel)
      .Field("ResultPanel", &UIManager::ResultPanel)
      .Field("LevelPanel", &UIManager::LevelPanel)
      .Field("TurnLevelPanel", &UIManager::TurnLevelPanel);
}
