#pragma once
#include <functional>

#include "frame/MonoSingletonBase.h"
#include "platform/ADSpot.h"
#include "platform/ADType.h"

// Where panels ask for ads: the ad plan decides the kind for a spot on the
// current channel, every request is reported to analytics, and the answer
// comes at once (no ad planned, or the review switch on) or later from the
// host through ADInterface.
class AdManager : public MonoSingletonBase<AdManager> {
 public:
  // Called once with true when the caller may grant what the ad paid for,
  // false otherwise; it may come before ShowAD returns.
  using Callback = std::function<void(bool)>;

  void Init() override {}

  // isAuto has no effect; every caller passes false. A plan cell that names
  // no ADType throws before anything is reported or shown.
  void ShowAD(ADSpot adSpot, Callback callback, bool isAuto);
  void CloseAD(ADType adType, ADSpot adSpot);
  // False without asking the host when ads are switched off.
  bool IsEnable(ADSpot adSpot);
  bool IsEnable(ADType adType, ADSpot adSpot);
};
