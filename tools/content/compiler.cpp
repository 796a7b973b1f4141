/*
 * Builds one chat asset from level files, and can gather those files from a folder. Each file is
 * parsed, laid out under its place in the list and appended to a shared asset, which is sorted by
 * Id once the loop is done. CompileAll goes on past a bad file and collects the errors; Compile
 * wraps it and throws the first one.
 */
#include "tools/content/compiler.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "tools/content/layout.h"

namespace content {

CompileResult CompileAll(const std::vector<SourceFile>& files) {
  CompileResult result;
  for (std::size_t i = 0; i < files.size(); ++i) {
    int number = static_cast<int>(i) + 1;
    try {
      // Parsing and layout both finish before the first push, so a file that fails leaves one
      // error and no records.
      LevelSource level = ParseLevel(files[i].text, files[i].name);
      LevelLayout layout = Layout(level, number);
      for (int n : layout.order) result.asset.lines.push_back(layout.nodes[n].record);
      if (level.hasHeader) {
        LevelHeader h = level.header;
        // The third file gets header Id 3, the same number that puts its steps at 301 to 399.
        h.Id = number;
        result.asset.headers.push_back(std::move(h));
      }
      for (const OrphanHeader& oh : level.orphanHeaders) result.asset.headers.push_back(oh.header);
    } catch (const ParseError& e) {
      result.errors.push_back(e);
    }
  }
  SortById(result.asset);
  return result;
}

ChatAsset Compile(const std::vector<SourceFile>& files) {
  CompileResult r = CompileAll(files);
  if (!r.errors.empty()) throw r.errors.front();
  return std::move(r.asset);
}

std::vector<SourceFile> ReadLevelDir(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) throw Error(fmt::format("{}: no such folder", dir.string()));
  std::vector<std::filesystem::path> paths;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    if (it->path().extension() == ".chat" && it->is_regular_file(ec)) paths.push_back(it->path());
  }
  if (ec) throw Error(fmt::format("{}: cannot list: {}", dir.string(), ec.message()));
  std::sort(paths.begin(), paths.end(),
            [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
  std::vector<SourceFile> files;
  for (const auto& p : paths) files.push_back({p.string(), ReadFile(p)});
  return files;
}

}  // namespace content
