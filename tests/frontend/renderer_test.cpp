// What the renderer draws and when: a frame that looks as the last one is
// not drawn again, a label past its bound is cut with one warning, and a
// picture stretched far past its clip is drawn without its full-size copy.
#include "frontend/renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/scene/frame_loop.h"
#include "engine/ui/widgets.h"
#include "frontend/capture.h"
#include "tests/support/sdl_env.h"

namespace front {
namespace {

class RendererTest : public ::testing::Test {
 protected:
  RendererTest() {
    fronttest::UseHeadlessSdl();
    eng::Resources::SetBuiltinRoot(LIECHAT_FRONTEND_FIXTURES);
    eng::Resources::ClearOverlays();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 360, 640, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    auto& canvas = engine.GetWorld().CreateObject("Canvas");
    canvas.AddComponent<eng::RectSize>().size = {720, 1280};
    auto& box = engine.GetWorld().CreateObject("Box", &canvas.GetTransform());
    box.AddComponent<eng::RectSize>().size = {200, 200};
    image = &box.AddComponent<eng::Image>();
    image->color = {1, 0, 0, 1};
  }
  ~RendererTest() override {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }

  eng::Engine engine;
  eng::Image* image = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

TEST_F(RendererTest, AFrameIsDrawnOnlyWhenItsPictureChanges) {
  SceneRenderer scene(renderer_);
  const eng::World& world = engine.GetWorld();
  EXPECT_TRUE(scene.DrawIfChanged(world, 0)) << "the first frame";
  EXPECT_FALSE(scene.DrawIfChanged(world, 0.1));
  image->color = {0, 1, 0, 1};
  EXPECT_TRUE(scene.DrawIfChanged(world, 0.2)) << "a colour changed";
  EXPECT_FALSE(scene.DrawIfChanged(world, 0.3));
  image->Object().GetTransform().SetLocalPosition({10, 0, 0});
  EXPECT_TRUE(scene.DrawIfChanged(world, 0.4)) << "it moved";
  EXPECT_TRUE(scene.DrawIfChanged(world, 0.5, true)) << "the output lost its picture";
  image->Object().SetActive(false);
  EXPECT_TRUE(scene.DrawIfChanged(world, 0.6)) << "it went away";
  EXPECT_FALSE(scene.DrawIfChanged(world, 0.7));
  scene.DropCaches();
  EXPECT_TRUE(scene.DrawIfChanged(world, 0.8)) << "its textures were let go";
}

TEST_F(RendererTest, ALabelTooLongToDrawIsCutWithOneWarningNamingIt) {
  auto& row = engine.GetWorld().CreateObject("Row", &engine.GetWorld().FindObject("Canvas")->GetTransform());
  row.AddComponent<eng::RectSize>().size = {600, 400};
  auto& label = row.AddComponent<eng::Label>();
  label.fontSize = 20;
  label.wrapWidth = 600;
  label.text = std::string(SceneRenderer::kMaxLabelGlyphs * 3, 'x');
  eng::LogCapture log;
  SceneRenderer scene(renderer_);
  scene.Draw(engine.GetWorld(), 0);
  scene.Draw(engine.GetWorld(), 0);
  ASSERT_EQ(log.Count(eng::LogLevel::Warning), 1);
  EXPECT_NE(log.Lines().front().text.find("Canvas/Row has 12000 characters"), std::string::npos)
      << log.Lines().front().text;

  label.text = std::string(SceneRenderer::kMaxLabelGlyphs, 'x');
  scene.Draw(engine.GetWorld(), 0);
  EXPECT_EQ(log.Count(eng::LogLevel::Warning), 1) << "a label at the bound is drawn whole";
}

// A sprite stretched over a rectangle a hundred screens tall shows its
// colour in the clip, as one of screen height does.
TEST_F(RendererTest, APictureFarPastItsClipIsDrawnCutToIt) {
  image->sprite.path = "Sprites/frame.png";
  auto& rect = *image->Object().GetComponent<eng::RectSize>();
  rect.size = {400, 1280};
  Picture screen = Capture(engine.GetWorld(), 0, 360, 640);
  rect.size = {400, 128000};
  Picture tall = Capture(engine.GetWorld(), 0, 360, 640);
  const std::uint8_t* a = screen.At(180, 320);
  const std::uint8_t* b = tall.At(180, 320);
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[c], b[c], 2) << "channel " << c;
  EXPECT_EQ(tall.At(10, 320)[0], 0) << "nothing drawn beside it";
}

}  // namespace
}  // namespace front
