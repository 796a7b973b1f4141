#pragma once
#include <string>

#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "frame/BasePanel.h"

// Shown when a level is lost. Its button plays the level again, or, after a
// lost challenge, puts the furthest level back and returns to the level select.
class FailPanel : public BasePanel {
 public:
  eng::Ref<eng::Button> Btn;     // retry, or back after a challenge
  eng::Ref<eng::Label> BtnText;  // optional: the button's words, which follow where it leads
  eng::Ref<eng::Label> Title;    // optional: the card's title, which says how the level ended
  eng::Ref<eng::Label> Quote;    // optional: the card's line, quoting the NPC's words that ended the level

  static constexpr const char* kRetryText = "再试一次";
  static constexpr const char* kBackText = "返回选关";

  void OpenPanel() override;
  void ClosePanel() override;

  void OnCreate() override;
  static void Describe(eng::TypeBuilder<FailPanel>& t) {
    t.Base<BasePanel>()
        .Field("Btn", &FailPanel::Btn)
        .Field("BtnText", &FailPanel::BtnText)
        .Field("Title", &FailPanel::Title)
        .Field("Quote", &FailPanel::Quote);
  }

 private:
  void Btn_OnClick();
  std::string sceneTitle_;  // Title's words in the scene
  std::string sceneQuote_;  // Quote's words in the scene, for a loss without a last line
};
