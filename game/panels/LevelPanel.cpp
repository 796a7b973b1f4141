#include "panels/LevelPanel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "chat/ChatUIpanel.h"
#include "data/PlayerData.h"
#include "frame/UIManager.h"
#include "panels/SettingsPanel.h"

namespace {

// The page of nine buttons whose first shows `first`.
void PageAt(long long first, int L, int position, int& level, int& state) {
  long long at = first + position;
  // Past the last level a 32-bit number can hold, a locked button shows that last level.
  level = at > INT_MAX ? INT_MAX : static_cast<int>(at);
  state = at == L ? LevelButton::Current : at < L ? LevelButton::Passed : LevelButton::Locked;
}

// A page button that leads nowhere takes no taps (and so looks faded).
void SwitchOn(eng::Button* button, bool on) {
  if (button) button->SetInteractable(on);
}

}  // namespace

void LevelPanel::OnCreate() {
  for (LevelButton* button : Object().GetComponentsInChildren<LevelButton>(false)) {
    levelButtonList.push_back(button->ref<LevelButton>());
    button->onLockedTap = [this, self = button->ref<LevelButton>()] {
      if (LevelButton* b = self.get()) TellLocked(*b);
    };
  }
  Btn->AddClickListener([this] { Btn_Oncllick(); });
  if (PagePrev) PagePrev->AddClickListener([this] { ShowPage(pageFirst_ - static_cast<int>(levelButtonList.size())); });
  if (PageNext) PageNext->AddClickListener([this] { ShowPage(pageFirst_ + static_cast<int>(levelButtonList.size())); });
  if (Hint) sceneHint_ = Hint->Text();
}

void LevelPanel::OpenPanel() {
  BasePanel::OpenPanel();
  InitButton();
}

void LevelPanel::PageEntry(int L, int position, int& level, int& state) {
  long long first = 1;
  // The current level sits at position r + 2; the run of levels goes on from it both ways.
  if (L >= 9) first = static_cast<long long>(L) - (L % 7 + 2);
  PageAt(first, L, position, level, state);
}

int LevelPanel::HomePageFirst() const {
  int level = 0, state = 0;
  PageEntry(PlayerData::Instance().CurLevel(), 0, level, state);
  return level;
}

std::string LevelPanel::LockedText(int level) { return "通过第" + std::to_string(level - 1) + "关后解锁"; }

void LevelPanel::InitButton() {
  auto& data = PlayerData::Instance();
  if (text) text->SetText(std::to_string(data.CurCoin()));
  ShowPage(HomePageFirst());
}

void LevelPanel::ShowPage(int first) {
  int L = PlayerData::Instance().CurLevel();
  int home = HomePageFirst();
  // Back as far as level 1, forward as far as the current level's page.
  first = std::clamp(first, 1, std::max(1, home));
  pageFirst_ = first;
  for (std::size_t p = 0; p < levelButtonList.size(); ++p) {
    LevelButton* button = levelButtonList[p].get();
    if (!button) continue;
    int level = 0, state = 0;
    if (first == home)
      PageEntry(L, static_cast<int>(p), level, state);  // the page it opens on, as it always was
    else
      PageAt(first, L, static_cast<int>(p), level, state);
    button->UpdateMes(level, state);
  }
  SwitchOn(PagePrev.get(), first > 1);
  SwitchOn(PageNext.get(), first < home);
  if (PageText) {
    long long last = static_cast<long long>(first) + static_cast<long long>(levelButtonList.size()) - 1;
    PageText->SetText("第 " + std::to_string(first) + "–" + std::to_string(std::min<long long>(last, INT_MAX)) + " 关");
  }
  if (Hint) Hint->SetText(sceneHint_);
  hintLeft_ = 0;
}

void LevelPanel::TellLocked(LevelButton& button) {
  if (Hint) Hint->SetText(LockedText(button.index));
  hintLeft_ = kHintSeconds;
  eng::tween::ShakePosition(button.Object().GetTransform(), 0.35f, {8, 0, 0}, 12, 0);
}

void LevelPanel::OnFrame(float dt) {
  if (hintLeft_ > 0) {
    hintLeft_ -= dt;
    if (hintLeft_ <= 0 && Hint) Hint->SetText(sceneHint_);
  }
  Swipe();
}

// A press that travels sideways further than it travels up or down, by at
// least kSwipeUnits, turns the page: to the left shows the next page.
void LevelPanel::Swipe() {
  auto& input = eng::CurrentInput();
  const eng::Touch* touch = input.TouchCount() > 0 ? &input.GetTouch(0) : nullptr;
  eng::Vec2 at = touch ? touch->position : input.PointerPosition();
  bool began = input.MouseButtonDown(0) || (touch && touch->phase == eng::TouchPhase::Began);
  bool ended = input.MouseButtonUp(0) ||
               (touch && (touch->phase == eng::TouchPhase::Ended || touch->phase == eng::TouchPhase::Canceled));
  if (began) {
    pressed_ = true;
    pressAt_ = at;
  }
  if (!ended || !pressed_) return;
  pressed_ = false;
  float dx = at.x - pressAt_.x, dy = at.y - pressAt_.y;
  if (std::fabs(dx) < kSwipeUnits || std::fabs(dx) <= std::fabs(dy)) return;
  // Only a press on the panel itself: not one on an ad or a screen over it,
  // nor in the sound settings' window.
  if (!OnThisPanel(pressAt_)) return;
  if (auto* settings = Object().GetComponentInChildren<SettingsPanel>(true); settings && settings->IsOpen()) return;
  int size = static_cast<int>(levelButtonList.size());
  ShowPage(dx < 0 ? pageFirst_ + size : pageFirst_ - size);
}

bool LevelPanel::OnThisPanel(eng::Vec2 at) const {
  for (const eng::SceneObject* o = eng::ui::HitTest(at); o; o = o->Parent())
    if (o == &Object()) return true;
  return false;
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
