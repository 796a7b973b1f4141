#pragma once
#include "engine/engine.h"
#include "frame/BasePanel.h"

class ChatUIpanel;

// The registry of the six panels; panels reach each other only through it.
// Panels that are still plain BasePanel objects in the scene are typed so.
class UIManager : public eng::Component {
 public:
  static UIManager& Instance();  // throws when the game scene has none
  static bool HasInstance();

  eng::Ref<::ChatUIpanel> ChatUIpanel;
  eng::Ref<BasePanel> WinPanel;
  eng::Ref<BasePanel> FailPanel;
  eng::Ref<BasePanel> ResultPanel;
  eng::Ref<BasePanel> LevelPanel;
  eng::Ref<BasePanel> TurnLevelPanel;

  void OnCreate() override;
  void OnFirstActive() override;
  static void Describe(eng::TypeBuilder<UIManager>& t);

 private:
  static inline eng::Ref<UIManager> instance_;
};
