// What the renderer draws and when: a frame that looks as the last one is
// not drawn again, a label past its bound is cut with one warning, a
// picture stretched far past its clip is drawn without its full-size copy,
// and a large sprite streamed strip by strip is the picture its texture makes.
#include "frontend/renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

  // The surface's pixels after `scene` draws the world.
  std::vector<std::uint8_t> DrawnBy(SceneRenderer& scene) {
    scene.Draw(engine.GetWorld(), 0);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(surface_->pitch) * surface_->h);
    EXPECT_EQ(SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), surface_->pitch), 0);
    return pixels;
  }

  eng::Engine engine;
  eng::Image* image = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

// An RGBA PNG of w x h whose colour and alpha change from pixel to pixel.
void WritePattern(const std::filesystem::path& file, int w, int h, bool interlaced) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_TRUE(f) << file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  // Interlaced, every pass is given every row and libpng takes its pixels.
  int passes = png_set_interlace_handling(png);
  std::vector<png_byte> row(static_cast<std::size_t>(w) * 4);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        png_byte* p = &row[static_cast<std::size_t>(x) * 4];
        p[0] = static_cast<png_byte>(x * 7 + y);
        p[1] = static_cast<png_byte>(y * 5);
        p[2] = static_cast<png_byte>((x ^ y) * 3);
        p[3] = static_cast<png_byte>(128 + ((x + 2 * y) % 128));
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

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

// Streaming a large sprite (decoded and drawn 16 rows at a time, never held
// whole) must not change a pixel, wherever the sprite lands on the pixel grid.
TEST_F(RendererTest, AStreamedSpriteIsThePictureItsTextureMakes) {
  constexpr int kW = 300, kH = 240;  // past kStreamedPixels; drawn at 2 world units a pixel
  static_assert(kW * kH >= SceneRenderer::kStreamedPixels);
  struct Case {
    const char* name;
    eng::Vec2 at;  // world units; 2 are a pixel at this surface's size
    eng::Color tint;
    float grow = 0;  // world units added to its size: not drawn at its own size
    bool interlaced = false;
    bool clipped = false;
    bool streams = true;
  };
  const Case cases[] = {
      {"on whole pixels", {0, 0}, {1, 1, 1, 1}},
      {"between pixels", {0.6f, -1.4f}, {1, 1, 1, 1}},
      {"on the edge of a pixel", {-0.2f, 0.9999f}, {1, 1, 1, 1}},
      {"past the screen's top left", {-280.3f, 515.7f}, {1, 1, 1, 1}},
      {"past the screen's bottom right", {281.1f, -518.5f}, {1, 1, 1, 1}},
      {"tinted and faded", {3.3f, 7.1f}, {0.5f, 0.8f, 0.2f, 0.6f}},
      {"interlaced", {1.2f, -3.4f}, {1, 1, 1, 1}, 0, true},
      {"in a clip", {10.5f, 20.5f}, {1, 1, 1, 1}, 0, false, true},
      {"not at its own size", {0, 0}, {1, 1, 1, 1}, 3, false, false, false},
  };
  auto dir = std::filesystem::path(LIECHAT_FRONTEND_OUT) / "streamed-sprite";
  std::filesystem::create_directories(dir / "Sprites");
  WritePattern(dir / "Sprites" / "big.png", kW, kH, false);
  WritePattern(dir / "Sprites" / "big-interlaced.png", kW, kH, true);
  eng::Resources::AddOverlay(dir);
  // A backdrop to blend over, and a clip to cut the sprite.
  auto& canvas = *engine.GetWorld().FindObject("Canvas");
  canvas.AddComponent<eng::Image>().color = {0.2f, 0.4f, 0.9f, 1};
  auto& clip = engine.GetWorld().CreateObject("Clip", &canvas.GetTransform());
  clip.AddComponent<eng::RectSize>();
  auto& cut = clip.AddComponent<eng::ClipRect>();
  image->Object().GetTransform().SetParent(&clip.GetTransform());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clip.GetComponent<eng::RectSize>()->size = c.clipped ? eng::Vec2{401, 333} : eng::Vec2{720, 1280};
    cut.SetEnabled(c.clipped);
    image->sprite.path = c.interlaced ? "Sprites/big-interlaced.png" : "Sprites/big.png";
    image->color = c.tint;
    image->Object().GetTransform().SetLocalPosition({c.at.x, c.at.y, 0});
    image->Object().GetComponent<eng::RectSize>()->size = {2 * kW + c.grow, 2 * kH + c.grow};
    SceneRenderer kept(renderer_);
    SceneRenderer streamed(renderer_, SceneRenderer::LargeSprites::Streamed);
    std::vector<std::uint8_t> whole = DrawnBy(kept), strips = DrawnBy(streamed);
    EXPECT_EQ(kept.DropCaches(), 1u) << "the kept renderer held the sprite's texture";
    EXPECT_EQ(streamed.DropCaches(), c.streams ? 0u : 1u) << "streamed, no texture is held";
    std::size_t differing = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) differing += whole[i] != strips[i];
    EXPECT_EQ(differing, 0u);
  }
  eng::Resources::ClearOverlays();
}

// A large sprite that would fail part way is not drawn streamed either:
// not the strips above the fault. It is drawn as a texture would be, not at
// all, with its warning.
TEST_F(RendererTest, AStreamedSpriteCutShortOrDamagedDrawsNothing) {
  auto dir = std::filesystem::path(LIECHAT_FRONTEND_OUT) / "streamed-damaged";
  std::filesystem::create_directories(dir / "Sprites");
  auto file = dir / "Sprites" / "damaged.png";
  const struct {
    const char* name;
    bool cut;  // else a byte in the middle changed
  } cases[] = {{"cut short", true}, {"a byte changed", false}};
  eng::Resources::AddOverlay(dir);
  image->sprite.path = "Sprites/damaged.png";
  image->Object().GetComponent<eng::RectSize>()->size = {600, 480};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WritePattern(file, 300, 240, false);
    auto size = std::filesystem::file_size(file);
    if (c.cut) {
      std::filesystem::resize_file(file, size * 2 / 3);
    } else {
      std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(size / 2));
      f.put('\x55');
    }
    image->Object().SetActive(false);
    SceneRenderer plain(renderer_);
    std::vector<std::uint8_t> without = DrawnBy(plain);
    image->Object().SetActive(true);
    eng::LogCapture log;
    SceneRenderer streamed(renderer_, SceneRenderer::LargeSprites::Streamed);
    EXPECT_EQ(DrawnBy(streamed), without);
    EXPECT_EQ(log.Count(eng::LogLevel::Warning), 1);
  }
  eng::Resources::ClearOverlays();
}

}  // namespace
}  // namespace front
