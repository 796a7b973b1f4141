#include "data/FileTool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "engine/base/atomic_file.h"
#include "engine/base/log.h"
#include "engine/base/platform.h"
#include "engine/base/prefs.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The whole file, or nothing with the reason in `error`. Plain POSIX reads so
// that the reason (missing, a folder, no permission) reaches the log.
std::optional<std::string> ReadBytes(const std::string& path, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::generic_category().message(errno);
    return std::nullopt;
  }
  std::string out;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot read " + path + ": " + std::generic_category().message(errno);
      ::close(fd);
      return std::nullopt;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

std::string DropBom(std::string text) {
  if (text.starts_with(kBom)) text.erase(0, kBom.size());
  return text;
}

std::string_view AsText(const FileTool::Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::string FileTool::RootPath() {
  using eng::PlatformKind;
  switch (eng::Platform::Kind()) {
    case PlatformKind::Android:
    case PlatformKind::IPhone: {
      const std::string& persistent = eng::Platform::PersistentDataPath();
      if (persistent.empty()) {
        eng::Log::Info("The persistent data path is null; using the remembered DataPath instead");
        return eng::Prefs::GetString("DataPath", "") + "/";
      }
      if (eng::Prefs::GetString("DataPath", "").empty()) eng::Prefs::SetString("DataPath", persistent);
      return persistent + "/";
    }
    case PlatformKind::Editor: {
      std::string path = eng::Platform::ApplicationDataPath();
      for (std::size_t at; (at = path.find("Assets")) != std::string::npos;) path.erase(at, 6);
      return path;
    }
    case PlatformKind::Desktop:
      break;
  }
  return eng::Platform::PersistentDataPath() + "/";
}

std::string FileTool::ServerExtensionDataPath() { return RootPath() + "ServerExtensionData/"; }

std::string FileTool::createORwriteFile(const std::string& fileName, const std::optional<std::string>& info) {
  std::string full = RootPath() + fileName;
  eng::WriteFileAtomically(full, info.value_or("") + "\n");
  return full;
}

std::string FileTool::createORwriteBytesFile(const std::string& fileName, const Bytes& info) {
  std::string full = RootPath() + fileName;
  eng::WriteFileAtomically(full, AsText(info));
  return full;
}

std::optional<std::string> FileTool::ReadAllFile(const std::string& fileName) {
  std::string error;
  auto bytes = ReadBytes(RootPath() + fileName, error);
  if (!bytes) {
    eng::Log::Error(error);
    return std::nullopt;
  }
  return DropBom(std::move(*bytes));
}

std::optional<std::string> FileTool::ReadFile(const std::string& fileName) {
  std::string error;
  auto bytes = ReadBytes(RootPath() + fileName, error);
  if (!bytes) {
    eng::Log::Info(error);
    return std::nullopt;
  }
  std::string text = DropBom(std::move(*bytes));
  if (text.empty()) return std::nullopt;
  return text.substr(0, text.find_first_of("\r\n"));
}

FileTool::Bytes FileTool::ReadFileBytes(const std::string& fileName) {
  std::string error;
  auto bytes = ReadBytes(RootPath() + fileName, error);
  if (!bytes) throw std::runtime_error(error);
  return Bytes(bytes->begin(), bytes->end());
}

bool FileTool::IsFileExists(const std::string& fileName) {
  std::error_code ec;
  return fs::is_regular_file(RootPath() + fileName, ec);
}

void FileTool::DelectFile(const std::string& fileName) {
  fs::path path = RootPath() + fileName;
  std::error_code ec;
  auto status = fs::symlink_status(path, ec);
  if (!fs::exists(status)) return;
  if (fs::is_directory(status)) throw fs::filesystem_error("not a file", path, std::make_error_code(std::errc::is_a_directory));
  fs::remove(path);
}

bool FileTool::IsFolderExists(const std::string& folderName) {
  std::error_code ec;
  return fs::is_directory(RootPath() + folderName, ec);
}

void FileTool::CreateFolder(const std::string& folderName) { fs::create_directories(RootPath() + folderName); }

std::string FileTool::KeepAsideFile(const std::string& fileName, const std::string& tag) {
  fs::path from = RootPath() + fileName;
  std::string base = from.string() + "." + tag;
  fs::path to = base;
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(to, ec)); ++n) to = base + "-" + std::to_string(n);
  fs::rename(from, to);
  return to.string();
}

void FileTool::CreateFile(const std::string& filePath, const Bytes& bytes) {
  eng::WriteFileAtomically(filePath, AsText(bytes));
}

void FileTool::DeleteAllFile(const std::string& fullPath) {
  std::error_code ec;
  if (!fs::is_directory(fullPath, ec)) return;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(fullPath)) {
    if (!entry.is_directory()) files.push_back(entry.path());
  }
  for (const auto& file : files) fs::remove(file);
}

void FileTool::CopyFolder(const std::string& from, const std::string& to) {
  fs::create_directories(to);
  std::vector<fs::directory_entry> folders, files;
  for (const auto& entry : fs::directory_iterator(from)) {
    (entry.is_directory() ? folders : files).push_back(entry);
  }
  for (const auto& folder : folders) {
    CopyFolder(folder.path().string(), to + folder.path().filename().string() + "/");
  }
  for (const auto& file : files) CopyFile(file.path().string(), to + file.path().filename().string(), true);
}

void FileTool::CopyFile(const std::string& from, const std::string& to, bool overWrite) {
  std::error_code ec;
  if (!overWrite && fs::exists(to, ec)) {
    throw fs::filesystem_error("target exists", from, to, std::make_error_code(std::errc::file_exists));
  }
  std::string error;
  auto bytes = ReadBytes(from, error);
  if (!bytes) throw std::runtime_error(error);
  eng::WriteFileAtomically(to, *bytes);
}
