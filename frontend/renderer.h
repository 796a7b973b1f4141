#pragma once
// Draws the shown scene objects with an SDL renderer, in hierarchy order
// (parents first, later siblings on top), the reference screen letterboxed in
// the renderer's output and the bars left black. What it draws:
//
//   Image           its sprite stretched over the object's rectangle (nine
//                   slices when it has a border), tinted by its colour; a
//                   plain rectangle of its colour without one
//   Label           the lines of the engine's own layout, glyph by glyph,
//                   over their shadow when it has one
//   AlphaGroup      multiplies the alpha of everything at and below it
//   ClipRect        children draw only inside its rectangle
//   ParticleEffect  while playing, a burst of sparks and a glow that fades
//
// A Button is drawn by its Image. Inactive objects, switched-off components
// and whatever lies outside the reference screen are not drawn. Drawing
// problems (a sprite that will not load) are logged once each and skipped.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/scene/world.h"
#include "frontend/glyphs.h"
#include "frontend/view.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_FRect;

namespace eng {
struct TextLayout;
class Image;
class Label;
class ParticleEffect;
}  // namespace eng

namespace front {

class SceneRenderer {
 public:
  // The renderer stays the caller's and must outlive this object.
  explicit SceneRenderer(SDL_Renderer* renderer);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Clears the output and draws the world as of game time `now` (seconds;
  // particle bursts are timed by it). Does not present.
  void Draw(const eng::World& world, double now);
  // The view of the last Draw.
  const View& LastView() const { return view_; }
  // Lets go of every texture and glyph; the next Draw loads what it needs
  // again. Returns how many sprite textures and glyphs were let go.
  std::size_t DropCaches();

 private:
  struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  void DrawTree(eng::SceneObject& object, float alpha, PixelRect clip);
  void DrawImage(eng::Image& image, float alpha);
  void DrawNineSlice(SDL_Texture* texture, int tw, int th, float border, const SDL_FRect& dst, float pixelsPerUnitX,
                     float pixelsPerUnitY);
  void DrawLabel(eng::Label& label, float alpha);
  // False when a glyph could not be made (warned once).
  bool DrawGlyphs(const eng::TextLayout& layout, eng::Vec2 topLeft, float sx, float sy, float pixelSize, float stretch,
                  unsigned char r, unsigned char g, unsigned char b, unsigned char a);
  void DrawBurst(eng::ParticleEffect& effect, float alpha);
  void UseClip(const PixelRect& clip);
  SDL_Texture* Texture(const std::string& spritePath);
  SDL_Texture* GlowTexture();
  void WarnOnce(const std::string& text);

  SDL_Renderer* renderer_;
  GlyphCache glyphs_;
  View view_;
  double now_ = 0;
  PixelRect clip_{-1, -1, -1, -1};                // the one set on the renderer
  std::map<std::string, SDL_Texture*> textures_;  // by sprite path; null when it failed to load
  SDL_Texture* glow_ = nullptr;
  std::set<std::string> warned_;
};

}  // namespace front
