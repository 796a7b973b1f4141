/*
 * Picks the parameters by event type and sends typed events on both analytics paths; events given
 * by a plain name take the gameEvent path only. Types that match no branch of TriggerEvent, such
 * as LevelChoose, send nothing.
 */
#include "platform/SendEventService.h"

#include "data/PlayerData.h"

void SendEventService::TriggerEvent(EventType type, const EventHelperData& data) {
  int t = static_cast<int>(type);
  if (t >= 3 && t <= 7)
    SendEvent(type, {});
  else if (t >= 8 && t <= 14)
    SendEvent(type, {"LevelID", data.val1});
  else if (type == EventType::Time)
    TimeEvent(type);
  else if (type == EventType::ADEvent)
    SendEvent(type, {data.val1, data.val2});
}

void SendEventService::SendEvent(EventType type, const std::vector<std::string>& params) {
  CollectInfoEvent::SendEvent(type, params);
  CollectInfoEvent::GameEvent(type, params);
}

void SendEventService::SendEvent(const std::string& name, const std::vector<std::string>& params) {
  CollectInfoEvent::GameEvent(name, params);
}

std::vector<std::string> SendEventService::TimeKeys(const std::string& name, int t) {
  std::vector<std::string> keys;
  if (t == 10 || t == 30) keys.push_back(name + std::to_string(t) + "s");
  int m = t / 60;
  // Holds for a whole minute: t from 60 to 119 yields "Time1m" each time, so TimeEvent must filter
  // repeats. The 10 and 30 second keys match a single value of t.
  if ((m >= 1 && m <= 15) || (t >= 1800 && t <= 1859)) keys.push_back(name + std::to_string(m) + "m");
  int h = t / 3600;
  if ((h >= 1 && h <= 3) || (t >= 21600 && t <= 25199)) keys.push_back(name + std::to_string(h) + "h");
  return keys;
}

void SendEventService::TimeEvent(EventType type) {
  auto& data = PlayerData::Instance();
  int t = data.TotalTime();
  auto& sent = data.playerData.TimeEventDict;
  for (const auto& key : TimeKeys(CollectInfoEvent::Name(type), t)) {
    if (sent.count(key)) continue;
    SendEvent(key, {});
    // Recorded even if the host failed, since GameEvent swallows host errors; the milestone is not
    // retried.
    sent[key] = key;
  }
}
