/*
 * Drives one tile of the level select. LevelPanel calls UpdateMes with a level and a state, and
 * that pair decides the number, name, sprite and whether the Button component is on. Unlocked
 * tiles answer through Button_OnClick; a locked tile has its Button switched off, so OnFrame
 * watches the raw input and reports a press through onLockedTap.
 */
#include "panels/LevelButton.h"

#include <string>

#include "chat/ChatController.h"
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

std::string LevelButton::NpcNameOf(int level) {
  const auto& headers = ChatController::Instance().sheet2_DefaultDict;
  int n = static_cast<int>(headers.size());
  // Folds levels past the content back onto 1..n: with n = 10, level 23 gives (23 - 1) % 10 + 1 =
  // 3, and level 20 gives 10, not 0. A key missing from the headers yields an empty name, which
  // UpdateMes hides.
  if (n > 0 && level > n) level = (level - 1) % n + 1;
  auto it = headers.find(level);
  return it == headers.end() ? std::string() : ShortName(it->second.NPCName);
}

std::string LevelButton::ShortName(const std::string& name) {
  // What a bracket adds ("小林（王总外甥）") is for the chat's header.
  std::string shortName = name.substr(0, name.find("（"));
  // A name that starts with the bracket would be cut to nothing, so it is kept whole.
  if (shortName.empty()) shortName = name;
  std::string out;
  int chars = 0;
  for (std::size_t i = 0; i < shortName.size(); ++chars) {
    std::size_t len = 1;
    // The UTF-8 lead byte gives the character's length, so the cut at kNameChars does not split
    // one: 王 starts with 0xE7 and takes 3 bytes.
    auto c = static_cast<unsigned char>(shortName[i]);
    if (c >= 0xF0)
      len = 4;
    else if (c >= 0xE0)
      len = 3;
    else if (c >= 0xC0)
      len = 2;
    // Reached only when an eighth character exists; a name of exactly seven gets no ellipsis.
    if (chars == kNameChars) return out + "…";
    out += shortName.substr(i, len);
    i += len;
  }
  return out;
}

void LevelButton::UpdateMes(int data, int state) {
  index = data;
  if (eng::Label* label = Text.get()) label->SetText(std::to_string(data));
  int shown = (state == Current || state == Passed) ? state : Locked;
  locked_ = shown == Locked;
  if (eng::Label* who = Who.get()) {
    std::string name = shown == Passed ? NpcNameOf(data) : std::string();
    who->SetText(name);
    who->Object().SetActive(!name.empty());
  }
  if (eng::Button* button = Button.get()) button->SetEnabled(shown != Locked);
  if (eng::Image* image = Image.get()) {
    if (const eng::Sprite* sprite = ButtonSprite(shown)) image->SetSprite(*sprite);
  }
}

void LevelButton::OnFrame(float) {
  if (!locked_ || !onLockedTap) return;
  auto& input = eng::CurrentInput();
  bool touchBegan = input.TouchCount() > 0 && input.GetTouch(0).phase == eng::TouchPhase::Began;
  if (!input.MouseButtonDown(0) && !touchBegan) return;
  eng::Vec2 at = input.TouchCount() > 0 ? input.GetTouch(0).position : input.PointerPosition();
  // The object hit may be a child such as the number label, so the walk goes up the parents until
  // it meets this tile.
  for (const eng::SceneObject* o = eng::ui::HitTest(at); o; o = o->Parent()) {
    if (o == &Object()) {
      onLockedTap();
      return;
    }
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
    // The level is handed over before OpenPanel, so the panel has it when it opens.
    ui.TurnLevelPanel->_level = index;
    ui.LevelPanel->ClosePanel();
    ui.TurnLevelPanel->OpenPanel();
  }
}
