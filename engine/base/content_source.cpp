/*
 * Serves content files from a folder or from a zip archive read with libzip, behind one interface.
 * In both, a missing file gives nullopt, while one that is present but too large or unreadable
 * throws with its name. The folder source keeps just a path and asks the file system at each call.
 * The archive source holds one zip handle open for its whole life and takes a mutex around lookups
 * and reads.
 */
#include "engine/base/content_source.h"

#include <zip.h>

#include <mutex>
#include <stdexcept>

#include "engine/base/files.h"

namespace eng {
namespace fs = std::filesystem;
namespace {

std::string TooLarge(const std::string& name, std::uint64_t size) {
  // Shifting by 20 turns bytes into MiB: 67108864 >> 20 is 64.
  return name + ": " + std::to_string(size) + " bytes, more than the " + std::to_string(kMaxContentFileBytes >> 20) +
         " MiB a content file may have";
}

class FolderSource final : public ContentSource {
 public:
  explicit FolderSource(fs::path root) : root_(std::move(root)) {}
  const fs::path& Root() const override { return root_; }
  bool Has(const std::string& path) const override { return files::IsFile(root_ / path); }
  std::optional<std::string> Read(const std::string& path) const override {
    fs::path file = root_ / path;
    if (!files::IsFile(file)) return std::nullopt;
    std::error_code ec;
    // A file of exactly the limit still passes. If the size cannot be found, the check is skipped
    // and ReadBytes is left to report the trouble.
    if (auto size = fs::file_size(file, ec); !ec && size > kMaxContentFileBytes)
      throw std::runtime_error(TooLarge(file.string(), size));
    std::string error;
    auto bytes = files::ReadBytes(file, error);
    if (!bytes) throw std::runtime_error(file.string() + ": cannot be read: " + error);
    return bytes;
  }
  std::string Describe(const std::string& path) const override { return (root_ / path).string(); }

 private:
  fs::path root_;
};

// A failed zip_open yields just a number and no handle to ask, so a temporary error object turns
// it into text. The text is copied into the string before zip_error_fini releases it.
std::string ZipMessage(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

class ArchiveSource final : public ContentSource {
 public:
  explicit ArchiveSource(fs::path file) : file_(std::move(file)) {
    // Checked first so that a missing file gets its own message instead of a zip error.
    if (!files::IsFile(file_)) throw std::runtime_error(file_.string() + ": no such archive");
    int code = 0;
    zip_ = zip_open(file_.c_str(), ZIP_RDONLY, &code);
    if (!zip_) throw std::runtime_error(file_.string() + ": not a readable zip archive (" + ZipMessage(code) + ")");
  }
  // zip_discard closes the archive without writing anything back.
  ~ArchiveSource() override { zip_discard(zip_); }
  ArchiveSource(const ArchiveSource&) = delete;
  ArchiveSource& operator=(const ArchiveSource&) = delete;

  const fs::path& Root() const override { return file_; }
  bool Has(const std::string& path) const override {
    std::lock_guard lock(mutex_);
    return Locate(path) >= 0;
  }
  std::optional<std::string> Read(const std::string& path) const override {
    // Held until the return, since opening and reading the entry work on the shared handle as well
    // as the lookup.
    std::lock_guard lock(mutex_);
    zip_int64_t index = Locate(path);
    if (index < 0) return std::nullopt;
    zip_stat_t st;
    zip_stat_init(&st);
    // libzip marks in st.valid which fields it filled in; without that bit st.size means nothing.
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
      throw std::runtime_error(Describe(path) + ": damaged entry (" + zip_strerror(zip_) + ")");
    // Comes before the string is allocated, so a damaged header cannot ask for an enormous buffer.
    if (st.size > kMaxContentFileBytes) throw std::runtime_error(TooLarge(Describe(path), st.size));
    zip_file_t* entry = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
    if (!entry) throw std::runtime_error(Describe(path) + ": cannot be read (" + zip_strerror(zip_) + ")");
    std::string bytes(static_cast<std::size_t>(st.size), '\0');
    zip_int64_t got = bytes.empty() ? 0 : zip_fread(entry, bytes.data(), bytes.size());
    // One byte more than promised would mean a lying header: read past the end to see.
    char extra;
    // Tried only after a full read. For an entry declared as 100 bytes, 100 read and then 0 is
    // right; a 1 here means there is more data than declared, and a short first read is caught by
    // the size comparison below.
    zip_int64_t more = got == static_cast<zip_int64_t>(bytes.size()) ? zip_fread(entry, &extra, 1) : 0;
    // Copied now, because zip_fclose frees the entry together with its error.
    std::string reason = got < 0 || more < 0 ? zip_error_strerror(zip_file_get_error(entry)) : "";
    zip_fclose(entry);
    if (got < 0 || more < 0) throw std::runtime_error(Describe(path) + ": damaged entry (" + reason + ")");
    if (got != static_cast<zip_int64_t>(bytes.size()) || more != 0)
      throw std::runtime_error(Describe(path) + ": damaged entry (its size does not match)");
    return bytes;
  }
  std::string Describe(const std::string& path) const override { return file_.string() + ":" + path; }

 private:
  // Entries are files; a folder's own entry ("levels/") never matches a file path.
  zip_int64_t Locate(const std::string& path) const {
    // Callers already hold mutex_; locking it here again would deadlock, as std::mutex is not
    // recursive. A negative result means no such file.
    if (path.empty() || path.back() == '/') return -1;
    return zip_name_locate(zip_, path.c_str(), 0);
  }

  fs::path file_;
  zip_t* zip_ = nullptr;
  mutable std::mutex mutex_;  // a zip_t is not to be shared between threads
};

}  // namespace

std::unique_ptr<ContentSource> OpenFolder(fs::path root) { return std::make_unique<FolderSource>(std::move(root)); }

std::unique_ptr<ContentSource> OpenArchive(fs::path file) { return std::make_unique<ArchiveSource>(std::move(file)); }

}  // namespace eng
