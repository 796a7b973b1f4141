/*
 * Switches a panel's object, then runs its show or hide hook, and tells the ad bridge last, once
 * the hook has returned.
 */
#include "frame/BasePanel.h"

#include "frame/TransformEx.h"
#include "platform/ADInterface.h"

void BasePanel::OpenPanel() {
  m_IsShowing = true;
  TransformEx::SetActiveEx(GetTransform(), true);
  OnShowPanel();
  ADInterface::Instance().AllowBannerLoop(RunsBannerLoop());
}

void BasePanel::ClosePanel() {
  m_IsShowing = false;
  TransformEx::SetActiveEx(GetTransform(), false);
  OnHidePanel();
  ADInterface::Instance().AllowBannerLoop(!RunsBannerLoop());
}
