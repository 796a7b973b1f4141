#pragma once
// Where the game's content comes from: a folder, or one zip archive as the
// content ships inside an app package. Every read of content goes through a
// source, so a new kind of storage is one more implementation.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace eng {

// Larger entries are refused: no content file comes near it, and a damaged
// archive may claim any size.
inline constexpr std::size_t kMaxContentFileBytes = 64u << 20;

class ContentSource {
 public:
  virtual ~ContentSource() = default;
  // The folder or the archive file, as given.
  virtual const std::filesystem::path& Root() const = 0;
  // A file (not a folder) at `path`: '/'-separated, relative to the root.
  virtual bool Has(const std::string& path) const = 0;
  // The whole file, or nothing when there is none. Throws std::runtime_error
  // naming the file when it is there but cannot be read (damaged, too large).
  virtual std::optional<std::string> Read(const std::string& path) const = 0;
  // How a message names the file: its full path, or "ARCHIVE.zip:path".
  virtual std::string Describe(const std::string& path) const = 0;
};

// A folder, read as it is at each call (it may not exist yet).
std::unique_ptr<ContentSource> OpenFolder(std::filesystem::path root);
// A zip archive, opened and checked now: throws std::runtime_error naming the
// file when it is missing or not a readable zip.
std::unique_ptr<ContentSource> OpenArchive(std::filesystem::path file);
}  // namespace eng
