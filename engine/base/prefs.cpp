/*
 * Keeps the preferences as one JSON object in memory and writes all of it back after each change.
 * Opening picks the file and fills the object; the getters look up an entry and check its kind and
 * range, giving the fallback when either is wrong. The state is shared and has no lock.
 */
#include "engine/base/prefs.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/base/atomic_file.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"

namespace eng {
namespace {

// Each entry keeps its kind so that a string "3" and an int 3 stay apart.
struct PrefsState {
  std::filesystem::path file;
  nlohmann::json entries = nlohmann::json::object();  // key -> {"s": text} | {"i": n} | {"f": x}
};

PrefsState& State() {
  static PrefsState state;
  return state;
}

void Persist() {
  auto& s = State();
  // Before Open, or after opening an empty path, changes live in memory alone.
  if (s.file.empty()) return;
  try {
    WriteFileAtomically(s.file, s.entries.dump() + "\n");
  } catch (const std::exception& e) {
    // The change stays in memory after a failed save, and the next change tries to write the whole
    // store again.
    Log::Error(std::string("preferences not saved: ") + e.what());
    files::ReportSaveFailure(s.file.filename().string());
  }
}

// The pointer leads into the shared object: use it before the entries are changed or replaced.
const nlohmann::json* Entry(std::string_view key) {
  auto& e = State().entries;
  auto it = e.find(std::string(key));
  return it == e.end() ? nullptr : &*it;
}

}  // namespace

void Prefs::Open(const std::filesystem::path& file) {
  auto& s = State();
  // Set before reading, so that with a missing file the first change creates it. An empty file is
  // different: it fails to parse and is moved aside.
  s.file = file;
  s.entries = nlohmann::json::object();
  auto text = ReadWholeFile(file);
  if (!text) return;
  std::string why;
  try {
    auto parsed = nlohmann::json::parse(*text);
    if (parsed.is_object()) {
      s.entries = std::move(parsed);
      return;
    }
    why = std::string("is not an object but ") + parsed.type_name();
  } catch (const std::exception& e) {
    why = "is unreadable: " + LogText::Cut(e.what(), LogText::kMaxErrorBytes);
  }
  Log::Error("preferences file " + file.string() + " " + why + "; starting empty");
  // The next change would replace it: what it held is kept beside it first.
  try {
    Log::Warning("preferences file kept as " + files::MoveAside(file, "bad-" + files::LocalStamp()).string());
  } catch (const std::exception& e) {
    Log::Error("preferences file " + file.string() + " cannot be kept aside: " + e.what());
  }
}

const std::filesystem::path& Prefs::File() { return State().file; }

std::string Prefs::GetString(std::string_view key, std::string_view fallback) {
  const auto* e = Entry(key);
  if (e && e->is_object() && e->contains("s") && (*e)["s"].is_string()) return (*e)["s"].get<std::string>();
  return std::string(fallback);
}

int Prefs::GetInt(std::string_view key, int fallback) {
  const auto* e = Entry(key);
  if (!e || !e->is_object() || !e->contains("i")) return fallback;
  const auto& v = (*e)["i"];
  // A hand-edited number beyond an int is no int entry: it would come back wrapped.
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    return u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u) : fallback;
  }
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max() ? static_cast<int>(i)
                                                                                        : fallback;
  }
  return fallback;
}

float Prefs::GetFloat(std::string_view key, float fallback) {
  const auto* e = Entry(key);
  if (!e || !e->is_object() || !e->contains("f") || !(*e)["f"].is_number()) return fallback;
  // A whole number such as {"f": 3} is accepted too. NaN fails the comparison below and gives the
  // fallback.
  double d = (*e)["f"].get<double>();
  // Beyond a float it would read as infinity.
  return std::fabs(d) <= std::numeric_limits<float>::max() ? static_cast<float>(d) : fallback;
}

// True for an entry of whatever kind, even one for which a getter returns its fallback.
bool Prefs::HasKey(std::string_view key) { return Entry(key) != nullptr; }

void Prefs::SetString(std::string_view key, std::string_view value) {
  // Replaces the whole entry, so a key has one kind at a time: after SetInt on the same key,
  // GetString gives its fallback.
  State().entries[std::string(key)] = {{"s", std::string(value)}};
  Persist();
}

void Prefs::SetInt(std::string_view key, int value) {
  State().entries[std::string(key)] = {{"i", value}};
  Persist();
}

void Prefs::SetFloat(std::string_view key, float value) {
  State().entries[std::string(key)] = {{"f", value}};
  Persist();
}

void Prefs::DeleteKey(std::string_view key) {
  State().entries.erase(std::string(key));
  Persist();
}

void Prefs::DeleteAll() {
  State().entries = nlohmann::json::object();
  Persist();
}

}  // namespace eng
