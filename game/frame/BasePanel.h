#pragma once
#include "engine/engine.h"

// A full-screen panel: shown means its object is active. Every hand-over
// between panels goes through UIManager; the last open or close decides
// whether the ad bridge's banner loop may run: opening the panel that runs it
// allows it, opening any other pauses it, and closing does the opposite.
class BasePanel : public eng::Component {
 public:
  virtual void OpenPanel();
  virtual void ClosePanel();
  virtual void OnShowPanel() {}
  virtual void OnHidePanel() {}
  // True for the one panel the banner ad loops under.
  virtual bool RunsBannerLoop() const { return false; }

  bool m_IsShowing = false;  // true between OpenPanel and ClosePanel

  static void Describe(eng::TypeBuilder<BasePanel>& t) { t.Field("m_IsShowing", &BasePanel::m_IsShowing); }
};
