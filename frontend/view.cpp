#include "frontend/view.h"

#include <algorithm>
#include <cmath>

namespace front {

View Letterbox(float width, float height) {
  View v;
  if (width <= 0 || height <= 0) return {0, 0, 0};
  v.scale = std::min(width / kReferenceWidth, height / kReferenceHeight);
  v.x = (width - v.Width()) / 2;
  v.y = (height - v.Height()) / 2;
  return v;
}

WindowSize FitWindow(int preferredHeight, int areaWidth, int areaHeight) {
  float h = static_cast<float>(preferredHeight);
  if (areaHeight > 0 && h > areaHeight * 0.9f) h = areaHeight * 0.9f;
  float w = h * kReferenceWidth / kReferenceHeight;
  if (areaWidth > 0 && w > areaWidth * 0.9f) {
    w = areaWidth * 0.9f;
    h = w * kReferenceHeight / kReferenceWidth;
  }
  return {std::max(1, static_cast<int>(std::lround(w))), std::max(1, static_cast<int>(std::lround(h)))};
}

}  // namespace front
