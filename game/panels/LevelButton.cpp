#include "panels/LevelButton.h"

#include <string>

#include "chat/ChatUIpanel.h"
#include "chat/LevelConfigData.h"
#include "data/PlayerData.h"
#include "frame/UIManager.h"

namespace {

// A broken sprite list must not leave the level select half built: the
// button keeps its scene image and the fault is logged once.
const eng::Sprite* ButtonSprite(int state) {
  static bool warned = false;
  const LevelConfigData* data = LevelConfigData::Instance();
  if (data && state < static_cast<int>(data->Buttonsprites.size()))
    return &data->Buttonsprites[static_cast<std::size_t>(state)];
  if (!warned) {
    warned = true;
    eng::Log::Error("LevelConfigData.Buttonsprites has no sprite for level button state " + std::to_string(state) +
                    "; the buttons keep their scene images");
  }
  return nullptr;
}

}  // namespace

void LevelButton::OnCreate() {
  eng::Label* label = Object().GetComponentInChildren<eng::Label>(true);
  if (label) Text = label->ref<eng::Label>();
  if (auto* image = GetComponent<eng::Image>()) Image = image->ref<eng::Image>();
  auto* button = GetComponent<eng::Button>();
  if (!button) throw std::runtime_error("LevelButton needs a Button on " + Object().Path());
  Button = button->ref<eng::Button>();
  button->AddClickListener([this] { Button_OnClick(); });
}

void LevelButton::UpdateMes(int data, int state) {
  index = data;
  if (eng::Label* label = Text.get()) label->SetText(std::to_string(data));
  int shown = (state == Current || state == Passed) ? state : Locked;
  if (eng::Button* button = Button.get()) button->SetEnabled(shown != Locked);
  if (eng::Image* image = Image.get()) {
    if (const eng::Sprite* sprite = ButtonSprite(shown)) image->SetSprite(*sprite);
  }
}

void LevelButton::Button_OnClick() {
  auto& data = PlayerData::Instance();
  auto& ui = UIManager::Instance();
  if (index == data.CurLevel()) {
    if (data.TurnLevel()) {
      data.SetTurnLevel(false);
      data.SavePlayerData();  // the challenge is over
    }
    ui.LevelPanel->ClosePanel();
    ui.ChatUIpanel->OpenPanel();
  } else {
    ui.TurnLevelPanel->_level = index;
    ui.LevelPanel->ClosePanel();
    ui.TurnLevelPanel->OpenPanel();
  }
}
