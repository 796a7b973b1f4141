#pragma once
// Where the desktop host's analytics go: one JSON line an event, appended to
// analytics.jsonl in the data folder, as the game sent it:
//   {"time":12.5,"method":"SendEvent","args":["LevelStart","LevelID-5"]}
// `time` is game time in seconds (the virtual clock of a headless run). A
// line that cannot be written is reported once and the game goes on.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/java/java.h"

namespace host {

inline constexpr const char* kAnalyticsFileName = "analytics.jsonl";

class AnalyticsLog {
 public:
  explicit AnalyticsLog(std::filesystem::path file) : file_(std::move(file)) {}
  const std::filesystem::path& File() const { return file_; }
  void Append(double time, const std::string& method, const std::vector<java::Value>& args);

 private:
  std::filesystem::path file_;
  bool warned_ = false;
};

}  // namespace host
