#pragma once
// The file system as the game sees it: whole-file reads with the reason for a
// failure, existence checks, folders, listing, removal and copies. Writes go
// through atomic_file.h, so a target is always either old or new, never half.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng::files {

// The whole file, or nothing with the reason (missing, a folder, no
// permission...) in `error`.
std::optional<std::string> ReadBytes(const std::filesystem::path& path, std::string& error);

bool IsFile(const std::filesystem::path& path);
bool IsFolder(const std::filesystem::path& path);
// Anything at all there, a dangling link included.
bool Exists(const std::filesystem::path& path);

// With missing parents; throws std::filesystem::filesystem_error.
void CreateFolders(const std::filesystem::path& folder);
// No error when nothing is there; throws for a folder or on failure.
void RemoveFile(const std::filesystem::path& path);
// Renames `path` to `path.tag` (or `path.tag-2`, `-3`... when taken); returns the new path.
std::filesystem::path MoveAside(const std::filesystem::path& path, const std::string& tag);
// The local time as a file's tag takes it: "20261225-084200".
std::string LocalStamp();

// Saves that failed. A store that could not write its file (after logging
// why) reports it here; the run decides what else is said and to whom (the
// player in a window, the exit status of a scripted run). Main thread only.
using SaveFailureObserver = std::function<void(const std::string& file)>;
int AddSaveFailureObserver(SaveFailureObserver observer);
void RemoveSaveFailureObserver(int id);
void ReportSaveFailure(const std::string& file);

// Entries directly in `folder`, in the order the file system lists them.
std::vector<std::filesystem::path> Folders(const std::filesystem::path& folder);
std::vector<std::filesystem::path> Files(const std::filesystem::path& folder);
// Every file below `folder`, at any depth; the folders stay.
void RemoveFilesBelow(const std::filesystem::path& folder);
// Throws when the target exists and `overWrite` is false, or on failure.
void CopyFile(const std::filesystem::path& from, const std::filesystem::path& to, bool overWrite);

}  // namespace eng::files
