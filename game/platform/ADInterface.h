#pragma once
#include "frame/MonoSingletonBase.h"

// The ad bridge. For now it carries the banner-loop permission that every
// panel's open and close hands over; showing ads, the loops and the reward
// callbacks come with the ad work.
class ADInterface : public MonoSingletonBase<ADInterface> {
 public:
  bool canLoopBanner = false;  // the chat panel is the last panel opened

  // Keeps the object across scene loads under the name the host addresses.
  void Init() override;
};
