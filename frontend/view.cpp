/*
 * Fits the reference screen and its band into an area at one scale and centres them, and picks a
 * window size of the same proportions.
 */
#include "frontend/view.h"

#include <algorithm>
#include <cmath>

namespace front {

View Letterbox(float width, float height, float band) {
  View v;
  v.band = std::max(0.0f, band);
  if (width <= 0 || height <= 0) return {0, 0, 0, v.band};
  // The smaller ratio wins so both axes fit: 1440 x 1280 with no band gives min(2, 1) = 1, then x
  // = 360 and y = 0.
  v.scale = std::min(width / kReferenceWidth, height / (kReferenceHeight + v.band));
  v.x = (width - v.Width()) / 2;
  v.y = (height - v.AreaHeight()) / 2;
  return v;
}

WindowSize FitWindow(int preferredHeight, int areaWidth, int areaHeight, float band) {
  float tall = kReferenceHeight + std::max(0.0f, band);
  float h = static_cast<float>(preferredHeight);
  if (areaHeight > 0 && h > areaHeight * 0.9f) h = areaHeight * 0.9f;
  float w = h * kReferenceWidth / tall;
  if (areaWidth > 0 && w > areaWidth * 0.9f) {
    w = areaWidth * 0.9f;
    h = w * tall / kReferenceWidth;
  }
  return {std::max(1, static_cast<int>(std::lround(w))), std::max(1, static_cast<int>(std::lround(h)))};
}

}  // namespace front
