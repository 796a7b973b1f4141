#include "data/PlayerData.h"

#include <cmath>
#include <ctime>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "data/LogText.h"
#include "engine/base/log.h"

namespace {

using Json = nlohmann::ordered_json;  // keeps the map entries in file order

// A member's value as a log line shows it; containers by size only, since
// writing out one nested a hundred thousand deep would recurse as deep.
std::string Shown(const Json& j) {
  if (j.is_array()) return "a list of " + std::to_string(j.size());
  if (j.is_object()) return "an object of " + std::to_string(j.size()) + " members";
  return LogText::Cut(j.dump(-1, ' ', false, Json::error_handler_t::replace), 40);
}

std::optional<bool> ReadBool(const Json& j) {
  if (!j.is_boolean()) return std::nullopt;
  return j.get<bool>();
}

// A whole number that fits 32 bits; written with a zero fraction (7.0, 1e2) it is that number.
std::optional<std::int32_t> ReadInt(const Json& j) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  if (j.is_number_unsigned()) {
    auto v = j.get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(kMax)) return static_cast<std::int32_t>(v);
  } else if (j.is_number_integer()) {
    auto v = j.get<std::int64_t>();
    if (v >= kMin && v <= kMax) return static_cast<std::int32_t>(v);
  } else if (j.is_number_float()) {
    double v = j.get<double>();
    if (std::isfinite(v) && std::trunc(v) == v && v >= kMin && v <= kMax) return static_cast<std::int32_t>(v);
  }
  return std::nullopt;
}

// A level key: decimal text of a 32-bit number, an optional sign and leading zeros allowed ("05" is 5).
std::optional<std::int32_t> ParseLevelKey(const std::string& key) {
  std::string_view digits = key;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(value);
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
  std::vector<std::string> unread;
  PlayerDataParam record;
  if (text && FromJson(*text, record, why, &unread)) {
    playerData = std::move(record);
    if (!unread.empty()) KeepUnread(unread);
    return;
  }
  eng::Log::Error(std::string(kFileName) + ": " + LogText::Cut(why, LogText::kMaxErrorBytes) +
                  "; starting from a new record");
  if (!FileTool::IsFileExists(kFileName)) return;
  try {
    std::string kept = FileTool::KeepAsideFile(kFileName, "bad-" + LocalStamp());
    eng::Log::Warning(std::string(kFileName) + ": the unreadable file is kept as " + kept);
  } catch (const std::exception& e) {
    eng::Log::Error(std::string(kFileName) + ": cannot keep the unreadable file aside: " + e.what());
  }
}

void PlayerData::KeepUnread(const std::vector<std::string>& unread) {
  // A long list is named in part: the copy kept aside has them all.
  constexpr std::size_t kNamed = 8;
  std::string names;
  for (std::size_t i = 0; i < unread.size() && i < kNamed; ++i) names += (i ? "; " : "") + unread[i];
  if (unread.size() > kNamed) names += "; and " + std::to_string(unread.size() - kNamed) + " more";
  eng::Log::Warning(std::string(kFileName) + ": cannot read " + names + "; " +
                    (unread.size() == 1 ? "it keeps its default" : "they keep their defaults"));
  // The next save drops what could not be read; the file as it was is copied first.
  try {
    std::string kept = FileTool::KeepCopyAside(kFileName, "bad-" + LocalStamp());
    eng::Log::Warning(std::string(kFileName) + ": the file as it was is kept as " + kept);
  } catch (const std::exception& e) {
    eng::Log::Error(std::string(kFileName) + ": cannot keep a copy of the file: " + e.what());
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

bool PlayerData::FromJson(const std::string& text, PlayerDataParam& out, std::string& why,
                          std::vector<std::string>* unread) {
  Json j;
  try {
    j = Json::parse(text);
  } catch (const std::exception& e) {
    why = std::string("not JSON (") + e.what() + ")";
    return false;
  }
  if (!j.is_object()) {
    why = std::string("not a JSON object but ") + j.type_name();
    return false;
  }
  std::vector<std::string> skipped;
  auto cannot = [&](const std::string& member, const Json& value, const char* expected) {
    skipped.push_back(member + " (" + Shown(value) + " is not " + expected + ")");
  };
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
      {"_level", &PlayerDataParam::_level},         {"Coin", &PlayerDataParam::Coin},
      {"_SaveLevel", &PlayerDataParam::_SaveLevel}, {"_PlayGameTotalTime", &PlayerDataParam::_PlayGameTotalTime},
      {"_TotalTime", &PlayerDataParam::_TotalTime},
  };
  constexpr const char* kWhole = "a 32-bit whole number";
  // Each member on its own: one that cannot be read keeps its default, the rest still count.
  for (const auto& m : bools) {
    auto it = j.find(m.name);
    if (it == j.end()) continue;
    if (auto v = ReadBool(*it))
      r.*m.field = *v;
    else
      cannot(m.name, *it, "true or false");
  }
  for (const auto& m : ints) {
    auto it = j.find(m.name);
    if (it == j.end()) continue;
    if (auto v = ReadInt(*it))
      r.*m.field = *v;
    else
      cannot(m.name, *it, kWhole);
  }
  if (auto it = j.find("TimeEventDict"); it != j.end()) {
    if (!it->is_object()) {
      cannot("TimeEventDict", *it, "an object");
    } else {
      for (const auto& [k, v] : it->items()) {
        if (v.is_string())
          r.TimeEventDict[k] = v.get<std::string>();
        else
          cannot("TimeEventDict entry \"" + LogText::Cut(k, 40) + "\"", v, "text");
      }
    }
  }
  if (auto it = j.find("LevelStartOnceDict"); it != j.end()) {
    if (!it->is_object()) {
      cannot("LevelStartOnceDict", *it, "an object");
    } else {
      for (const auto& [k, v] : it->items()) {
        const std::string entry = "LevelStartOnceDict entry \"" + LogText::Cut(k, 40) + "\"";
        auto level = ParseLevelKey(k);
        if (!level) {
          skipped.push_back(entry + " (the name is not a level number)");
          continue;
        }
        if (auto value = ReadInt(v))
          r.LevelStartOnceDict[*level] = *value;
        else
          cannot(entry, v, kWhole);
      }
    }
  }
  out = std::move(r);
  if (unread) *unread = std::move(skipped);
  return true;
}
