/*
 * Creation initialises the services and sets the info block; the first activation then starts the
 * routine that waits, requests scene 1 and listens for its arrival. The block follows later
 * setting changes through a subscription held until the component is destroyed.
 */
#include "panels/UIStartPanel.h"

#include "frame/TransformEx.h"
#include "platform/ADInterface.h"
#include "platform/AdManager.h"
#include "platform/BuildSetting.h"
#include "platform/PlatformSetting.h"
#include "util/sound/AudioManager.h"

void UIStartPanel::OnCreate() {
  PlatformSetting::Instance().Init();
  AdManager::Instance().Init();
  ADInterface::Instance().Init();
  ShowOrHideInfo();
  changeSubscription_ = BuildSetting::Instance().AddEventChange([this] { ShowOrHideInfo(); });
}

void UIStartPanel::OnDestroyed() {
  // The handler captures this, so it must go before the panel does; 0 means nothing was
  // subscribed.
  if (changeSubscription_) BuildSetting::Instance().RemoveEventChange(changeSubscription_);
  changeSubscription_ = 0;
}

void UIStartPanel::ShowOrHideInfo() {
  TransformEx::SetActiveEx(obj_Info.get(), BuildSetting::Instance().showCompanyInfo);
}

void UIStartPanel::Init() { eng::StartRoutine(*this, LoadScene()); }

eng::Routine UIStartPanel::LoadScene() {
  co_await eng::Wait(3.0);
  eng::LoadScene(1);
  // The load completes at the end of this frame, after the listener is in place.
  eng::CurrentWorld().AddSceneLoadedListener(&UIStartPanel::SceneLoaded);
}

// Static, so the listener needs no panel once the start scene is gone.
void UIStartPanel::SceneLoaded(int buildIndex) {
  if (buildIndex == 1) AudioManager::Instance().PlayMusic(MusicName::bg);
}
