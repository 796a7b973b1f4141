#include "data/PlayerData.h"

#include <charconv>
#include <ctime>
#include <exception>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"

namespace {

using Json = nlohmann::ordered_json;  // keeps the map entries in file order

bool ReadBool(const Json& j, const char* name, bool& out, std::string& why) {
  if (!j.is_boolean()) {
    why = std::string("member ") + name + " is not true or false";
    return false;
  }
  out = j.get<bool>();
  return true;
}

bool ReadInt(const Json& j, const std::string& name, std::int32_t& out, std::string& why) {
  bool fits = false;
  if (j.is_number_unsigned()) {
    fits = j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  } else if (j.is_number_integer()) {
    auto v = j.get<std::int64_t>();
    fits = v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
  }
  if (!fits) {
    why = "member " + name + " is not a 32-bit whole number";
    return false;
  }
  out = static_cast<std::int32_t>(j.get<std::int64_t>());
  return true;
}

// A level key as written by ToJson: canonical decimal text of a 32-bit number.
bool ParseLevelKey(const std::string& key, std::int32_t& out) {
  const char* first = key.data();
  const char* last = key.data() + key.size();
  auto [end, ec] = std::from_chars(first, last, out);
  return ec == std::errc() && end == last && std::to_string(out) == key;
}

std::string LocalStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

PlayerData::PlayerData() {
  auto text = InitData(kFileName, true);
  std::string why = "the file cannot be read";
  PlayerDataParam record;
  if (text && FromJson(*text, record, why)) {
    playerData = std::move(record);
    return;
  }
  eng::Log::Error(std::string(kFileName) + ": " + why + "; starting from a new record");
  if (!FileTool::IsFileExists(kFileName)) return;
  try {
    std::string kept = FileTool::KeepAsideFile(kFileName, "bad-" + LocalStamp());
    eng::Log::Warning(std::string(kFileName) + ": the unreadable file is kept as " + kept);
  } catch (const std::exception& e) {
    eng::Log::Error(std::string(kFileName) + ": cannot keep the unreadable file aside: " + e.what());
  }
}

void PlayerData::SavePlayerData() { SaveData(ToJson(playerData)); }

int PlayerData::PlayGameTotalTime() {
  ComputeTotalTime();
  return playerData._PlayGameTotalTime;
}

void PlayerData::ComputeTotalTime() { playerData._PlayGameTotalTime = playerData._TotalTime / 60; }

std::string PlayerData::ToJson(const PlayerDataParam& r) {
  Json j = Json::object();
  j["_isA"] = r._isA;
  j["_level"] = r._level;
  j["Coin"] = r.Coin;
  j["_TurnLevel"] = r._TurnLevel;
  j["_SaveLevel"] = r._SaveLevel;
  j["_PlayGameTotalTime"] = r._PlayGameTotalTime;
  j["_TotalTime"] = r._TotalTime;
  Json times = Json::object();
  for (const auto& [k, v] : r.TimeEventDict) times[k] = v;
  j["TimeEventDict"] = std::move(times);
  Json levels = Json::object();
  for (const auto& [k, v] : r.LevelStartOnceDict) levels[std::to_string(k)] = v;
  j["LevelStartOnceDict"] = std::move(levels);
  j["_isFirstPlayGameAndStart"] = r._isFirstPlayGameAndStart;
  j["_isFirstPlayGameAndLoadChatPanel"] = r._isFirstPlayGameAndLoadChatPanel;
  j["_isFirstPlayGameAndLoadWinPanel"] = r._isFirstPlayGameAndLoadWinPanel;
  j["_isFirstPlayGameAndLoadFailPanel"] = r._isFirstPlayGameAndLoadFailPanel;
  j["_isFirstPlayGameAndLoadResultPanel"] = r._isFirstPlayGameAndLoadResultPanel;
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool PlayerData::FromJson(const std::string& text, PlayerDataParam& out, std::string& why) {
  Json j;
  try {
    j = Json::parse(text);
  } catch (const std::exception& e) {
    why = std::string("not JSON (") + e.what() + ")";
    return false;
  }
  if (!j.is_object()) {
    why = "not a JSON object";
    return false;
  }
  PlayerDataParam r;
  struct BoolMember {
    const char* name;
    bool PlayerDataParam::*field;
  };
  struct IntMember {
    const char* name;
    std::int32_t PlayerDataParam::*field;
  };
  static const BoolMember bools[] = {
      {"_isA", &PlayerDataParam::_isA},
      {"_TurnLevel", &PlayerDataParam::_TurnLevel},
      {"_isFirstPlayGameAndStart", &PlayerDataParam::_isFirstPlayGameAndStart},
      {"_isFirstPlayGameAndLoadChatPanel", &PlayerDataParam::_isFirstPlayGameAndLoadChatPanel},
      {"_isFirstPlayGameAndLoadWinPanel", &PlayerDataParam::_isFirstPlayGameAndLoadWinPanel},
      {"_isFirstPlayGameAndLoadFailPanel", &PlayerDataParam::_isFirstPlayGameAndLoadFailPanel},
      {"_isFirstPlayGameAndLoadResultPanel", &PlayerDataParam::_isFirstPlayGameAndLoadResultPanel},
  };
  static const IntMember ints[] = {
      {"_level", &PlayerDataParam::_level},
      {"Coin", &PlayerDataParam::Coin},
      {"_SaveLevel", &PlayerDataParam::_SaveLevel},
      {"_PlayGameTotalTime", &PlayerDataParam::_PlayGameTotalTime},
      {"_TotalTime", &PlayerDataParam::_TotalTime},
  };
  for (const auto& m : bools) {
    if (auto it = j.find(m.name); it != j.end() && !ReadBool(*it, m.name, r.*m.field, why)) return false;
  }
  for (const auto& m : ints) {
    if (auto it = j.find(m.name); it != j.end() && !ReadInt(*it, m.name, r.*m.field, why)) return false;
  }
  if (auto it = j.find("TimeEventDict"); it != j.end()) {
    if (!it->is_object()) {
      why = "member TimeEventDict is not an object";
      return false;
    }
    for (const auto& [k, v] : it->items()) {
      if (!v.is_string()) {
        why = "TimeEventDict entry " + k + " is not text";
        return false;
      }
      r.TimeEventDict[k] = v.get<std::string>();
    }
  }
  if (auto it = j.find("LevelStartOnceDict"); it != j.end()) {
    if (!it->is_object()) {
      why = "member LevelStartOnceDict is not an object";
      return false;
    }
    for (const auto& [k, v] : it->items()) {
      std::int32_t level = 0;
      if (!ParseLevelKey(k, level)) {
        why = "LevelStartOnceDict key \"" + k + "\" is not a level number";
        return false;
      }
      if (!ReadInt(v, "LevelStartOnceDict." + k, r.LevelStartOnceDict[level], why)) return false;
    }
  }
  out = std::move(r);
  return true;
}
