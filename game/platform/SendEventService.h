#pragma once
#include <string>
#include <vector>

#include "frame/SingletonBase.h"
#include "platform/CollectInfoEvent.h"
#include "platform/EventHelperData.h"

// The game's analytics front: decides whether and with which parameters an
// event goes out, and turns the per-second play-time tick into one-time
// milestones.
class SendEventService : public SingletonBase<SendEventService> {
 public:
  using EventType = CollectInfoEvent::EventType;

  void TriggerEvent(EventType type, const EventHelperData& data);
  void SendEvent(EventType type, const std::vector<std::string>& params);
  void SendEvent(const std::string& name, const std::vector<std::string>& params);
  void TimeEvent(EventType type);

  // The milestone keys due at t seconds of play (before checking which were sent).
  static std::vector<std::string> TimeKeys(const std::string& name, int t);
};
