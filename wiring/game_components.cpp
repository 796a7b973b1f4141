/*
 * Ties the names used for components to the C++ types that implement them, by filling the engine's
 * registry in one pass. It keeps no state of its own; GameApp's constructor runs it after the
 * engine's widgets are registered and before any scene is loaded.
 */
#include "wiring/game_components.h"

#include "chat/ChatController.h"
#include "chat/ChatMessage.h"
#include "chat/ChatUIpanel.h"
#include "engine/scene/type_registry.h"
#include "frame/BasePanel.h"
#include "frame/GameController.h"
#include "frame/UIManager.h"
#include "panels/FailPanel.h"
#include "panels/LevelButton.h"
#include "panels/LevelPanel.h"
#include "panels/LoadingBar.h"
#include "panels/ResultPanel.h"
#include "panels/SettingsPanel.h"
#include "panels/TurnLevelPanel.h"
#include "panels/UIStartPanel.h"
#include "panels/WinPanel.h"
#include "platform/ADInterface.h"
#include "platform/AdManager.h"
#include "platform/PlatformSetting.h"
#include "util/RegisterUtilComponents.h"
#include "util/sound/AudioManager.h"
#include "util/sound/SoundPrefs.h"

// The string is the name a type is looked up by, separate from the C++ identifier: renaming a
// class here must leave its string alone, or scene files that use the old name no longer match.
void RegisterGameComponents() {
  using eng::Registry;
  Registry::Register<BasePanel>("BasePanel");  // before the panels that derive from it
  Registry::Register<ChatUIpanel>("ChatUIpanel");
  Registry::Register<ChatMessage>("ChatMessage");
  Registry::Register<WinPanel>("WinPanel");
  Registry::Register<FailPanel>("FailPanel");
  Registry::Register<ResultPanel>("ResultPanel");
  Registry::Register<LevelPanel>("LevelPanel");
  Registry::Register<LevelButton>("LevelButton");
  Registry::Register<TurnLevelPanel>("TurnLevelPanel");
  Registry::Register<UIManager>("UIManager");
  Registry::Register<GameController>("GameController");
  Registry::Register<ChatController>("ChatController");
  Registry::Register<PlatformSetting>("PlatformSetting");
  Registry::Register<ADInterface>("ADInterface");
  Registry::Register<AdManager>("AdManager");
  Registry::Register<AudioManager>("AudioManager");
  Registry::Register<UIStartPanel>("UIStartPanel");
  Registry::Register<SettingsPanel>("SettingsPanel");
  Registry::Register<LoadingBar>("LoadingBar");
  Registry::Register<SoundPrefs>("SoundPrefs");
  // Further utility components have a registration function of their own; AudioManager and
  // SoundPrefs lie under util/sound but are registered above.
  RegisterUtilComponents();
}
