#include "frame/BasePanel.h"

#include "chat/ChatUIpanel.h"
#include "frame/TransformEx.h"
#include "platform/ADInterface.h"

bool BasePanel::IsChatPanel() const { return dynamic_cast<const ChatUIpanel*>(this) != nullptr; }

void BasePanel::OpenPanel() {
  m_IsShowing = true;
  TransformEx::SetActiveEx(GetTransform(), true);
  OnShowPanel();
  ADInterface::Instance().canLoopBanner = IsChatPanel();
}

void BasePanel::ClosePanel() {
  m_IsShowing = false;
  TransformEx::SetActiveEx(GetTransform(), false);
  OnHidePanel();
  ADInterface::Instance().canLoopBanner = !IsChatPanel();
}
