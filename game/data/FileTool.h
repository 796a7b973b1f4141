#pragma once
// The app's file root and the file operations the stores use. Names without
// a leading root are relative: they are joined to RootPath() by plain
// concatenation. Every write replaces its target atomically (temporary file,
// fsync, rename, folder fsync), so an interrupted save leaves the old file whole.
//
// Write and folder operations throw std::exception on failure; the readers
// that return an optional log the failure and return nothing instead.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class FileTool {
 public:
  using Bytes = std::vector<std::uint8_t>;

  FileTool() = default;

  // The file root, ending in '/', computed afresh on every call:
  //  - phones: the persistent data folder (remembered once in the preference
  //    "DataPath"; when the phone reports none, the remembered one);
  //  - editor: the application data folder with every "Assets" removed;
  //  - desktop: the persistent data folder (--data-dir), as on a phone, since
  //    an installed game cannot write into its own install folder.
  static std::string RootPath();
  static std::string ServerExtensionDataPath();  // RootPath() + "ServerExtensionData/"

  // ---- relative to RootPath() ----
  // Replaces the file's content by `info` and one line feed (a line feed alone
  // when `info` is absent); creates missing folders. Returns the full path.
  static std::string createORwriteFile(const std::string& fileName, const std::optional<std::string>& info);
  static std::string createORwriteBytesFile(const std::string& fileName, const Bytes& info);
  // The whole file as UTF-8 text (a leading byte-order mark dropped); on
  // failure logs the reason at error level and returns nothing.
  static std::optional<std::string> ReadAllFile(const std::string& fileName);
  // The first line without its line end (a line ends at LF, CR or CR LF); on
  // failure logs the reason at info level. An empty file has no first line.
  static std::optional<std::string> ReadFile(const std::string& fileName);
  static Bytes ReadFileBytes(const std::string& fileName);  // throws on failure
  static bool IsFileExists(const std::string& fileName);
  static void DelectFile(const std::string& fileName);  // no error when absent
  static bool IsFolderExists(const std::string& folderName);
  static void CreateFolder(const std::string& folderName);  // with missing parents
  // Moves a file that must not be lost aside, to fileName + "." + tag (a
  // numbered suffix is added when that name is taken). Returns the new full path.
  static std::string KeepAsideFile(const std::string& fileName, const std::string& tag);
  // The same name, but the file is copied and stays where it is.
  static std::string KeepCopyAside(const std::string& fileName, const std::string& tag);

  // ---- full paths ----
  static void CreateFile(const std::string& filePath, const Bytes& bytes);
  // Deletes every file in the folder and its sub-folders; the folders stay.
  static void DeleteAllFile(const std::string& fullPath);
  // Recursive copy; `to` is joined to names by concatenation, so it ends in '/'.
  static void CopyFolder(const std::string& from, const std::string& to);
  // Throws when the target exists and overWrite is false.
  static void CopyFile(const std::string& from, const std::string& to, bool overWrite);
};
