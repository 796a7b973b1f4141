#pragma once
// The sprites of the first screen decoded on a thread of their own while the
// window opens (most of the wait before the first frame is the display's),
// so that the first frame only hands them to the renderer.
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "frontend/capture.h"

namespace front {

// The sprite paths of the Images of active objects: what the world's next
// frame is likely to draw.
std::vector<std::string> SpritesInView(const eng::World& world);

class SpritePrefetch {
 public:
  // Reads the files here, on the caller's thread (a content source is not
  // shared between threads), and decodes them on another.
  explicit SpritePrefetch(const std::vector<std::string>& spritePaths);
  SpritePrefetch(const SpritePrefetch&) = delete;
  SpritePrefetch& operator=(const SpritePrefetch&) = delete;

  // The sprite's pixels, once, waiting for the thread if need be; nothing
  // when it was not asked for or did not decode (the caller reads it again
  // and says why).
  std::optional<Picture> Take(const std::string& spritePath);
  // Lets go of what was not taken.
  void Clear();

 private:
  std::future<std::map<std::string, Picture>> decoding_;
  std::map<std::string, Picture> decoded_;
};

}  // namespace front
