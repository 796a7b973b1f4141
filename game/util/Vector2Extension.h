#pragma once
// Nothing in the shipped scenes or the game code uses this yet; it is ready for what comes later.
#include <cmath>

#include "engine/base/math.h"

class Vector2Extension {
 public:
  // Counter-clockwise by `degrees`.
  static eng::Vec2 Rotate(eng::Vec2 v, float degrees) {
    const float a = degrees * 0.017453292f;
    const float sin = static_cast<float>(std::sin(static_cast<double>(a)));
    const float cos = static_cast<float>(std::cos(static_cast<double>(a)));
    return {v.x * cos - v.y * sin, v.x * sin + v.y * cos};
  }
};
