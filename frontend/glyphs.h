#pragma once
// Glyph pictures for the renderer, drawn by FreeType from the very font and
// face the engine's text layout measures with (eng::FontPath(),
// eng::kFontFaceIndex), so what is drawn is what was laid out. Positions come
// from the layout; this only rasterises.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace front {

struct Glyph {
  SDL_Texture* texture = nullptr;  // white, coverage in alpha; null for blank glyphs
  int width = 0, height = 0;       // pixels
  int left = 0, top = 0;           // bitmap offset from the pen: right, and up from the baseline
};

class GlyphCache {
 public:
  explicit GlyphCache(SDL_Renderer* renderer);
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // The glyph of a code point at a pixel size (quantised to a quarter pixel).
  // Throws std::runtime_error when the font cannot be opened. Its texture
  // lives until the cache is cleared: by Trim, or when the font changes.
  const Glyph& Get(char32_t codePoint, float pixelSize);
  // Lets go of every glyph made so far.
  void Clear();
  std::size_t Size() const { return glyphs_.size(); }
  // Starts over when the cache has grown past its bound; call it between
  // frames, never while a frame's glyphs are still to be drawn.
  void Trim();
  // Counts the clears: textures handed out before a change are gone.
  std::uint64_t Generation() const { return generation_; }

 private:
  void Open();

  SDL_Renderer* renderer_;
  struct Face;
  std::unique_ptr<Face> face_;
  // key: quarter pixels (high 32 bits) and code point (low 32)
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  std::uint64_t generation_ = 0;
};

}  // namespace front
