#include "engine/base/resources.h"

#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/base/log.h"

namespace eng {
namespace fs = std::filesystem;
namespace {

struct Roots {
  fs::path builtin;
  std::vector<fs::path> overlays;
};

Roots& State() {
  static Roots roots;
  return roots;
}

bool SafeRelative(std::string_view resPath) {
  if (resPath.empty() || resPath.front() == '/' || resPath.front() == '\\') return false;
  fs::path p{std::string(resPath)};
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

bool IsContentRoot(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "BuildSetting.json", ec);
}

}  // namespace

void Resources::SetBuiltinRoot(fs::path root) { State().builtin = std::move(root); }
void Resources::AddOverlay(fs::path root) { State().overlays.push_back(std::move(root)); }
void Resources::ClearOverlays() { State().overlays.clear(); }
const fs::path& Resources::BuiltinRoot() { return State().builtin; }

std::vector<fs::path> Resources::SearchOrder() {
  std::vector<fs::path> order(State().overlays.rbegin(), State().overlays.rend());
  if (!State().builtin.empty()) order.push_back(State().builtin);
  return order;
}

fs::path Resources::FindBuiltinRootFromExecutable() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return FindBuiltinRootBeside(exe);
}

fs::path Resources::FindBuiltinRootBeside(const fs::path& file) {
  std::error_code ec;
  for (fs::path dir = file.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (IsContentRoot(dir / "content")) return fs::weakly_canonical(dir / "content", ec);
    if (IsContentRoot(dir / "share" / "liechat" / "content")) return dir / "share" / "liechat" / "content";
    if (dir == dir.root_path()) break;
  }
  return {};
}

std::optional<fs::path> Resources::Resolve(std::string_view resPath, const std::vector<std::string>& exts) {
  if (!SafeRelative(resPath)) return std::nullopt;
  std::error_code ec;
  for (const auto& root : SearchOrder()) {
    for (const auto& ext : exts) {
      fs::path candidate = root / (std::string(resPath) + ext);
      if (fs::is_regular_file(candidate, ec)) return candidate;
    }
  }
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view resPath, const std::vector<std::string>& exts) {
  auto path = Resolve(resPath, exts);
  if (!path) return std::nullopt;
  return ReadWholeFile(*path);
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view resPath) {
  auto path = Resolve(resPath, {".json"});
  if (!path) return std::nullopt;
  auto text = ReadWholeFile(*path);
  if (!text) throw std::runtime_error(path->string() + ": cannot be read");
  try {
    return nlohmann::json::parse(*text);
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error(path->string() + ": not valid JSON: " + LogText::Cut(e.what(), LogText::kMaxErrorBytes));
  }
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(out).str();
}

}  // namespace eng
