#pragma once
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "frame/BasePanel.h"
#include "panels/LevelButton.h"

// The home screen between levels: the heart count and a page of level
// buttons around the current level. The page buttons (and a sideways swipe)
// page back through every passed level nine at a time and forward again as
// far as the current level's page; a locked level tapped says what opens it.
class LevelPanel : public BasePanel {
 public:
  eng::Ref<eng::Button> Btn;       // play: starts the current level
  eng::Ref<eng::Label> text;       // the heart count
  eng::Ref<eng::Button> PagePrev;  // the nine levels before this page
  eng::Ref<eng::Button> PageNext;  // the nine after, up to the current level's page
  eng::Ref<eng::Label> PageText;   // the levels on this page: "第 40–48 关"
  eng::Ref<eng::Label> Hint;       // a line for the player; says what opens a locked level

  static constexpr float kSwipeUnits = 120;  // sideways travel of a press that turns the page
  static constexpr float kHintSeconds = 2.5f;

  void OpenPanel() override;
  void ClosePanel() override { BasePanel::ClosePanel(); }
  // Rebuilds the whole page from the record: the page of the current level.
  void InitButton();
  // Shows the page whose first button shows `first` (kept within the pages that can be reached).
  void ShowPage(int first);
  // The first level of the page shown, and of the page the panel opens on.
  int PageFirst() const { return pageFirst_; }
  int HomePageFirst() const;

  // The level and state that the button at `position` (from 0) shows when the current level is L.
  static void PageEntry(int L, int position, int& level, int& state);
  // "通过第11关后解锁": what opens a locked level.
  static std::string LockedText(int level);

  const std::vector<eng::Ref<LevelButton>>& Buttons() const { return levelButtonList; }

  void OnCreate() override;
  void OnFrame(float dt) override;
  // When the locked level's hint gives way to the scene's again; swipes are input.
  eng::Due NextDue(double now) const override {
    return hintLeft_ > 0 ? eng::Due::At(now + hintLeft_) : eng::Due::Never();
  }
  static void Describe(eng::TypeBuilder<LevelPanel>& t) {
    t.Base<BasePanel>()
        .Field("Btn", &LevelPanel::Btn)
        .Field("text", &LevelPanel::text)
        .Field("PagePrev", &LevelPanel::PagePrev)
        .Field("PageNext", &LevelPanel::PageNext)
        .Field("PageText", &LevelPanel::PageText)
        .Field("Hint", &LevelPanel::Hint);
  }

 private:
  void Btn_Oncllick();
  void TellLocked(LevelButton& button);
  void Swipe();
  bool OnThisPanel(eng::Vec2 at) const;

  std::vector<eng::Ref<LevelButton>> levelButtonList;  // page order; filled once when created
  int pageFirst_ = 1;                                  // level on the first button now
  std::string sceneHint_;                              // the hint line as the scene has it
  float hintLeft_ = 0;                                 // seconds until the scene's hint comes back
  bool pressed_ = false;                               // the primary pointer is down
  eng::Vec2 pressAt_;                                  // where it went down, world units
};
