/*
 * Turns the settings JSON into a BuildSetting and keeps one loaded copy for the process. The first
 * Instance call reads the asset; later calls return the same object, which callers change through
 * its public fields. Unload destroys that object, so a reference taken earlier must not be used
 * afterwards. Writing a field notifies nobody: the writer calls EventChange itself.
 */
#include "platform/BuildSetting.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/base/resources.h"

std::string Name(AdChannelsType channel) {
  switch (channel) {
    case AdChannelsType::VIVO:
      return "VIVO";
    case AdChannelsType::OPPO:
      return "OPPO";
    case AdChannelsType::DOUYIN:
      return "DOUYIN";
    case AdChannelsType::XIAOMI:
      return "XIAOMI";
  }
  // Reached by a value outside the four channels, since adChannel can be cast from any integer: 9
  // gives "9".
  return std::to_string(static_cast<int>(channel));
}

std::optional<AdChannelsType> ParseAdChannelsType(std::string_view name) {
  for (auto c : {AdChannelsType::VIVO, AdChannelsType::OPPO, AdChannelsType::DOUYIN, AdChannelsType::XIAOMI}) {
    if (Name(c) == name) return c;
  }
  return std::nullopt;
}

BuildSetting BuildSetting::FromJsonText(const std::string& text, const std::string& fileName) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const std::exception& e) {
    throw std::runtime_error(fileName + ": not valid JSON: " + e.what());
  }
  if (!doc.is_object()) throw std::runtime_error(fileName + ": the build settings must be a JSON object");
  BuildSetting s;
  auto flag = [&](const char* name, bool& out) {
    // A missing key keeps the member's default; a key that is present must be a boolean, and even
    // null throws.
    if (!doc.contains(name)) return;
    if (!doc[name].is_boolean()) throw std::runtime_error(fileName + ": " + name + " must be true or false");
    out = doc[name].get<bool>();
  };
  flag("adEnable", s.adEnable);
  flag("adDefaultEnable", s.adDefaultEnable);
  flag("isOrvelShowToast", s.isOrvelShowToast);
  flag("showMoreGame", s.showMoreGame);
  flag("showCompanyInfo", s.showCompanyInfo);
  if (doc.contains("adChannel")) {
    const auto& c = doc["adChannel"];
    if (c.is_number_integer()) {
      // No range check here: 7 is kept as a channel without a name.
      s.adChannel = static_cast<AdChannelsType>(c.get<int>());
    } else if (auto parsed = c.is_string() ? ParseAdChannelsType(c.get<std::string>()) : std::nullopt) {
      s.adChannel = *parsed;
    } else {
      throw std::runtime_error(fileName + ": adChannel must be VIVO, OPPO, DOUYIN, XIAOMI or a number");
    }
  }
  return s;
}

namespace {
std::unique_ptr<BuildSetting> g_instance;
}

void BuildSetting::Unload() { g_instance.reset(); }

BuildSetting& BuildSetting::Instance() {
  auto& instance = g_instance;
  if (!instance) {
    auto file = eng::Resources::Find("BuildSetting", {".json"});
    if (!file) throw std::runtime_error("the build settings asset BuildSetting is missing");
    // When parsing throws, the pointer stays empty and the next access tries the asset again.
    instance = std::make_unique<BuildSetting>(FromJsonText(file->Read(), file->Name()));
  }
  return *instance;
}

int BuildSetting::AddEventChange(std::function<void()> callback) {
  // An id belongs to the object that gave it: after Unload the numbering starts at 1 again.
  int id = nextId_++;
  eventChange.emplace_back(id, std::move(callback));
  return id;
}

void BuildSetting::RemoveEventChange(int id) {
  std::erase_if(eventChange, [id](const auto& e) { return e.first == id; });
}

void BuildSetting::EventChange() {
  auto subscribers = eventChange;  // a subscriber may remove itself
  // Because the loop runs over the copy, a subscriber removed during the round is still called in
  // it, and one added during it waits for the next.
  for (auto& [id, callback] : subscribers) callback();
}
