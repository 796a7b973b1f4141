/*
 * Decodes sprites ahead of their first use. SpritesInView walks the scene for the paths, the
 * constructor reads the files and starts one decoding task, and Take hands each picture over once.
 * The task owns its input and returns a finished map through the future, so no lock is needed:
 * decoded_ is filled only after get().
 */
#include "frontend/prefetch.h"

#include <algorithm>
#include <utility>

#include "engine/base/resources.h"
#include "engine/base/std_compat.h"
#include "engine/ui/widgets.h"
#include "frontend/png.h"

namespace front {
namespace {

// Goes depth first, and an inactive object hides its whole subtree. Paths stay in first-met order,
// and a sprite used by several images is listed once.
void CollectSprites(const eng::SceneObject& object, std::vector<std::string>& paths) {
  if (object.Destroyed() || !object.ActiveSelf()) return;
  for (const auto& c : object.Components()) {
    if (c->Destroyed() || !c->Enabled()) continue;
    if (auto* image = dynamic_cast<const eng::Image*>(c.get()); image && !image->sprite.empty())
      if (std::find(paths.begin(), paths.end(), image->sprite.path) == paths.end()) paths.push_back(image->sprite.path);
  }
  for (const auto& child : object.Children()) CollectSprites(*child, paths);
}

}  // namespace

std::vector<std::string> SpritesInView(const eng::World& world) {
  std::vector<std::string> paths;
  for (const eng::SceneObject* root : world.Roots()) CollectSprites(*root, paths);
  return paths;
}

SpritePrefetch::SpritePrefetch(const std::vector<std::string>& spritePaths) {
  std::vector<std::pair<std::string, std::string>> files;  // path, bytes
  for (const auto& path : spritePaths) {
    auto file = eng::Resources::Find(path);
    if (!file) continue;
    try {
      files.emplace_back(path, file->Read());
    } catch (const std::exception&) {
      // Not decoded here; the renderer reads it itself and says why.
    }
  }
  // Where no thread can start, the first Take decodes them all.
  decoding_ = std::async(compat::kThreads ? std::launch::async : std::launch::deferred, [files = std::move(files)] {
    std::map<std::string, Picture> decoded;
    for (const auto& [path, bytes] : files) {
      Picture sprite;
      PngSink sink = WholeImage(sprite.width, sprite.height, sprite.rgba);
      std::string error;
      if (ReadPng(std::string_view(bytes), sink, error)) decoded.emplace(path, std::move(sprite));
    }
    return decoded;
  });
}

std::optional<Picture> SpritePrefetch::Take(const std::string& spritePath) {
  // get() empties the future, so only the first Take waits; later ones go straight to the map.
  if (decoding_.valid()) decoded_ = decoding_.get();
  auto it = decoded_.find(spritePath);
  if (it == decoded_.end()) return std::nullopt;
  Picture sprite = std::move(it->second);
  decoded_.erase(it);
  return sprite;
}

void SpritePrefetch::Clear() {
  // Waits for the task to end and throws its result away; a later Take then finds nothing.
  if (decoding_.valid()) decoding_.get();
  decoded_.clear();
}

}  // namespace front
