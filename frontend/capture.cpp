/*
 * Renders one frame of the world into memory, with no window involved, and either returns the
 * pixels as a Picture or writes them straight to a PNG. Both routes settle the height first, then
 * pass a callback to a shared drawing step that runs it while the surface and renderer are alive.
 * Pictures already in memory can be written and read as PNG too. Nothing is kept between calls.
 */
#include "frontend/capture.h"

#include <SDL.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "frontend/png.h"
#include "frontend/renderer.h"
#include "frontend/view.h"

namespace front {
namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererFree {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The world drawn on a fresh RGBA surface of that size; `use` sees the surface
// while the renderer still exists.
int FullHeight(const eng::World& world, int width, int height) {
  // A positive height wins. Zero or less derives it from the width, so a width equal to
  // kReferenceWidth gives kReferenceHeight plus the band, rounded to a whole pixel.
  if (height > 0) return height;
  return static_cast<int>(std::lround(width * (kReferenceHeight + world.BottomBand()) / kReferenceWidth));
}

// Locals are destroyed in reverse order, also on a throw: scene, renderer, then the surface it
// draws into. The pointers given to use are dead once this returns.
template <class Use>
void Draw(const eng::World& world, double now, int width, int height, Use use) {
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!surface) throw std::runtime_error(std::string("cannot make an offscreen picture: ") + SDL_GetError());
  std::unique_ptr<SDL_Renderer, RendererFree> renderer(SDL_CreateSoftwareRenderer(surface.get()));
  if (!renderer) throw std::runtime_error(std::string("cannot make the offscreen renderer: ") + SDL_GetError());
  // One picture: a full-screen sprite need not be held beside it.
  SceneRenderer scene(renderer.get(), SceneRenderer::LargeSprites::Streamed);
  scene.Draw(world, now);
  use(renderer.get(), surface.get());
}

}  // namespace

Picture Capture(const eng::World& world, double now, int width, int height) {
  height = FullHeight(world, width, height);
  Picture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  Draw(world, now, width, height, [&](SDL_Renderer* renderer, SDL_Surface*) {
    // Reading back also runs the queued draw commands, so no flush comes first. Rows land packed
    // at width * 4 bytes, 2880 for a width of 720, the spacing Picture::At expects.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, picture.rgba.data(), width * 4) != 0)
      throw std::runtime_error(std::string("cannot read the offscreen picture back: ") + SDL_GetError());
  });
  return picture;
}

void SaveScreenshot(const eng::World& world, double now, const std::filesystem::path& file, int width, int height) {
  height = FullHeight(world, width, height);
  Draw(world, now, width, height, [&](SDL_Renderer* renderer, SDL_Surface* surface) {
    // The software renderer draws into the surface once its queued commands
    // run; then the surface's rows are the picture.
    if (SDL_RenderFlush(renderer) != 0)
      throw std::runtime_error(std::string("cannot finish the offscreen picture: ") + SDL_GetError());
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const auto* pixels = static_cast<const std::uint8_t*>(surface->pixels);
    // Surface rows may be padded, so they are stepped by pitch and not by width * 4.
    WritePng(file, width, height, [&](int y) { return pixels + static_cast<std::ptrdiff_t>(y) * surface->pitch; });
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  });
}

void SavePng(const Picture& picture, const std::filesystem::path& file) {
  WritePng(file, picture.width, picture.height,
           [&](int y) { return picture.rgba.data() + static_cast<std::size_t>(y) * picture.width * 4; });
}

Picture LoadPng(const std::filesystem::path& file) {
  Picture picture;
  std::string error;
  if (!ReadPng(file, WholeImage(picture.width, picture.height, picture.rgba), error))
    throw std::runtime_error("cannot read the picture " + file.string() + ": " + error);
  return picture;
}

}  // namespace front
