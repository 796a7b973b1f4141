/*
 * Wraps the file system with three ways of reporting trouble: ReadBytes returns nothing and fills
 * in a reason, the existence checks answer false, and the listing and changing calls throw.
 * CopyFile joins ReadBytes to WriteFileAtomically, so a copy replaces its target in one step.
 * Save-failure observers live in one list for the process, keyed by the id handed out when they
 * are added.
 */
#include "engine/base/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "engine/base/atomic_file.h"

namespace eng::files {

namespace fs = std::filesystem;

std::optional<std::string> ReadBytes(const fs::path& path, std::string& error) {
  // POSIX reads, so that the reason reaches the caller's log.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + path.string() + ": " + std::generic_category().message(errno);
    return std::nullopt;
  }
  std::string out;
  char buffer[8192];
  for (;;) {
    // Reads until a result of 0 marks the end, without asking for the size first. Each read may
    // return less than the buffer holds, so just n bytes are appended.
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot read " + path.string() + ": " + std::generic_category().message(errno);
      ::close(fd);
      return std::nullopt;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

// The error_code overload does not throw: a path that is missing or may not be examined counts as
// no file. Links are followed.
bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

void CreateFolders(const fs::path& folder) { fs::create_directories(folder); }

void RemoveFile(const fs::path& path) {
  std::error_code ec;
  auto status = fs::symlink_status(path, ec);
  if (!fs::exists(status)) return;
  // fs::remove would delete an empty folder without complaint, hence the explicit refusal. The
  // status is that of a link itself, so a link to a folder is removed and its target stays.
  if (fs::is_directory(status))
    throw fs::filesystem_error("not a file", path, std::make_error_code(std::errc::is_a_directory));
  fs::remove(path);
}

fs::path MoveAside(const fs::path& path, const std::string& tag) {
  std::string base = path.string() + "." + tag;
  fs::path to = base;
  // A free name is looked for first because rename would silently replace a file already there.
  for (int n = 2; Exists(to); ++n) to = base + "-" + std::to_string(n);
  fs::rename(path, to);
  return to;
}

std::string LocalStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

namespace {
std::vector<std::pair<int, SaveFailureObserver>>& SaveFailureObservers() {
  static std::vector<std::pair<int, SaveFailureObserver>> observers;
  return observers;
}
}  // namespace

int AddSaveFailureObserver(SaveFailureObserver observer) {
  static int next = 0;
  // Ids start at 1 and are not reused, so removing an old id cannot hit a newer observer.
  SaveFailureObservers().emplace_back(++next, std::move(observer));
  return next;
}

void RemoveSaveFailureObserver(int id) {
  std::erase_if(SaveFailureObservers(), [id](const auto& o) { return o.first == id; });
}

void ReportSaveFailure(const std::string& file) {
  // Because this is a copy, an observer removed during the round is still called in it.
  auto observers = SaveFailureObservers();  // one may remove itself
  for (const auto& [id, observer] : observers) observer(file);
}

namespace {
std::vector<fs::path> Entries(const fs::path& folder, bool folders) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // is_directory follows links, so a link to a folder is listed among the folders.
    if (entry.is_directory() == folders) out.push_back(entry.path());
  }
  return out;
}
}  // namespace

std::vector<fs::path> Folders(const fs::path& folder) { return Entries(folder, true); }
std::vector<fs::path> Files(const fs::path& folder) { return Entries(folder, false); }

void RemoveFilesBelow(const fs::path& folder) {
  if (!IsFolder(folder)) return;
  // Paths are collected before anything is removed, since changing a folder during the walk leaves
  // it unspecified what the iterator still visits. Links to folders are neither entered nor
  // removed.
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_directory()) files.push_back(entry.path());
  }
  for (const auto& file : files) fs::remove(file);
}

void CopyFile(const fs::path& from, const fs::path& to, bool overWrite) {
  if (!overWrite && Exists(to))
    throw fs::filesystem_error("target exists", from, to, std::make_error_code(std::errc::file_exists));
  std::string error;
  auto bytes = ReadBytes(from, error);
  if (!bytes) throw std::runtime_error(error);
  // The whole content passes through memory, and the write also reaches the file write observer.
  // The copy does not take over the permissions of `from`.
  WriteFileAtomically(to, *bytes);
}

}  // namespace eng::files
