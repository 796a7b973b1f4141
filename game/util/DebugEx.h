#pragma once
// Nothing in the shipped scenes or the game code uses this yet; it is ready for what comes later.
// Thin logging wrappers over the engine console.
#include <string_view>

#include "engine/base/log.h"

class DebugEx {
 public:
  static void Log(std::string_view message) { eng::Log::Info(message); }
  static void LogWarning(std::string_view message) { eng::Log::Warning(message); }
  static void LogError(std::string_view message) { eng::Log::Error(message); }
};
