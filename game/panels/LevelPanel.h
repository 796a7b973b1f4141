#pragma once
#include <vector>

#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "frame/BasePanel.h"
#include "panels/LevelButton.h"

// The home screen between levels: the heart count and a page of level
// buttons around the current level.
class LevelPanel : public BasePanel {
 public:
  eng::Ref<eng::Button> Btn;  // play: starts the current level
  eng::Ref<eng::Label> text;  // the heart count

  void OpenPanel() override;
  void ClosePanel() override { BasePanel::ClosePanel(); }
  // Rebuilds the whole page from the record.
  void InitButton();

  // The level and state that the button at `position` (from 0) shows when the current level is L.
  static void PageEntry(int L, int position, int& level, int& state);

  const std::vector<eng::Ref<LevelButton>>& Buttons() const { return levelButtonList; }

  void OnCreate() override;
  static void Describe(eng::TypeBuilder<LevelPanel>& t) {
    t.Base<BasePanel>().Field("Btn", &LevelPanel::Btn).Field("text", &LevelPanel::text);
  }

 private:
  void Btn_Oncllick();

  std::vector<eng::Ref<LevelButton>> levelButtonList;  // page order; filled once when created
};
