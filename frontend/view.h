#pragma once
// Where the 720 x 1280 reference screen sits in a window or picture: scaled to
// fit, centred, with bars on the sides that are left over (letterbox). Below
// it may lie a band of the host's (World::BottomBand), fitted and drawn with
// it: the game's screen keeps its size and its pixels, the area grows. World
// units have their origin at the reference screen's centre, y up; pixels have
// theirs at the top left, y down.
#include "engine/base/math.h"

namespace front {

inline constexpr float kReferenceWidth = 720;
inline constexpr float kReferenceHeight = 1280;

struct View {
  float x = 0, y = 0;  // top-left corner of the reference screen, in pixels
  float scale = 1;     // pixels per world unit
  float band = 0;      // world units of the host's band below the reference screen

  float Width() const { return kReferenceWidth * scale; }
  float Height() const { return kReferenceHeight * scale; }
  // The reference screen and the band under it.
  float AreaHeight() const { return (kReferenceHeight + band) * scale; }
  eng::Vec2 WorldToPixel(eng::Vec2 world) const {
    return {x + (world.x + kReferenceWidth / 2) * scale, y + (kReferenceHeight / 2 - world.y) * scale};
  }
  eng::Vec2 PixelToWorld(eng::Vec2 pixel) const {
    return {(pixel.x - x) / scale - kReferenceWidth / 2, kReferenceHeight / 2 - (pixel.y - y) / scale};
  }
};

// The view of the reference screen, with `band` world units of the host's
// below it, in an area of that many pixels (a window, its drawable, an
// offscreen picture). An empty area gives scale 0.
View Letterbox(float width, float height, float band = 0);

// A point of a window (in the window's own coordinates, as mouse events give
// them) -> world units. Points in the bars map outside the reference screen
// (and its band).
inline eng::Vec2 WindowToWorld(eng::Vec2 point, float windowWidth, float windowHeight, float band = 0) {
  View v = Letterbox(windowWidth, windowHeight, band);
  if (v.scale <= 0) return {};
  return v.PixelToWorld(point);
}

// The window size that fits a desktop area: the aspect ratio of the reference
// screen with its band, `preferredHeight` tall unless that leaves less than a
// tenth of the area's height free, then 90% of it.
struct WindowSize {
  int width = 0, height = 0;
};
WindowSize FitWindow(int preferredHeight, int areaWidth, int areaHeight, float band = 0);

}  // namespace front
