/*
 * Reads the host's settings from a JSON file in the data folder and from command-line options, and
 * checks each one before it is kept. Both sources end in HostSettings::Set(), the file first, so
 * an option overrides the same name in the file. Problems go to the error sink as lines of text
 * and stop nothing: a refused setting leaves the value from before, and an unreadable file leaves
 * the defaults.
 */
#include "host/host_settings.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/base/files.h"
#include "engine/base/json_members.h"

namespace host {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
  // in non-ASCII text.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The game reads these exactly so; a value it would refuse is refused here
// already, so the mistake is named where it was made.
bool IsBool(std::string_view s) {
  std::string l = Lower(Trim(s));
  return l == "true" || l == "false";
}

bool IsInt(std::string_view s) {
  s = Trim(s);
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  // At most ten digits, counted after the sign, so the conversion below cannot overflow.
  if (s.empty() || s.size() > 10) return false;
  if (!std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  // Checks the size without the sign, so the range is -2147483647 to 2147483647; 2147483648 is
  // refused.
  return std::stoll(std::string(s)) <= 2147483647LL;
}

std::string Shorten(std::string_view s) {
  return s.size() > 60 ? std::string(s.substr(0, 60)) + "..." : std::string(s);
}

// nlohmann's message carries its own "[json.exception.parse_error.101] " prefix.
std::string LibraryMessage(std::string why) {
  if (auto cut = why.find("] "); cut != std::string::npos) why = why.substr(cut + 2);
  return why;
}

}  // namespace

// The message names Set() accepts, matched with exact case. A name added here takes true or false
// unless Set() also lists it as a number.
const std::vector<std::string_view>& PlatformMessages() {
  static const std::vector<std::string_view> names = {
      "SetAllAdsEnable",  "SetAdsDefaultEnable", "SetIsShowMoreGame",    "IsShowCompanyInfo",
      "IsShowOrvelToast", "SetAdChannel",        "SetExchangeCodeState", "SetCompanyInfoState"};
  return names;
}

// Returns an empty string when the setting was taken, otherwise the line to report; a refused
// value changes nothing.
std::string HostSettings::Set(std::string_view name, std::string_view argument, std::string_view from) {
  // This one is the host's own switch: it changes adEnable and is not kept as a message.
  if (name == kAdEnableKey) {
    if (!IsBool(argument))
      return fmt::format("{}: {} takes true or false, not \"{}\"; it stays {}", from, name, Shorten(argument),
                         adEnable ? "true" : "false");
    adEnable = Lower(Trim(argument)) == "true";
    return {};
  }
  const auto& known = PlatformMessages();
  if (std::find(known.begin(), known.end(), name) == known.end()) {
    std::string list;
    for (auto k : known) list += std::string(k) + ", ";
    return fmt::format("{}: unknown host setting \"{}\" (known: {}{}); ignored", from, Shorten(name), list,
                       kAdEnableKey);
  }
  bool wantsInt = name == "SetAdChannel";
  if (wantsInt ? !IsInt(argument) : !IsBool(argument))
    return fmt::format("{}: {} takes {}, not \"{}\"; not sent", from, name,
                       wantsInt ? "a whole number" : "true or false", Shorten(argument));
  // A repeated name replaces the argument where it stands, so each message is kept once, in the
  // order of first mention. The argument is stored as written, with the spaces and case the check
  // overlooked.
  auto it = std::find_if(messages.begin(), messages.end(), [&](const auto& m) { return m.first == name; });
  if (it != messages.end())
    it->second = std::string(argument);
  else
    messages.emplace_back(std::string(name), std::string(argument));
  return {};
}

void ReadSettingsText(HostSettings& settings, std::string_view text, const std::string& fileName,
                      const ErrorSink& error) {
  // Members as written, in time linear in the file (a document tree would
  // take quadratic time to keep them in order).
  std::string why;
  auto members = eng::json::ObjectMembers(text, why);
  if (!members) {
    // The reader's wording for valid JSON of another type; the 18 characters cut off below are
    // this prefix, so the two must change together.
    if (why.starts_with("not an object but "))
      error(fmt::format("{}: expected one JSON object of settings, found {}; using the default host settings", fileName,
                        why.substr(18)));
    else
      error(fmt::format("{}: not JSON ({}); using the default host settings", fileName, LibraryMessage(why)));
    return;
  }
  // A file of thousands of bad members is told in a few lines, not thousands.
  constexpr std::size_t kMaxLines = 20;
  std::size_t problems = 0;
  auto report = [&](const std::string& line) {
    // Counts every problem but prints the first 20; with 25, the closing line tells of 5 more.
    if (++problems <= kMaxLines) error(line);
  };
  std::unordered_set<std::string_view> seen;
  for (const auto& [key, raw] : *members) {
    if (!seen.insert(key).second)
      report(fmt::format("{}: {} is given more than once; the last one counts", fileName, Shorten(key)));
    // Objects and arrays are not parsed at all: the discarded value fails each type test below and
    // ends in the report.
    nlohmann::json value = nlohmann::json(nlohmann::json::value_t::discarded);
    auto kind = eng::json::KindOf(raw);
    if (kind != eng::json::Kind::Object && kind != eng::json::Kind::Array) value = nlohmann::json::parse(raw);
    std::string argument;
    if (value.is_string())
      argument = value.get<std::string>();
    else if (value.is_boolean())
      argument = value.get<bool>() ? "true" : "false";
    else if (value.is_number_integer())
      argument = value.dump();
    else {
      report(fmt::format("{}: {} is {}, not text, true/false or a whole number; ignored", fileName, Shorten(key),
                         eng::json::KindName(kind)));
      continue;
    }
    std::string line = settings.Set(key, argument, fileName);
    if (!line.empty()) report(line);
  }
  if (problems > kMaxLines)
    error(fmt::format("{}: and {} more problems like these; ignored", fileName, problems - kMaxLines));
}

HostSettings LoadHostSettings(const std::filesystem::path& dataDir, const std::vector<std::string>& options,
                              const ErrorSink& error) {
  HostSettings settings;
  std::filesystem::path file = dataDir / kSettingsFileName;
  // A missing file is no error; the defaults stand.
  if (eng::files::Exists(file)) {
    std::string why;
    if (auto text = eng::files::ReadBytes(file, why))
      ReadSettingsText(settings, *text, file.string(), error);
    else
      error(fmt::format("{}; using the default host settings", why));
  }
  for (const auto& option : options) {
    // Splits at the first equals sign, so an argument may contain more of them. An empty name is
    // refused here, an empty argument by the checks in Set().
    auto eq = option.find('=');
    if (eq == std::string::npos || eq == 0) {
      error(fmt::format("--host-set \"{}\": expected MESSAGE=ARG; ignored", Shorten(option)));
      continue;
    }
    std::string line =
        settings.Set(std::string_view(option).substr(0, eq), std::string_view(option).substr(eq + 1), "--host-set");
    if (!line.empty()) error(line);
  }
  return settings;
}

}  // namespace host
