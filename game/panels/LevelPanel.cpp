#include "panels/LevelPanel.h"

#include <climits>
#include <string>

#include "chat/ChatUIpanel.h"
#include "data/PlayerData.h"
#include "frame/UIManager.h"

void LevelPanel::OnCreate() {
  for (LevelButton* button : Object().GetComponentsInChildren<LevelButton>(false))
    levelButtonList.push_back(button->ref<LevelButton>());
  Btn->AddClickListener([this] { Btn_Oncllick(); });
}

void LevelPanel::OpenPanel() {
  BasePanel::OpenPanel();
  InitButton();
}

void LevelPanel::PageEntry(int L, int position, int& level, int& state) {
  long long at = position + 1;
  if (L >= 9) {
    // The current level sits at position r + 2; the run of levels goes on from it both ways.
    int r = L % 7;
    at = static_cast<long long>(L) + position - (r + 2);
  }
  // Past the last level a 32-bit number can hold, a locked button shows that last level.
  level = at > INT_MAX ? INT_MAX : static_cast<int>(at);
  state = at == L ? LevelButton::Current : at < L ? LevelButton::Passed : LevelButton::Locked;
}

void LevelPanel::InitButton() {
  auto& data = PlayerData::Instance();
  if (text) text->SetText(std::to_string(data.CurCoin()));
  int L = data.CurLevel();
  for (std::size_t p = 0; p < levelButtonList.size(); ++p) {
    LevelButton* button = levelButtonList[p].get();
    if (!button) continue;
    int level = 0, state = 0;
    PageEntry(L, static_cast<int>(p), level, state);
    button->UpdateMes(level, state);
  }
}

void LevelPanel::Btn_Oncllick() {
  auto& data = PlayerData::Instance();
  if (data.TurnLevel()) {
    data.SetTurnLevel(false);
    data.SavePlayerData();  // the challenge is over
  }
  UIManager::Instance().ChatUIpanel->OpenPanel();
  ClosePanel();
}
