#pragma once
// Preferences store: string, int and float entries by key, kept in
// <persistent data folder>/prefs.json and rewritten atomically on every change.
#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

class Prefs {
 public:
  // Where the store lives; loads it (a missing or unreadable file is an empty store,
  // an unreadable one is logged). Called at start-up and by tests.
  static void Open(const std::filesystem::path& file);
  static const std::filesystem::path& File();

  static std::string GetString(std::string_view key, std::string_view fallback = "");
  static int GetInt(std::string_view key, int fallback = 0);
  static float GetFloat(std::string_view key, float fallback = 0.0f);
  static bool HasKey(std::string_view key);

  static void SetString(std::string_view key, std::string_view value);
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
};

}  // namespace eng
