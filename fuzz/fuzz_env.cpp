/*
 * Gives each fuzz process a folder of its own and points the engine's resources, platform paths
 * and prefs into it. The first call of Data or Content does this set-up, so a target needs one of
 * them before it touches the engine. The folder is removed at normal exit.
 */
#include "fuzz_env.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "engine/base/log.h"
#include "engine/base/platform.h"
#include "engine/base/prefs.h"
#include "engine/base/resources.h"

namespace fuzzenv {
namespace {

namespace fs = std::filesystem;

struct Env {
  fs::path root, data, content;
  Env() {
    std::error_code ec;
    // In memory when the machine has it: the stores sync every write, and a disk makes that the run's pace.
    fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path(ec);
    // A run that ended on a finding left its folder behind; its process is gone.
    for (const auto& e : fs::directory_iterator(base, ec)) {
      const std::string name = e.path().filename().string();
      if (!name.starts_with("liechat-fuzz-")) continue;
      // 13 is the length of the prefix: "liechat-fuzz-4711" gives 4711, and a name without digits
      // there gives 0.
      const long pid = std::strtol(name.c_str() + 13, nullptr, 10);
      // Signal 0 only asks whether the process exists. ESRCH alone means it is gone; a refusal for
      // lack of permission means it lives, and its folder stays.
      if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), ec);
    }
    root = base / ("liechat-fuzz-" + std::to_string(::getpid()));
    data = root / "data";
    content = root / "content";
    fs::create_directories(data, ec);
    fs::create_directories(content, ec);
    if (ec) {
      std::fprintf(stderr, "fuzz: cannot make %s: %s\n", root.c_str(), ec.message().c_str());
      std::abort();
    }
    eng::Log::SetConsoleEnabled(false);
    fs::path builtin = eng::Resources::FindBuiltinRootFromExecutable();
    if (!builtin.empty()) eng::Resources::SetBuiltinRoot(builtin);
    // Cleared first so that the content folder is the only overlay.
    eng::Resources::ClearOverlays();
    eng::Resources::AddOverlay(content);
    eng::Platform::SetKind(eng::PlatformKind::Desktop);
    eng::Platform::SetPersistentDataPath(data.string());
    eng::Platform::SetApplicationDataPath(content.string());
    eng::Prefs::Open(data / "prefs.json");
  }
  ~Env() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Env& Get() {
  // Built once, on first use. An abort skips its destructor, which is why the constructor sweeps
  // up old folders.
  static Env env;
  return env;
}

}  // namespace

const std::filesystem::path& Data() { return Get().data; }
const std::filesystem::path& Content() { return Get().content; }

void Write(const std::filesystem::path& file, std::string_view bytes) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the check, so that a failure to flush the last bytes shows in the stream's
  // state.
  out.close();
  if (ec || !out) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", file.c_str());
    std::abort();
  }
}

}  // namespace fuzzenv
