#include "frontend/view.h"

#include <gtest/gtest.h>

#include "engine/scene/input.h"

namespace front {
namespace {

struct WindowCase {
  const char* what;
  float windowW, windowH;
  eng::Vec2 point;  // window points from the top left
  eng::Vec2 world;
};

class WindowToWorldCases : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowToWorldCases, LandsOnTheWorldPointUnderTheCursor) {
  const WindowCase& c = GetParam();
  eng::Vec2 got = WindowToWorld(c.point, c.windowW, c.windowH);
  EXPECT_NEAR(got.x, c.world.x, 1e-3) << c.what;
  EXPECT_NEAR(got.y, c.world.y, 1e-3) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Letterbox, WindowToWorldCases,
                         ::testing::Values(
                             // The default window: 450 x 800, no bars, 0.625 pixels per unit.
                             WindowCase{"top-left corner", 450, 800, {0, 0}, {-360, 640}},
                             WindowCase{"centre", 450, 800, {225, 400}, {0, 0}},
                             WindowCase{"bottom-right corner", 450, 800, {450, 800}, {360, -640}},
                             WindowCase{"a button's centre", 450, 800, {225, 587.5f}, {0, -300}},
                             // Wider than the reference: bars left and right, 225 points each.
                             WindowCase{"wide: left edge of the picture", 900, 800, {225, 0}, {-360, 640}},
                             WindowCase{"wide: centre", 900, 800, {450, 400}, {0, 0}},
                             WindowCase{"wide: right edge of the picture", 900, 800, {675, 800}, {360, -640}},
                             WindowCase{"wide: in the left bar, outside the screen", 900, 800, {100, 400}, {-560, 0}},
                             // Taller: bars above and below, 100 points each.
                             WindowCase{"tall: top edge of the picture", 450, 1000, {225, 100}, {0, 640}},
                             WindowCase{"tall: bottom-left corner of the picture", 450, 1000, {0, 900}, {-360, -640}},
                             WindowCase{"tall: in the top bar", 450, 1000, {225, 50}, {0, 720}},
                             // Twice the reference size.
                             WindowCase{"large: top-right corner", 1440, 2560, {1440, 0}, {360, 640}}));

// At the reference size a window point is a reference pixel, which the
// engine (and the scenario runner's taps) convert on their own.
TEST(WindowToWorld, AgreesWithTheEnginesReferencePixelsAtReferenceSize) {
  for (eng::Vec2 p : {eng::Vec2{0, 0}, eng::Vec2{360, 640}, eng::Vec2{720, 1280}, eng::Vec2{100.5f, 1000.25f}}) {
    eng::Vec2 ours = WindowToWorld(p, 720, 1280), engine = eng::Input::ScreenToWorld(p);
    EXPECT_FLOAT_EQ(ours.x, engine.x) << p.x << "," << p.y;
    EXPECT_FLOAT_EQ(ours.y, engine.y) << p.x << "," << p.y;
  }
}

TEST(WindowToWorld, AnEmptyWindowGivesTheCentreInsteadOfInfinities) {
  eng::Vec2 got = WindowToWorld({10, 10}, 0, 0);
  EXPECT_EQ(got, (eng::Vec2{0, 0}));
}

struct FitCase {
  int preferred, areaW, areaH;
  int w, h;
};

TEST(FitWindow, KeepsThePortraitShapeAndTheDesktopFree) {
  const FitCase cases[] = {
      {800, 1920, 1080, 450, 800},  // fits as asked
      {800, 1366, 768, 389, 691},   // a short desktop: 90% of its height
      {800, 0, 0, 450, 800},        // desktop size unknown
      {800, 400, 2000, 360, 640},   // a narrow desktop: 90% of its width
  };
  for (const auto& c : cases) {
    WindowSize s = FitWindow(c.preferred, c.areaW, c.areaH);
    EXPECT_EQ(s.width, c.w) << c.areaW << "x" << c.areaH;
    EXPECT_EQ(s.height, c.h) << c.areaW << "x" << c.areaH;
  }
}

}  // namespace
}  // namespace front
