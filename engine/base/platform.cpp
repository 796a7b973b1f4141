/*
 * Holds the process's platform kind, data folders and device facts in one state without a lock,
 * made on first use. The setters replace single values, detection overwrites the device fields it
 * can read and leaves the others at their defaults, and the identifier is loaded from a data
 * folder or made there.
 */
#include "engine/base/platform.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "engine/base/atomic_file.h"
#include "engine/base/log.h"

namespace eng {
namespace {

struct PlatformState {
  PlatformKind kind = PlatformKind::Desktop;
  // Runs while the state is being made, so the default path must be worked out without calling
  // State(). The environment is read at that moment; later changes to it are not seen here.
  std::string persistent = Platform::DefaultPersistentDataPath();
  std::string application;
  DeviceInfo device;
};

PlatformState& State() {
  static PlatformState state;
  return state;
}

// Exactly the form NewDeviceId makes. Upper-case digits or a trailing carriage return fail, and
// the loader then replaces the id.
bool IsDeviceId(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string NewDeviceId() {
  std::random_device random;
  std::uniform_int_distribution<int> digit(0, 15);
  std::string id;
  for (int i = 0; i < 32; ++i) id += "0123456789abcdef"[digit(random)];
  return id;
}

}  // namespace

PlatformKind Platform::Kind() { return State().kind; }
void Platform::SetKind(PlatformKind kind) { State().kind = kind; }

const std::string& Platform::PersistentDataPath() { return State().persistent; }
void Platform::SetPersistentDataPath(std::string path) { State().persistent = std::move(path); }

std::string Platform::DefaultPersistentDataPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/liechat";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/liechat";
  return "liechat-data";
}

const std::string& Platform::ApplicationDataPath() { return State().application; }
void Platform::SetApplicationDataPath(std::string path) { State().application = std::move(path); }

const DeviceInfo& Platform::Device() { return State().device; }
DeviceInfo& Platform::MutableDevice() { return State().device; }

void Platform::DetectDevice() {
  DeviceInfo& d = State().device;
  char host[256] = {};
  // One byte less than the zeroed buffer, so a name cut to fit still ends in a zero.
  if (::gethostname(host, sizeof host - 1) == 0 && host[0]) d.deviceName = host;
  // hardware_concurrency() may return 0 when the count is unknown.
  d.processorCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::ifstream cpu("/proc/cpuinfo");
  for (std::string line; std::getline(cpu, line);) {
    if (line.rfind("model name", 0) == 0) {
      auto colon = line.find(':');
      if (colon != std::string::npos) d.processorType = line.substr(line.find_first_not_of(' ', colon + 1));
      break;
    }
  }
  std::ifstream mem("/proc/meminfo");
  std::string key;
  long kb = 0;
  // Relies on MemTotal being the first entry; its value is in kB, so 16384000 gives 16000 MB.
  if (mem >> key >> kb && key == "MemTotal:") d.systemMemoryMB = static_cast<int>(kb / 1024);
}

void Platform::LoadDeviceIdentifier(const std::filesystem::path& dataDir) {
  const std::filesystem::path file = dataDir / "device-id";
  std::string id;
  if (std::ifstream in(file); in) std::getline(in, id);
  if (IsDeviceId(id)) {
    State().device.uniqueIdentifier = id;
    return;
  }
  id = NewDeviceId();
  // Set before the write, so a failed save still leaves this run with an id.
  State().device.uniqueIdentifier = id;
  try {
    WriteFileAtomically(file, id + "\n");
  } catch (const std::exception& e) {
    Log::Warning("device id not saved, it lasts for this run only: " + std::string(e.what()));
  }
}

}  // namespace eng
