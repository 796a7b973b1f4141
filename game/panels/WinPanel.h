#pragma once
#include "engine/engine.h"
#include "engine/ui/widgets.h"
#include "frame/BasePanel.h"

// Shown when a level is won; its button leads to the heart reward. Closing
// it ends a challenge's level advance: the furthest level comes back.
class WinPanel : public BasePanel {
 public:
  eng::Ref<eng::Button> Btn;  // continue

  void OpenPanel() override;
  void ClosePanel() override;

  void OnCreate() override;
  static void Describe(eng::TypeBuilder<WinPanel>& t) { t.Base<BasePanel>().Field("Btn", &WinPanel::Btn); }

 private:
  void Btn_OnClick();
};
