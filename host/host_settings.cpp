#include "host/host_settings.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace host {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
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
  if (s.empty() || s.size() > 10) return false;
  if (!std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return std::stoll(std::string(s)) <= 2147483647LL;
}

std::string Shorten(std::string_view s) {
  return s.size() > 60 ? std::string(s.substr(0, 60)) + "..." : std::string(s);
}

}  // namespace

const std::vector<std::string_view>& PlatformMessages() {
  static const std::vector<std::string_view> names = {
      "SetAllAdsEnable",  "SetAdsDefaultEnable", "SetIsShowMoreGame",    "IsShowCompanyInfo",
      "IsShowOrvelToast", "SetAdChannel",        "SetExchangeCodeState", "SetCompanyInfoState"};
  return names;
}

std::string HostSettings::Set(std::string_view name, std::string_view argument, std::string_view from) {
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
  auto it = std::find_if(messages.begin(), messages.end(), [&](const auto& m) { return m.first == name; });
  if (it != messages.end())
    it->second = std::string(argument);
  else
    messages.emplace_back(std::string(name), std::string(argument));
  return {};
}

void ReadSettingsText(HostSettings& settings, std::string_view text, const std::string& fileName,
                      const ErrorSink& error) {
  nlohmann::ordered_json json;
  try {
    json = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    std::string why = e.what();
    // nlohmann's message carries its own "[json.exception.parse_error.101] " prefix.
    if (auto cut = why.find("] "); cut != std::string::npos) why = why.substr(cut + 2);
    error(fmt::format("{}: not JSON ({}); using the default host settings", fileName, why));
    return;
  }
  if (!json.is_object()) {
    error(fmt::format("{}: expected one JSON object of settings, found {}; using the default host settings", fileName,
                      json.type_name()));
    return;
  }
  for (const auto& [key, value] : json.items()) {
    std::string argument;
    if (value.is_string())
      argument = value.get<std::string>();
    else if (value.is_boolean())
      argument = value.get<bool>() ? "true" : "false";
    else if (value.is_number_integer())
      argument = value.dump();
    else {
      error(fmt::format("{}: {} is {}, not text, true/false or a whole number; ignored", fileName, key,
                        value.type_name()));
      continue;
    }
    std::string line = settings.Set(key, argument, fileName);
    if (!line.empty()) error(line);
  }
}

HostSettings LoadHostSettings(const std::filesystem::path& dataDir, const std::vector<std::string>& options,
                              const ErrorSink& error) {
  HostSettings settings;
  std::filesystem::path file = dataDir / kSettingsFileName;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in)
      error(fmt::format("{}: cannot be read; using the default host settings", file.string()));
    else
      ReadSettingsText(settings, text.str(), file.string(), error);
  }
  for (const auto& option : options) {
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
