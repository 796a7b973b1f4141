#pragma once
// What the game may ask about the machine it runs on. Everything here is set
// once at start-up (from the command line and the environment) and can be
// replaced in tests to play a phone with an odd data folder.
#include <cstdint>
#include <filesystem>
#include <string>

namespace eng {

enum class PlatformKind { Desktop, Android, IPhone, Editor };

struct DeviceInfo {
  std::string deviceName = "liechat-desktop";
  std::string uniqueIdentifier;  // stable per data folder, made on first run
  std::string processorType = "unknown";
  int processorCount = 1;
  int systemMemoryMB = 0;
  std::string graphicsDeviceName = "software";
  std::string graphicsDeviceVendor = "liechat";
  int graphicsDeviceId = 0;
  int graphicsMemoryMB = 0;
  int graphicsShaderLevel = 0;
  int screenWidth = 720;
  int screenHeight = 1280;
  int refreshRate = 60;
};

class Platform {
 public:
  static PlatformKind Kind();
  static void SetKind(PlatformKind kind);

  // The persistent data folder (--data-dir, default $XDG_DATA_HOME/liechat or
  // ~/.local/share/liechat). Empty text models a phone that reports none.
  static const std::string& PersistentDataPath();
  static void SetPersistentDataPath(std::string path);
  static std::string DefaultPersistentDataPath();

  // The application's own data folder (install location); read-only in practice.
  static const std::string& ApplicationDataPath();
  static void SetApplicationDataPath(std::string path);

  static const DeviceInfo& Device();
  static DeviceInfo& MutableDevice();
  // Fills the device fields from /proc and the host name.
  static void DetectDevice();
  // Not read by a shipped scene yet; kept for the game's unique-identifier helper.
  // Sets the device's unique identifier from the file "device-id" in the data
  // folder, making (and saving) a new random one when the file is missing or
  // does not hold one. A folder that cannot be written gets an id for this run
  // only, with a warning.
  static void LoadDeviceIdentifier(const std::filesystem::path& dataDir);
};

}  // namespace eng
