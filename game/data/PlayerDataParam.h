#pragma once
// The player's progress record. The fields are saved as JSON members of the
// same names, in this order; a member missing from a file keeps the default
// set here.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/Dictionary.h"

class PlayerDataParam {
 public:
  bool _isA = true;                     // test group: analytics names start "A_" (true) or "B_"
  std::int32_t _level = 1;              // the level the chat panel plays; the challenged one during a challenge
  std::int32_t Coin = 0;                // hearts
  bool _TurnLevel = false;              // a challenge is being played
  std::int32_t _SaveLevel = 1;          // the furthest level, parked while a challenge runs
  std::int32_t _PlayGameTotalTime = 0;  // whole minutes of play, as last computed from _TotalTime
  std::int32_t _TotalTime = 0;          // seconds of play in the game scene
  Dictionary<std::string, std::string> TimeEventDict;         // milestone -> itself, once reported; only grows
  Dictionary<std::int32_t, std::int32_t> LevelStartOnceDict;  // level -> itself, once started; only grows
  // One-shot flags of first-time analytics events: true until sent, then false for good.
  bool _isFirstPlayGameAndStart = true;
  bool _isFirstPlayGameAndLoadChatPanel = true;
  bool _isFirstPlayGameAndLoadWinPanel = true;
  bool _isFirstPlayGameAndLoadFailPanel = true;
  bool _isFirstPlayGameAndLoadResultPanel = true;
  // Members of the file this version does not know (a newer version's, a hand
  // edit's): name and compact JSON value, in file order. Saved after the
  // fields, unchanged, so that an older game never destroys what a newer one stored.
  std::vector<std::pair<std::string, std::string>> otherMembers;

  friend bool operator==(const PlayerDataParam&, const PlayerDataParam&) = default;
};
