/*
 * Finds and reads content through a list of overlay sources and one built-in source, all owned by
 * a single process-wide state. A lookup yields a file handle made of a source pointer and a path,
 * and the text and JSON loaders read through that handle. Absence is an empty result, while a
 * failed read or parse throws. Separate helpers locate the built-in root on disk and read ordinary
 * files.
 */
#include "engine/base/resources.h"

#include <unistd.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/base/content_source.h"
#include "engine/base/files.h"
#include "engine/base/log.h"

namespace eng {
namespace fs = std::filesystem;
namespace {

struct Roots {
  fs::path builtinPath;
  std::unique_ptr<ContentSource> builtin;
  std::vector<std::unique_ptr<ContentSource>> overlays;
};

Roots& State() {
  static Roots roots;
  return roots;
}

bool SafeRelative(std::string_view resPath) {
  if (resPath.empty() || resPath.front() == '/' || resPath.front() == '\\') return false;
  fs::path p{std::string(resPath)};
  // Compared part by part, so "a..b" passes and "a/../b" does not.
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

bool IsContentRoot(const fs::path& dir) {
  // With an error code, a folder that cannot be examined counts as no root instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(dir / "BuildSetting.json", ec);
}

}  // namespace

std::string ContentFile::Name() const { return source->Describe(path); }

std::string ContentFile::Read() const {
  auto bytes = source->Read(path);
  if (!bytes) throw std::runtime_error(Name() + ": cannot be read: it is gone");
  return std::move(*bytes);
}

void Resources::SetBuiltinRoot(fs::path root) {
  // Opened into a local first: if this throws, the previous root stays in use. An empty path
  // leaves no built-in source. Replacing the source invalidates every ContentFile found in the old
  // one.
  std::unique_ptr<ContentSource> source;
  if (files::IsFile(root)) {
    // An archive is the content as it ships: all of it.
    source = OpenArchive(root);
    if (!source->Has("BuildSetting.json"))
      throw std::runtime_error(root.string() + ": holds no BuildSetting.json, so it is not the game's content");
  } else if (!root.empty()) {
    source = OpenFolder(root);
  }
  State().builtin = std::move(source);
  State().builtinPath = std::move(root);
}

void Resources::AddOverlay(fs::path root) { State().overlays.push_back(OpenFolder(std::move(root))); }
// Destroys the sources, so a ContentFile found in an overlay must not be used afterwards.
void Resources::ClearOverlays() { State().overlays.clear(); }
const fs::path& Resources::BuiltinRoot() { return State().builtinPath; }

fs::path Resources::FindBuiltinRootFromExecutable() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return FindBuiltinRootBeside(exe);
}

fs::path Resources::FindBuiltinRootBeside(const fs::path& file) {
  std::error_code ec;
  // For /opt/app/bin/game this tries /opt/app/bin, /opt/app, /opt and then /.
  for (fs::path dir = file.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (IsContentRoot(dir / "content")) return fs::weakly_canonical(dir / "content", ec);
    if (IsContentRoot(dir / "share" / "liechat" / "content")) return dir / "share" / "liechat" / "content";
    // The parent of "/" is "/" again, so without this the walk would not end.
    if (dir == dir.root_path()) break;
  }
  return {};
}

std::optional<ContentFile> Resources::Find(std::string_view resPath, const std::vector<std::string>& exts) {
  if (!SafeRelative(resPath)) return std::nullopt;
  const Roots& roots = State();
  auto search = [&](const ContentSource& source) -> std::optional<ContentFile> {
    for (const auto& ext : exts) {
      std::string path = std::string(resPath) + ext;
      if (source.Has(path)) return ContentFile{&source, std::move(path)};
    }
    return std::nullopt;
  };
  // Each source is tried with all extensions before the next source. With {".json", ".txt"}, a.txt
  // in the last overlay wins over a.json in the built-in root.
  for (auto it = roots.overlays.rbegin(); it != roots.overlays.rend(); ++it)
    if (auto found = search(**it)) return found;
  if (roots.builtin) return search(*roots.builtin);
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view resPath, const std::vector<std::string>& exts) {
  auto file = Find(resPath, exts);
  if (!file) return std::nullopt;
  return file->Read();
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view resPath) {
  auto file = Find(resPath, {".json"});
  if (!file) return std::nullopt;
  // Outside the try, so a read error passes on with its own message.
  std::string text = file->Read();
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error(file->Name() + ": not valid JSON: " + LogText::Cut(e.what(), LogText::kMaxErrorBytes));
  }
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  // Checks the input, not the output: copying an empty file sets the fail bit on `out`, yet must
  // give empty text rather than nothing.
  if (in.bad()) return std::nullopt;
  return std::move(out).str();
}

}  // namespace eng
