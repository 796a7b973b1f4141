#pragma once
#include <string>

#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "frame/BasePanel.h"

// Shown when a level is won; its button leads to the heart reward. Closing
// it ends a challenge's level advance: the furthest level comes back.
class WinPanel : public BasePanel {
 public:
  eng::Ref<eng::Button> Btn;   // continue
  eng::Ref<eng::Label> Title;  // optional: the card's title, which says how the level ended
  eng::Ref<eng::Label> Quote;  // optional: the card's line, quoting the NPC's winning words

  void OpenPanel() override;
  void ClosePanel() override;

  void OnCreate() override;
  static void Describe(eng::TypeBuilder<WinPanel>& t) {
    t.Base<BasePanel>().Field("Btn", &WinPanel::Btn).Field("Title", &WinPanel::Title).Field("Quote", &WinPanel::Quote);
  }

 private:
  void Btn_OnClick();
  std::string sceneTitle_;  // Title's words in the scene
  std::string sceneQuote_;  // Quote's words in the scene, for a win without a last line
};
