#pragma once
// Resources by path from the content roots: the built-in root plus overlays
// added with --content. A path is taken from the last overlay that has it, else
// from the built-in root. Resource paths use '/' and usually carry no extension
// ("AssetConfig/Chat"); the loader tries the extensions it is given in order.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng {

class Resources {
 public:
  static void SetBuiltinRoot(std::filesystem::path root);
  static void AddOverlay(std::filesystem::path root);
  static void ClearOverlays();
  static const std::filesystem::path& BuiltinRoot();
  // Overlays last-added first, then the built-in root.
  static std::vector<std::filesystem::path> SearchOrder();

  // The content root found from the running executable: a folder "content"
  // holding "BuildSetting.json" next to the executable or in one of its parent
  // folders (the build tree), or <prefix>/share/liechat/content (an install).
  // Never the current directory. Empty when nothing was found.
  static std::filesystem::path FindBuiltinRootFromExecutable();
  // The same, found from another file of the program (the game's library).
  static std::filesystem::path FindBuiltinRootBeside(const std::filesystem::path& file);

  // Full path of the first match of resPath + ext for each ext in order (an
  // empty ext means resPath as it stands). Rejects absolute paths and "..".
  static std::optional<std::filesystem::path> Resolve(std::string_view resPath,
                                                      const std::vector<std::string>& exts = {""});
  // The file's bytes, or nothing when no root has it.
  static std::optional<std::string> LoadText(std::string_view resPath, const std::vector<std::string>& exts = {""});
  // A data asset: resPath + ".json" parsed. Nothing when absent; throws
  // std::runtime_error naming the file and the parse error when malformed.
  static std::optional<nlohmann::json> LoadJson(std::string_view resPath);
};

// Reads a whole file; nothing when it cannot be opened.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace eng
