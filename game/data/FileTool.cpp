/*
 * Maps file names onto a root folder chosen by platform and forwards the work to the engine's file
 * helpers. The relative operations call RootPath() each time, so a changed root takes effect at
 * the next call, while CreateFile, DeleteAllFile, CopyFolder and CopyFile use their paths as
 * given. Writes go through eng::WriteFileAtomically. ReadAllFile and ReadFile log a failure and
 * drop a byte-order mark; ReadFileBytes throws and returns the bytes unchanged.
 */
#include "data/FileTool.h"

#include "engine/base/atomic_file.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/platform.h"
#include "engine/base/prefs.h"

namespace files = eng::files;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::optional<std::string> ReadBytes(const std::string& path, std::string& error) {
  return files::ReadBytes(path, error);
}

std::string DropBom(std::string text) {
  if (text.starts_with(kBom)) text.erase(0, kBom.size());
  return text;
}

// The view borrows the vector's memory, so it must not outlive `bytes`; the callers use it within
// a single write call.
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
      // Stored only while the preference is empty, so a later, different persistent path does not
      // replace the remembered one.
      if (eng::Prefs::GetString("DataPath", "").empty()) eng::Prefs::SetString("DataPath", persistent);
      return persistent + "/";
    }
    case PlatformKind::Editor: {
      std::string path = eng::Platform::ApplicationDataPath();
      // No slash is added here, unlike in the other branches: "/work/Assets" becomes "/work/",
      // which already ends in one.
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
  // An absent `info` and an empty one produce the same file, a single line feed.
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
  // Only a file with no text, or nothing but a byte-order mark, gives nothing. A file holding just
  // "\n" passes this test and gives an empty string, so callers can tell the two apart.
  if (text.empty()) return std::nullopt;
  // Without a line end the search gives npos, and substr then returns the whole text.
  return text.substr(0, text.find_first_of("\r\n"));
}

FileTool::Bytes FileTool::ReadFileBytes(const std::string& fileName) {
  std::string error;
  auto bytes = ReadBytes(RootPath() + fileName, error);
  if (!bytes) throw std::runtime_error(error);
  return Bytes(bytes->begin(), bytes->end());
}

bool FileTool::IsFileExists(const std::string& fileName) { return files::IsFile(RootPath() + fileName); }

void FileTool::DelectFile(const std::string& fileName) { files::RemoveFile(RootPath() + fileName); }

bool FileTool::IsFolderExists(const std::string& folderName) { return files::IsFolder(RootPath() + folderName); }

void FileTool::CreateFolder(const std::string& folderName) { files::CreateFolders(RootPath() + folderName); }

std::string FileTool::KeepAsideFile(const std::string& fileName, const std::string& tag) {
  return files::MoveAside(RootPath() + fileName, tag).string();
}

std::string FileTool::KeepCopyAside(const std::string& fileName, const std::string& tag) {
  const std::string base = RootPath() + fileName + "." + tag;
  std::string to = base;
  // Numbering starts at 2: with tag "bad", "save.dat" is copied to "save.dat.bad", then
  // "save.dat.bad-2", then "save.dat.bad-3".
  for (int n = 2; files::Exists(to); ++n) to = base + "-" + std::to_string(n);
  // Overwriting is off, so a file that takes the chosen name after the loop's check is not
  // replaced.
  files::CopyFile(RootPath() + fileName, to, false);
  return to;
}

void FileTool::CreateFile(const std::string& filePath, const Bytes& bytes) {
  eng::WriteFileAtomically(filePath, AsText(bytes));
}

void FileTool::DeleteAllFile(const std::string& fullPath) { files::RemoveFilesBelow(fullPath); }

void FileTool::CopyFolder(const std::string& from, const std::string& to) {
  // The target must exist before files are copied into it; creating it first also reproduces empty
  // folders.
  files::CreateFolders(to);
  for (const auto& folder : files::Folders(from)) {
    // The slash added here keeps the concatenation valid at the next level: copying "a/" to "b/"
    // calls CopyFolder with "b/sub/", and x.txt lands at "b/sub/x.txt". Files of the same name are
    // overwritten, and other files already in the target stay.
    CopyFolder(folder.string(), to + folder.filename().string() + "/");
  }
  for (const auto& file : files::Files(from)) CopyFile(file.string(), to + file.filename().string(), true);
}

void FileTool::CopyFile(const std::string& from, const std::string& to, bool overWrite) {
  files::CopyFile(from, to, overWrite);
}
