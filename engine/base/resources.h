#pragma once
// Resources by path from the content roots: the built-in root (a folder, or
// one zip archive holding the whole content) plus overlay folders added with
// --content. A path is taken from the last overlay that has it, else from the
// built-in root. Resource paths use '/' and usually carry no extension
// ("AssetConfig/Chat"); the loader tries the extensions it is given in order.
// Every read of content goes through here (engine/base/content_source.h).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng {

class ContentSource;

// One file found in the content.
struct ContentFile {
  const ContentSource* source = nullptr;
  std::string path;  // inside the source, '/'-separated
  // How messages name it: its full path, or "ARCHIVE.zip:path".
  std::string Name() const;
  // Its bytes; throws std::runtime_error naming it when it cannot be read
  // (gone since it was found, damaged, too large).
  std::string Read() const;
};

class Resources {
 public:
  // A folder, or a zip archive (opened now: throws std::runtime_error naming
  // the file when it is not a readable zip or holds no BuildSetting.json).
  static void SetBuiltinRoot(std::filesystem::path root);
  static void AddOverlay(std::filesystem::path root);
  static void ClearOverlays();
  static const std::filesystem::path& BuiltinRoot();

  // The content root found from the running executable: a folder "content"
  // holding "BuildSetting.json" next to the executable or in one of its parent
  // folders (the build tree), or <prefix>/share/liechat/content (an install).
  // Never the current directory. Empty when nothing was found.
  static std::filesystem::path FindBuiltinRootFromExecutable();
  // The same, found from another file of the program (the game's library).
  static std::filesystem::path FindBuiltinRootBeside(const std::filesystem::path& file);

  // The first match of resPath + ext for each ext in order (an empty ext means
  // resPath as it stands), overlays last-added first, then the built-in root.
  // Rejects absolute paths and "..".
  static std::optional<ContentFile> Find(std::string_view resPath, const std::vector<std::string>& exts = {""});
  // The file's bytes, or nothing when no root has it; throws as ContentFile::Read.
  static std::optional<std::string> LoadText(std::string_view resPath, const std::vector<std::string>& exts = {""});
  // A data asset: resPath + ".json" parsed. Nothing when absent; throws
  // std::runtime_error naming the file and the parse error when malformed.
  static std::optional<nlohmann::json> LoadJson(std::string_view resPath);
};

// Reads a whole file; nothing when it cannot be opened. For the player's own
// files; content is read through Resources.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace eng
