#include "frontend/capture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <stdexcept>

#include "frontend/renderer.h"

namespace front {
namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererFree {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

}  // namespace

Picture Capture(const eng::World& world, double now, int width, int height) {
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!surface) throw std::runtime_error(std::string("cannot make an offscreen picture: ") + SDL_GetError());
  std::unique_ptr<SDL_Renderer, RendererFree> renderer(SDL_CreateSoftwareRenderer(surface.get()));
  if (!renderer) throw std::runtime_error(std::string("cannot make the offscreen renderer: ") + SDL_GetError());
  Picture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  {
    SceneRenderer scene(renderer.get());
    scene.Draw(world, now);
    if (SDL_RenderReadPixels(renderer.get(), nullptr, SDL_PIXELFORMAT_RGBA32, picture.rgba.data(), width * 4) != 0)
      throw std::runtime_error(std::string("cannot read the offscreen picture back: ") + SDL_GetError());
  }
  return picture;
}

void SavePng(const Picture& picture, const std::filesystem::path& file) {
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(picture.rgba.data()), picture.width,
                                                        picture.height, 32, picture.width * 4, SDL_PIXELFORMAT_RGBA32));
  if (!surface || IMG_SavePNG(surface.get(), file.string().c_str()) != 0)
    throw std::runtime_error("cannot write the picture " + file.string() + ": " + IMG_GetError());
}

Picture LoadPng(const std::filesystem::path& file) {
  SurfacePtr loaded(IMG_Load(file.string().c_str()));
  if (!loaded) throw std::runtime_error("cannot read the picture " + file.string() + ": " + IMG_GetError());
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba) throw std::runtime_error("cannot convert the picture " + file.string() + ": " + SDL_GetError());
  Picture picture{rgba->w, rgba->h, std::vector<std::uint8_t>(static_cast<std::size_t>(rgba->w) * rgba->h * 4)};
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
    std::copy(row, row + rgba->w * 4, picture.rgba.begin() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
  }
  return picture;
}

}  // namespace front
