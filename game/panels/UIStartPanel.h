#pragma once
#include "engine/engine.h"

// The start screen: sets up the host settings receiver, the ad manager and
// the ad bridge, shows the publisher block as the build settings say, and
// after 3 s loads the game scene, whose arrival starts the background music.
class UIStartPanel : public eng::Component {
 public:
  eng::Ref<eng::SceneObject> obj_Info;       // publisher and rights holder
  eng::Ref<eng::SceneObject> obj_HealthAdv;  // health advisory; keeps the scene's visibility
  eng::Ref<eng::SceneObject> obj_Loading;    // loading indicator; keeps the scene's visibility

  void OnCreate() override;
  void OnFirstActive() override { Init(); }
  void OnDestroyed() override;
  static void Describe(eng::TypeBuilder<UIStartPanel>& t) {
    t.Field("obj_Info", &UIStartPanel::obj_Info)
        .Field("obj_HealthAdv", &UIStartPanel::obj_HealthAdv)
        .Field("obj_Loading", &UIStartPanel::obj_Loading);
  }

 private:
  void Init();
  void ShowOrHideInfo();
  eng::Routine LoadScene();
  static void SceneLoaded(int buildIndex);

  int changeSubscription_ = 0;
};
