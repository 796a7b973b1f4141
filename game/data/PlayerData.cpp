/*
 * Turns the saved JSON text into the live progress record and back. The constructor runs the whole
 * load: InitData supplies the text, FromJson builds a fresh record with notes on what it met, and
 * Report logs the notes and may copy the file aside. Saving runs from ToJson through SaveData to
 * the disk. The helpers in the unnamed namespace return nothing instead of a wrong value, and
 * FromJson turns that into a note. ToJson and the table in FromJson must name the same fields.
 */
#include "data/PlayerData.h"

#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "data/LogText.h"
#include "engine/base/files.h"
#include "engine/base/json_members.h"
#include "engine/base/log.h"

namespace {

using Json = nlohmann::json;
namespace json = eng::json;

// A member's value as a log line shows it; containers by size only.
std::string Shown(std::string_view value) {
  switch (json::KindOf(value)) {
    case json::Kind::Array:
      return "a list of " + std::to_string(json::CountElements(value));
    case json::Kind::Object:
      return "an object of " + std::to_string(json::CountElements(value)) + " members";
    default:
      return LogText::Cut(value, 40);
  }
}

// A scalar's value; containers are never built (one may be nested a million deep).
Json Scalar(std::string_view value) {
  auto kind = json::KindOf(value);
  // A discarded value is no boolean, number or string, so ReadBool, ReadInt and the text check in
  // FromJson refuse it and the member is noted as unread.
  if (kind == json::Kind::Object || kind == json::Kind::Array) return Json(Json::value_t::discarded);
  return Json::parse(value);
}

// The replace handler turns bytes that are not valid UTF-8 into U+FFFD; the default handler would
// throw, and one bad string would stop the save.
std::string Quoted(const std::string& text) { return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace); }

// "a, b, c; and 5 more": a long list named in part.
std::string NameSome(const std::vector<std::string>& names) {
  constexpr std::size_t kNamed = 8;
  std::string out;
  for (std::size_t i = 0; i < names.size() && i < kNamed; ++i) out += (i ? "; " : "") + names[i];
  if (names.size() > kNamed) out += "; and " + std::to_string(names.size() - kNamed) + " more";
  return out;
}

std::optional<bool> ReadBool(const Json& j) {
  if (!j.is_boolean()) return std::nullopt;
  return j.get<bool>();
}

// A whole number that fits 32 bits; written with a zero fraction (7.0, 1e2) it is that number.
std::optional<std::int32_t> ReadInt(const Json& j) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  // The library stores non-negative whole numbers as unsigned, and is_number_integer is true for
  // those too, so this test must come first. Otherwise 18446744073709551615 would be read as a
  // signed -1 and pass the range check.
  if (j.is_number_unsigned()) {
    auto v = j.get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(kMax)) return static_cast<std::int32_t>(v);
  } else if (j.is_number_integer()) {
    auto v = j.get<std::int64_t>();
    if (v >= kMin && v <= kMax) return static_cast<std::int32_t>(v);
  } else if (j.is_number_float()) {
    double v = j.get<double>();
    // The range is checked before the cast because converting a double outside it is undefined
    // behaviour. 100.0 passes as 100; 7.5 fails the trunc test.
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
    // The cap is one above the largest int32 so that "-2147483648" gets through; "2147483648" is
    // refused by the range check below. Stopping inside the loop keeps a long run of digits from
    // overflowing value.
    if (value > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

PlayerData::PlayerData() {
  // The singleton's instance is still null while this constructor runs, so nothing called from
  // here may use PlayerData::Instance(): it would construct a second holder.
  auto text = InitData(kFileName, true);
  std::string why = "the file cannot be read";
  ReadNotes notes;
  PlayerDataParam record;
  if (text && FromJson(*text, record, why, &notes)) {
    // Must precede Report, which reads otherMembers from playerData, not from the notes.
    playerData = std::move(record);
    Report(notes);
    return;
  }
  eng::Log::Error(std::string(kFileName) + ": " + LogText::Cut(why, LogText::kMaxErrorBytes) +
                  "; starting from a new record");
  // playerData keeps its defaults from here on. The file has to be moved before the first
  // SavePlayerData, which would write over it.
  if (!FileTool::IsFileExists(kFileName)) return;
  try {
    std::string kept = FileTool::KeepAsideFile(kFileName, "bad-" + eng::files::LocalStamp());
    eng::Log::Warning(std::string(kFileName) + ": the unreadable file is kept as " + kept);
  } catch (const std::exception& e) {
    eng::Log::Error(std::string(kFileName) + ": cannot keep the unreadable file aside: " + e.what());
  }
}

void PlayerData::Report(const ReadNotes& notes) {
  const std::string file = kFileName;
  if (!playerData.otherMembers.empty()) {
    std::vector<std::string> names;
    for (const auto& [name, value] : playerData.otherMembers) names.push_back(LogText::Cut(name, 40));
    eng::Log::Info(file + ": " + std::to_string(names.size()) +
                   (names.size() == 1 ? " member this version does not know is kept and saved as it is: "
                                      : " members this version does not know are kept and saved as they are: ") +
                   NameSome(names));
  }
  for (const auto& line : notes.corrected) eng::Log::Warning(file + ": " + line);
  if (!notes.duplicates.empty())
    eng::Log::Warning(file + ": written more than once, the last one counts: " + NameSome(notes.duplicates));
  if (!notes.unread.empty())
    eng::Log::Warning(file + ": cannot read " + NameSome(notes.unread) + "; " +
                      (notes.unread.size() == 1 ? "it keeps its default" : "they keep their defaults"));
  // Unknown members are saved back and corrected values are already in the log, so neither leads
  // to a copy by itself.
  if (notes.unread.empty() && notes.duplicates.empty()) return;
  // The next save drops what could not be read and the values that did not count; the file as it was is copied first.
  try {
    std::string kept = FileTool::KeepCopyAside(kFileName, "bad-" + eng::files::LocalStamp());
    eng::Log::Warning(file + ": the file as it was is kept as " + kept);
  } catch (const std::exception& e) {
    eng::Log::Error(file + ": cannot keep a copy of the file: " + e.what());
  }
}

void PlayerData::SavePlayerData() { SaveData(ToJson(playerData)); }

int PlayerData::PlayGameTotalTime() {
  ComputeTotalTime();
  return playerData._PlayGameTotalTime;
}

void PlayerData::ComputeTotalTime() { playerData._PlayGameTotalTime = playerData._TotalTime / 60; }

std::string PlayerData::ToJson(const PlayerDataParam& r) {
  std::string out = "{";
  // The name goes in unescaped, so it must be a plain literal, and the value must already be JSON
  // text. A size above 1 means something follows the opening brace, so the first member gets no
  // comma.
  auto member = [&out](const char* name, const std::string& value) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += name;
    out += "\":";
    out += value;
  };
  auto flag = [](bool v) { return std::string(v ? "true" : "false"); };
  member("_isA", flag(r._isA));
  member("_level", std::to_string(r._level));
  member("Coin", std::to_string(r.Coin));
  member("_TurnLevel", flag(r._TurnLevel));
  member("_SaveLevel", std::to_string(r._SaveLevel));
  member("_PlayGameTotalTime", std::to_string(r._PlayGameTotalTime));
  member("_TotalTime", std::to_string(r._TotalTime));
  std::string times = "{";
  for (const auto& [k, v] : r.TimeEventDict) times += (times.size() > 1 ? "," : "") + Quoted(k) + ":" + Quoted(v);
  member("TimeEventDict", times + "}");
  std::string levels = "{";
  // JSON member names must be strings, so level 3 is written as "3":3, and ParseLevelKey turns the
  // name back into a number on load.
  for (const auto& [k, v] : r.LevelStartOnceDict)
    levels += (levels.size() > 1 ? ",\"" : "\"") + std::to_string(k) + "\":" + std::to_string(v);
  member("LevelStartOnceDict", levels + "}");
  member("_isFirstPlayGameAndStart", flag(r._isFirstPlayGameAndStart));
  member("_isFirstPlayGameAndLoadChatPanel", flag(r._isFirstPlayGameAndLoadChatPanel));
  member("_isFirstPlayGameAndLoadWinPanel", flag(r._isFirstPlayGameAndLoadWinPanel));
  member("_isFirstPlayGameAndLoadFailPanel", flag(r._isFirstPlayGameAndLoadFailPanel));
  member("_isFirstPlayGameAndLoadResultPanel", flag(r._isFirstPlayGameAndLoadResultPanel));
  // The comma needs no test because the fixed fields come first. The value is JSON text already;
  // quoting it would turn it into a string.
  for (const auto& [name, value] : r.otherMembers) out += "," + Quoted(name) + ":" + value;
  return out + "}";
}

bool PlayerData::FromJson(const std::string& text, PlayerDataParam& out, std::string& why, ReadNotes* notes) {
  std::string error;
  auto members = json::ObjectMembers(text, error);
  if (!members) {
    why = error.starts_with("not an object") ? "not a JSON " + error.substr(4) : "not JSON (" + error + ")";
    return false;
  }
  ReadNotes found;
  auto cannot = [&](const std::string& member, std::string_view value, const char* expected) {
    found.unread.push_back(member + " (" + Shown(value) + " is not " + expected + ")");
  };
  PlayerDataParam r;
  enum class Is { Bool, Int, Times, Levels };
  // Bool entries set flag and Int entries set number; the two maps use neither. No value lies
  // below the default least, so a field without its own limit is never corrected.
  struct Field {
    Is is;
    bool PlayerDataParam::*flag = nullptr;
    std::int32_t PlayerDataParam::*number = nullptr;
    std::int32_t least = std::numeric_limits<std::int32_t>::min();  // below it, the value reads as this
  };
  // A field that ToJson writes but this table lacks would load into otherMembers, keep its default
  // and be written twice by the next save.
  static const std::unordered_map<std::string_view, Field> fields = {
      {"_isA", {Is::Bool, &PlayerDataParam::_isA}},
      {"_level", {Is::Int, nullptr, &PlayerDataParam::_level, 1}},
      {"Coin", {Is::Int, nullptr, &PlayerDataParam::Coin, 0}},
      {"_TurnLevel", {Is::Bool, &PlayerDataParam::_TurnLevel}},
      {"_SaveLevel", {Is::Int, nullptr, &PlayerDataParam::_SaveLevel, 1}},
      {"_PlayGameTotalTime", {Is::Int, nullptr, &PlayerDataParam::_PlayGameTotalTime}},
      {"_TotalTime", {Is::Int, nullptr, &PlayerDataParam::_TotalTime}},
      {"TimeEventDict", {Is::Times}},
      {"LevelStartOnceDict", {Is::Levels}},
      {"_isFirstPlayGameAndStart", {Is::Bool, &PlayerDataParam::_isFirstPlayGameAndStart}},
      {"_isFirstPlayGameAndLoadChatPanel", {Is::Bool, &PlayerDataParam::_isFirstPlayGameAndLoadChatPanel}},
      {"_isFirstPlayGameAndLoadWinPanel", {Is::Bool, &PlayerDataParam::_isFirstPlayGameAndLoadWinPanel}},
      {"_isFirstPlayGameAndLoadFailPanel", {Is::Bool, &PlayerDataParam::_isFirstPlayGameAndLoadFailPanel}},
      {"_isFirstPlayGameAndLoadResultPanel", {Is::Bool, &PlayerDataParam::_isFirstPlayGameAndLoadResultPanel}},
  };
  constexpr const char* kWhole = "a 32-bit whole number";

  // A name written twice counts once, with its last value, as JSON readers do.
  std::unordered_map<std::string_view, std::size_t> last;
  // Keeps a name written three times from being listed twice. The views in both containers point
  // into members, which must not change while they are in use.
  std::unordered_set<std::string_view> named;
  for (std::size_t i = 0; i < members->size(); ++i) {
    const std::string& name = (*members)[i].name;
    auto [it, fresh] = last.try_emplace(name, i);
    if (fresh) continue;
    it->second = i;
    if (named.insert(name).second) found.duplicates.push_back(LogText::Cut(name, 40));
  }

  // Each member on its own: one that cannot be read keeps its default, the rest still count.
  for (std::size_t i = 0; i < members->size(); ++i) {
    const auto& [name, value] = (*members)[i];
    // With Coin at positions 2 and 7, last holds 7 and position 2 is passed over unread. Unknown
    // names take the same test, so otherMembers holds each name once.
    if (last[name] != i) continue;
    auto field = fields.find(name);
    if (field == fields.end()) {
      r.otherMembers.emplace_back(name, json::Compact(value));
      continue;
    }
    const Field& f = field->second;
    if (f.is == Is::Bool) {
      if (auto v = ReadBool(Scalar(value)))
        r.*f.flag = *v;
      else
        cannot(name, value, "true or false");
    } else if (f.is == Is::Int) {
      // For Coin, "5" in quotes is noted as unread, -5 is noted as corrected and stored as 0, and
      // 5 is stored as it is.
      auto v = ReadInt(Scalar(value));
      if (!v) {
        cannot(name, value, kWhole);
      } else if (*v < f.least) {
        found.corrected.push_back(fmt::format("{} is {}, below {}; it reads as {}", name, *v, f.least, f.least));
        r.*f.number = f.least;
      } else {
        r.*f.number = *v;
      }
    } else if (json::KindOf(value) != json::Kind::Object) {
      cannot(name, value, "an object");
    } else {
      std::string unused;  // the whole text was checked already
      auto entries = json::ObjectMembers(value, unused);
      for (const auto& [k, v] : entries.value()) {
        const std::string entry = name + " entry \"" + LogText::Cut(k, 40) + "\"";
        if (f.is == Is::Times) {
          Json text = Scalar(v);
          if (!text.is_string()) {
            cannot(entry, v, "text");
            continue;
          }
          if (r.TimeEventDict.contains(k)) found.duplicates.push_back(entry);
          r.TimeEventDict[k] = text.get<std::string>();
          continue;
        }
        auto level = ParseLevelKey(k);
        if (!level) {
          found.unread.push_back(entry + " (the name is not a level number)");
          continue;
        }
        auto number = ReadInt(Scalar(v));
        if (!number) {
          cannot(entry, v, kWhole);
          continue;
        }
        // Compares parsed numbers, not text, so "5" and "05" are the same level: the later value
        // replaces the earlier one and the entry is noted.
        if (r.LevelStartOnceDict.contains(*level)) found.duplicates.push_back(entry);
        r.LevelStartOnceDict[*level] = *number;
      }
    }
  }
  // out and notes are written only here, so a failed read leaves the caller's record as it was.
  out = std::move(r);
  if (notes) *notes = std::move(found);
  return true;
}
