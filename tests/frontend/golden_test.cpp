// The gallery scene (fixtures/scenes/gallery.json) shows every widget the
// renderer draws. It is drawn offscreen and compared with a committed
// picture, within a tolerance; probes at known points say what each part
// must look like whatever the reference holds.
//
// After a deliberate change to the renderer, look at the new picture and
// refresh the reference with LIECHAT_UPDATE_GOLDEN=1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/scene/frame_loop.h"
#include "engine/ui/widgets.h"
#include "frontend/capture.h"
#include "frontend/view.h"
#include "tests/support/golden.h"
#include "tests/support/sdl_env.h"

namespace front {
namespace {

const std::filesystem::path kFixtures = LIECHAT_FRONTEND_FIXTURES;
const std::filesystem::path kOut = LIECHAT_FRONTEND_OUT;
constexpr int kW = 360, kH = 640;  // half the reference size
constexpr int kChannelTolerance = 24;
// Glyph edges may come out a little differently from another FreeType build.
constexpr double kOutlierShare = 0.001;

struct Rgb {
  int r, g, b;
};
constexpr Rgb kBackdrop{0x20, 0x30, 0x40};

class Gallery : public ::testing::Test {
 protected:
  Gallery() {
    fronttest::UseHeadlessSdl();
    eng::Resources::SetBuiltinRoot(kFixtures);
    eng::Resources::ClearOverlays();
    eng::ui::RegisterWidgets();
    eng::ui::Install(engine);
    engine.Start(0);
    burst = engine.GetWorld().FindObject("Burst")->GetComponent<eng::ParticleEffect>();
    burst->Play();
    engine.RunFrame(0.25f);  // a quarter into the burst
  }

  Picture Draw(int w = kW, int h = kH) { return Capture(engine.GetWorld(), engine.Now(), w, h); }

  // The pixel under a world point in a picture of the gallery.
  static Rgb At(const Picture& p, eng::Vec2 world) {
    eng::Vec2 px = Letterbox(static_cast<float>(p.width), static_cast<float>(p.height)).WorldToPixel(world);
    const std::uint8_t* c = p.At(static_cast<int>(px.x), static_cast<int>(px.y));
    return {c[0], c[1], c[2]};
  }

  eng::Engine engine;
  eng::ParticleEffect* burst = nullptr;
};

::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance = 6) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b << "), want (" << want.r
                                       << "," << want.g << "," << want.b << ")";
}

TEST_F(Gallery, MatchesTheReferencePicture) {
  goldentest::ExpectMatches(Draw(), kFixtures / "golden" / "gallery.png", kOut, "gallery",
                            {kChannelTolerance, kOutlierShare}, "run scripts/update-goldens gallery");
}

TEST_F(Gallery, EachWidgetDrawsWhereAndHowItShould) {
  Picture p = Draw();
  struct Probe {
    const char* what;
    eng::Vec2 world;
    Rgb want;
  } probes[] = {
      {"sprite, top-left quarter, the right way up", {-260, 480}, {255, 0, 0}},
      {"sprite, top-right quarter", {-140, 480}, {0, 255, 0}},
      {"sprite, bottom-left quarter", {-260, 360}, {0, 0, 255}},
      {"sprite, bottom-right quarter", {-140, 360}, {255, 255, 255}},
      {"sprite, its transparent middle shows what is below", {-200, 420}, kBackdrop},
      {"stretched to its rectangle: just inside the left edge", {-318, 480}, {255, 0, 0}},
      {"and nothing past it", {-324, 480}, kBackdrop},
      {"tint multiplies, parent's scale sizes", {60, 500}, {128, 0, 0}},
      {"tint on white", {260, 340}, {128, 128, 128}},
      {"alpha group halves the white below it", {-200, 100}, {(255 + 0x20) / 2, (255 + 0x30) / 2, (255 + 0x40) / 2}},
      {"clipped child inside the clip", {160, 100}, {0xF0, 0xE0, 0xA0}},
      {"clipped child outside the clip", {160, 170}, kBackdrop},
      {"inactive object", {-200, -330}, kBackdrop},
      {"plain image with no sprite: its colour", {-280, -200}, {255, 255, 255}},
  };
  for (const auto& probe : probes) EXPECT_TRUE(Near(At(p, probe.world), probe.want)) << probe.what;
}

// A sprite with a border keeps its edges at their own size however far its
// rectangle stretches; without one the whole sprite stretches. The fixture
// is a red frame 4 pixels wide around white.
TEST_F(Gallery, ABorderKeepsTheSpritesEdgesAtTheirSize) {
  auto frame = [&](const char* name, eng::Vec2 at, float border) {
    eng::SceneObject& o = engine.GetWorld().CreateObject(name);
    o.GetTransform().SetLocalPosition({at.x, at.y, 0});
    o.AddComponent<eng::RectSize>().size = {320, 160};
    eng::Image& image = o.AddComponent<eng::Image>();
    image.sprite = eng::Sprite{"Sprites/frame.png"};
    image.border = border;
  };
  frame("Sliced", {0, -100}, 4);
  frame("Stretched", {0, -400}, 0);
  Picture p = Draw(720, 1280);  // one pixel a unit
  const Rgb red{255, 0, 0}, white{255, 255, 255};
  struct Probe {
    const char* what;
    eng::Vec2 world;
    Rgb want;
  } probes[] = {
      {"sliced: on the left edge", {-158, -100}, red},
      {"sliced: just inside it, white already", {-150, -100}, white},
      {"sliced: on the top edge", {0, -22}, red},
      {"sliced: just below it", {0, -30}, white},
      {"sliced: the corner stays square", {-158, -22}, red},
      {"sliced: the middle", {0, -100}, white},
      {"stretched: the edge ten times as wide", {-150, -400}, red},
      {"stretched: the top edge five times as high", {0, -330}, red},
      {"stretched: the middle", {0, -400}, white},
  };
  for (const auto& probe : probes) EXPECT_TRUE(Near(At(p, probe.world), probe.want)) << probe.what;
}

// Glyphs land where the engine's layout put the text: the ink spans the laid
// out block, left to right.
TEST_F(Gallery, TextInkCoversTheLaidOutBlock) {
  Picture p = Draw(720, 1280);  // one pixel a unit
  eng::Label& label = *engine.GetWorld().FindObject("Text")->GetComponent<eng::Label>();
  eng::Vec2 topLeft = eng::ui::TextBlockTopLeft(label);
  const eng::TextLayout& layout = label.Layout();
  View view = Letterbox(720, 1280);
  eng::Vec2 a = view.WorldToPixel(topLeft),
            b = view.WorldToPixel({topLeft.x + layout.width, topLeft.y - layout.height});
  // The panel around the text is white; ink is anything darker.
  int inkLeft = 720, inkRight = -1, inkTop = 1280, inkBottom = -1;
  for (int y = 1280 / 2 + 200 - 60; y < 1280 / 2 + 200 + 60; ++y) {
    for (int x = 60; x < 660; ++x) {
      if (p.At(x, y)[0] < 128) {
        inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
        inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
      }
    }
  }
  ASSERT_GE(inkRight, 0) << "no text drawn";
  EXPECT_NEAR(inkLeft, a.x, 8);  // "H" starts at its pen, give or take its side bearing
  EXPECT_NEAR(inkRight, b.x, 12);
  EXPECT_GE(inkTop, a.y - 1);
  EXPECT_LE(inkBottom, b.y + 1);
  EXPECT_GT(inkBottom - inkTop, layout.fontSize * 0.6f);
}

TEST_F(Gallery, ABurstGlowsWhilePlayingAndIsGoneAfterwards) {
  eng::Vec2 middle{160, -450};
  Rgb playing = At(Draw(), middle);
  EXPECT_GT(playing.r, kBackdrop.r + 60) << "no glow at the burst's middle";
  engine.RunFrame(1.0f);  // past its duration
  ASSERT_FALSE(burst->IsPlaying());
  EXPECT_TRUE(Near(At(Draw(), middle), kBackdrop));
}

// A wider picture has black bars; an object reaching past the reference
// screen's edge stays out of them.
TEST_F(Gallery, LetterboxBarsStayBlack) {
  Picture p = Draw(kW + 80, kH);  // 40 pixels a side
  for (int x : {0, 20, 39, kW + 40, kW + 79}) {
    EXPECT_TRUE(Near(Rgb{p.At(x, kH / 2 + 75)[0], p.At(x, kH / 2 + 75)[1], p.At(x, kH / 2 + 75)[2]}, {0, 0, 0}, 0))
        << "x " << x;
  }
  EXPECT_TRUE(Near(At(p, {-340, -150}), {255, 255, 255})) << "the part of the image on the screen is drawn";
}

// A sprite file cut short (a PNG read a strip at a time fails part way) is
// not drawn at all, and the picture says so once.
TEST_F(Gallery, ASpriteCutShortDrawsNothingAndSaysSo) {
  auto overlay = kOut / "cut-sprite";
  std::filesystem::create_directories(overlay / "Sprites");
  std::filesystem::copy_file(kFixtures / "Sprites" / "frame.png", overlay / "Sprites" / "cut.png",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::resize_file(overlay / "Sprites" / "cut.png",
                               std::filesystem::file_size(overlay / "Sprites" / "cut.png") * 2 / 3);
  eng::Resources::AddOverlay(overlay);
  Rgb before = At(Draw(720, 1280), {-150, -400});
  eng::SceneObject& o = engine.GetWorld().CreateObject("Cut");
  o.GetTransform().SetLocalPosition({0, -400, 0});
  o.AddComponent<eng::RectSize>().size = {320, 160};
  o.AddComponent<eng::Image>().sprite = eng::Sprite{"Sprites/cut.png"};
  eng::LogCapture log;
  Picture p = Draw(720, 1280);
  eng::Resources::ClearOverlays();
  EXPECT_TRUE(Near(At(p, {-150, -400}), before, 0)) << "nothing drawn where the sprite would be";
  int warnings = 0;
  for (const auto& line : log.Lines()) warnings += line.text.find("sprite Sprites/cut.png cannot be read") == 0;
  EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace front
