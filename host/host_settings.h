#pragma once
// What the desktop host is set up with: the settings messages it pushes to the
// game's "PlatformSetting" object at start, and its own answer to
// "IsADEnable". They come from host-settings.json in the data folder, then
// from --host-set MESSAGE=ARG options (a later value of a message replaces an
// earlier one, keeping its place).
//
// host-settings.json is one JSON object; each member is a message and its
// argument, as text, true/false or a number:
//   {"SetAdChannel": 4, "SetIsShowMoreGame": true, "IsADEnable": false}
//
// Bad input never stops the game: a file that does not parse, an unknown
// message or a value of the wrong kind is reported in one line naming the
// file or the value, and what it would have set keeps its default.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// The messages "PlatformSetting" takes, in the order the game lists them.
const std::vector<std::string_view>& PlatformMessages();
// The host's own setting: what "IsADEnable" answers for every spot.
inline constexpr std::string_view kAdEnableKey = "IsADEnable";
inline constexpr std::string_view kSettingsFileName = "host-settings.json";

struct HostSettings {
  std::vector<std::pair<std::string, std::string>> messages;  // pushed in this order
  bool adEnable = true;                                       // the "IsADEnable" answer

  // Sets one message or host setting from text; returns an error line (empty
  // when taken). `from` names where the value came from in that line.
  std::string Set(std::string_view name, std::string_view argument, std::string_view from);
};

using ErrorSink = std::function<void(const std::string& line)>;

// Reads the settings file (a missing file is no error) and then the options,
// each "MESSAGE=ARG". Every problem goes to `error`, one line each.
HostSettings LoadHostSettings(const std::filesystem::path& dataDir, const std::vector<std::string>& options,
                              const ErrorSink& error);
// The file's text alone; `fileName` names it in error lines.
void ReadSettingsText(HostSettings& settings, std::string_view text, const std::string& fileName,
                      const ErrorSink& error);

}  // namespace host
