#pragma once
// A sprite is an image resource named by its path under the content roots
// ("Sprites/ui/heart.png"). Pixels are the renderer's business; game code
// only passes sprites around and compares them.
#include <string>

namespace eng {

struct Sprite {
  std::string path;  // empty: no sprite
  bool empty() const { return path.empty(); }
  friend bool operator==(const Sprite&, const Sprite&) = default;
};

// Throws std::runtime_error when no content root holds the image.
Sprite LoadSprite(const std::string& path);

}  // namespace eng
