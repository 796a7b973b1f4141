#pragma once
#include "engine/engine.h"
#include "frame/BasePanel.h"
#include "panels/FailPanel.h"
#include "panels/LevelPanel.h"
#include "panels/ResultPanel.h"
#include "panels/TurnLevelPanel.h"
#include "panels/WinPanel.h"

class ChatUIpanel;

// The registry of the six panels; panels reach each other only through it.
class UIManager : public eng::Component {
 public:
  static UIManager& Instance();  // throws when the game scene has none
  static bool HasInstance();

  eng::Ref<::ChatUIpanel> ChatUIpanel;
  eng::Ref<::WinPanel> WinPanel;
  eng::Ref<::FailPanel> FailPanel;
  eng::Ref<::ResultPanel> ResultPanel;
  eng::Ref<::LevelPanel> LevelPanel;
  eng::Ref<::TurnLevelPanel> TurnLevelPanel;

  void OnCreate() override;
  void OnFirstActive() override;
  static void Describe(eng::TypeBuilder<UIManager>& t);

 private:
  static inline eng::Ref<UIManager> instance_;
};
