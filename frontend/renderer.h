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
// A Button is drawn by its Image, darker while held and faded (with what is
// on it) while it cannot be clicked (ui::LookOf). Inactive objects, switched-off components
// and whatever lies outside the reference screen (and the host's band below
// it, World::BottomBand) or its clip are not drawn
// (a long chat costs only the rows in view). Drawing problems (a sprite that
// will not load, a label too long to draw whole) are logged once each.
//
// A frame is first written down as a list of drawing operations, then run;
// DrawIfChanged runs it only when it differs from the last one drawn, so a
// still screen costs no drawing.
//
// Sprites are kept as textures, each made once. A renderer for one picture
// (a screenshot) can stream large sprites instead: one drawn at its own size
// is decoded a strip at a time as the frame runs, so a full-screen start image
// is not held beside the picture it is drawn into. The pixels are the same.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

class SpritePrefetch;

class SceneRenderer {
 public:
  enum class LargeSprites { Kept, Streamed };
  // The renderer stays the caller's and must outlive this object.
  explicit SceneRenderer(SDL_Renderer* renderer, LargeSprites large = LargeSprites::Kept);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Clears the output and draws the world as of game time `now` (seconds;
  // particle bursts are timed by it). Does not present.
  void Draw(const eng::World& world, double now);
  // Draw, but only when the picture would differ from the last one drawn
  // (or `force`: the output lost it). True when it drew.
  bool DrawIfChanged(const eng::World& world, double now, bool force = false);
  // The view of the last Draw.
  const View& LastView() const { return view_; }
  // Sprites decoded ahead (the first screen's, while the window opens) are
  // taken from `prefetch` instead of read; it must outlive this object.
  void UsePrefetch(SpritePrefetch* prefetch) { prefetch_ = prefetch; }
  // Lets go of every texture and glyph; the next Draw loads what it needs
  // again. Returns how many sprite textures and glyphs were let go.
  std::size_t DropCaches();

  // A label longer than this many characters is drawn cut to it: a line no
  // player could read must not cost the frame (or the memory) of a book.
  static constexpr std::size_t kMaxLabelGlyphs = 4000;
  // Sprites of at least this many pixels are the ones LargeSprites::Streamed streams.
  static constexpr int kStreamedPixels = 256 * 256;

 private:
  struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
  };
  struct Op {
    SDL_Texture* texture = nullptr;  // none and no stream: a filled rectangle
    int stream = -1;                 // a streamed sprite (streams_), drawn at its own size
    int src[4] = {0, 0, -1, -1};     // x, y, w, h; w < 0: the whole texture
    float dst[4] = {0, 0, 0, 0};
    unsigned char rgba[4] = {0, 0, 0, 0};
    int blend = 0;  // SDL_BlendMode
    int flip = 0;   // SDL_RendererFlip
    PixelRect clip;
    bool operator==(const Op&) const = default;
  };
  void Collect(const eng::World& world, double now);
  void Run();
  void DrawTree(eng::SceneObject& object, float alpha, PixelRect clip);
  void DrawImage(eng::Image& image, float alpha);
  void DrawNineSlice(SDL_Texture* texture, int tw, int th, float border, const SDL_FRect& dst, float pixelsPerUnitX,
                     float pixelsPerUnitY, const unsigned char rgba[4]);
  void DrawLabel(eng::Label& label, float alpha);
  // False when a glyph could not be made (warned once).
  bool DrawGlyphs(const eng::Label& label, const eng::TextLayout& layout, eng::Vec2 topLeft, float sx, float sy,
                  float pixelSize, float stretch, unsigned char r, unsigned char g, unsigned char b, unsigned char a);
  void DrawBurst(eng::ParticleEffect& effect, float alpha);
  // Adds an operation unless it falls wholly outside the current clip.
  void Add(const Op& op);
  bool Visible(float x, float y, float w, float h) const;
  SDL_Texture* Texture(const std::string& spritePath);
  // The index in streams_ of a large sprite that reads whole, else -1.
  int Stream(const std::string& spritePath);
  void RunStream(const Op& op);
  SDL_Texture* GlowTexture();
  void WarnOnce(const std::string& text);

  SDL_Renderer* renderer_;
  GlyphCache glyphs_;
  View view_;
  double now_ = 0;
  PixelRect clip_;               // where the operations being written may draw
  std::vector<Op> ops_, drawn_;  // this frame's; the last ones run
  bool drewOnce_ = false;
  int drawnWidth_ = -1, drawnHeight_ = -1;        // the output size they were run on
  std::uint64_t drawnGeneration_ = 0;             // of the glyph cache they were run with
  std::map<std::string, SDL_Texture*> textures_;  // by sprite path; null when it failed to load
  SDL_Texture* glow_ = nullptr;
  struct StreamedSprite {
    std::string path, bytes;  // the PNG file as read
    int width = 0, height = 0;
  };
  LargeSprites large_;
  SpritePrefetch* prefetch_ = nullptr;
  std::vector<StreamedSprite> streams_;
  std::map<std::string, int> streamIndex_;  // by sprite path; -1: not streamed
  std::set<std::string> warned_;
};

}  // namespace front
