/*
 * Carries out a save as a fixed sequence in WriteFileAtomically: create the folder, write and
 * flush a temporary file, rename it over the target, sync the folder, sweep leftovers, then
 * notify. Failures up to and including the rename throw, after the temporary file is unlinked. The
 * observer is a single slot for the whole process, and setting a new one replaces the last.
 */
#include "engine/base/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>
#include <system_error>

namespace eng {
namespace {

std::function<void(const std::filesystem::path&, std::size_t)>& Observer() {
  static std::function<void(const std::filesystem::path&, std::size_t)> observer;
  return observer;
}

// Takes the reason from errno, so it has to be called before anything else can change it.
[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // write may accept fewer bytes than asked: if it takes 6 of 10, the next round offers the
    // remaining 4. EINTR means nothing was written, so the same bytes are tried again.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write", path);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// Temporary files of writers that were killed mid-save would pile up beside
// the target; once a save has landed, those of processes that are gone go.
void SweepStaleTemps(const std::filesystem::path& folder, const std::string& targetName) {
  std::string prefix = "." + targetName + ".tmp-";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    // For target "a.json", the name ".a.json.tmp-1234-0" leaves "1234-0", which gives pid 1234.
    std::string rest = name.substr(prefix.size());
    auto dash = rest.find('-');
    if (dash == std::string::npos || dash == 0) continue;
    char* end = nullptr;
    long pid = std::strtol(rest.c_str(), &end, 10);
    // The number must run right up to the dash. Files of this process are kept, because another
    // thread may be saving at this moment.
    if (end != rest.c_str() + dash || pid <= 0 || pid == ::getpid()) continue;
    // Signal 0 only asks whether the process exists. Any error but ESRCH, such as EPERM, can mean
    // that it is alive, so the file stays.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::filesystem::remove(entry.path(), ec);
  }
}

}  // namespace

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  namespace fs = std::filesystem;
  fs::path folder = target.parent_path();
  // A bare file name has an empty parent path, which means the current folder.
  if (folder.empty()) folder = ".";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw std::system_error(ec, "cannot create folder " + folder.string());

  static std::atomic<unsigned> counter{0};
  // The pid separates processes and the counter separates saves within one. The file sits beside
  // the target because rename cannot cross file systems.
  fs::path temp = folder / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                            std::to_string(counter++));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot create", temp);
  try {
    WriteAll(fd, bytes, temp);
    // Flushed before the rename; otherwise a power loss could leave the target's name on data that
    // never reached the disk.
    if (::fsync(fd) != 0) Fail("cannot flush", temp);
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    Fail("cannot close", temp);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    // unlink may overwrite errno, and Fail must report why the rename failed.
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    Fail("cannot replace", target);
  }
  int dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd >= 0) {
    ::fsync(dirfd);  // best effort: the rename itself already happened
    ::close(dirfd);
  }
  SweepStaleTemps(folder, target.filename().string());
  NotifyFileWritten(target, bytes.size());
}

void SetFileWriteObserver(std::function<void(const std::filesystem::path&, std::size_t)> observer) {
  Observer() = std::move(observer);
}

void NotifyFileWritten(const std::filesystem::path& file, std::size_t bytes) {
  if (Observer()) Observer()(file, bytes);
}

}  // namespace eng
