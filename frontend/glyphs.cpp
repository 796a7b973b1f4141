/*
 * Turns a code point and a pixel size into a white texture with its placement, drawn by FreeType
 * on first use and then served from a map. Each lookup first checks that the open face matches the
 * layout's font; a change of font empties the map. Returned references and textures last until the
 * next clear, so trimming is left to the caller.
 */
#include "frontend/glyphs.h"

#include <SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <stdexcept>

#include "engine/ui/font_file.h"
#include "engine/ui/text_layout.h"

namespace front {
namespace {
// Sizes change every frame while a panel scales in; past this many glyphs the
// cache starts over rather than grow without end.
constexpr std::size_t kMaxGlyphs = 4096;
}  // namespace

// The destructor body closes the face before its library, and bytes is released only after both,
// because a face opened from memory keeps reading the caller's buffer.
struct GlyphCache::Face {
  std::shared_ptr<const std::string> bytes;  // the layout's own font file
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

GlyphCache::GlyphCache(SDL_Renderer* renderer) : renderer_(renderer) {}

GlyphCache::~GlyphCache() { Clear(); }

void GlyphCache::Clear() {
  for (auto& [key, glyph] : glyphs_)
    if (glyph.texture) SDL_DestroyTexture(glyph.texture);
  glyphs_.clear();
  ++generation_;
}

void GlyphCache::Trim() {
  if (glyphs_.size() >= kMaxGlyphs) Clear();
}

void GlyphCache::Open() {
  auto bytes = eng::LoadFont();  // with the layout's message when there is none
  // Fonts are compared by pointer, not content. A new face replaces face_ only once it has opened;
  // after a failure the map is empty and the next Get tries again.
  if (face_ && face_->bytes == bytes) return;
  Clear();
  auto face = std::make_unique<Face>();
  face->bytes = std::move(bytes);
  if (FT_Init_FreeType(&face->library) != 0) throw std::runtime_error("FreeType could not start");
  if (eng::OpenFontFace(face->library, *face->bytes, eng::kFontFaceIndex, &face->face) != 0)
    throw std::runtime_error("cannot read the font " + eng::FontPath());
  face_ = std::move(face);
}

const Glyph& GlyphCache::Get(char32_t codePoint, float pixelSize) {
  Open();
  // Sizes are rounded to quarter pixels, at least one: 12.3 gives 49, drawn at 49 * 16 = 784,
  // which is 12.25 pixels. Nearby sizes thus share a glyph.
  auto quarters = static_cast<std::uint32_t>(std::max(1L, std::lround(pixelSize * 4)));
  std::uint64_t key = (static_cast<std::uint64_t>(quarters) << 32) | codePoint;
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  Glyph glyph;
  FT_Face face = face_->face;
  // 26.6 fixed point: a quarter pixel is 16.
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(quarters) * 16, 72, 72);
  FT_UInt index = FT_Get_Char_Index(face, codePoint);
  // Light hinting moves outlines only vertically, so the layout's unhinted
  // advances still fit the pictures.
  if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) == 0 &&
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
    const FT_Bitmap& bm = face->glyph->bitmap;
    glyph.left = face->glyph->bitmap_left;
    glyph.top = face->glyph->bitmap_top;
    if (bm.width > 0 && bm.rows > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      glyph.width = static_cast<int>(bm.width);
      glyph.height = static_cast<int>(bm.rows);
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, glyph.width, glyph.height, 32, SDL_PIXELFORMAT_ARGB8888);
      if (s) {
        for (int y = 0; y < glyph.height; ++y) {
          auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                                       static_cast<std::ptrdiff_t>(y) * s->pitch);
          const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
          // Coverage becomes alpha over white, so 128 gives 0x80FFFFFF and colour modulation can
          // tint it.
          for (int x = 0; x < glyph.width; ++x) row[x] = (static_cast<std::uint32_t>(src[x]) << 24) | 0xFFFFFFu;
        }
        glyph.texture = SDL_CreateTextureFromSurface(renderer_, s);
        SDL_FreeSurface(s);
        if (glyph.texture) {
          SDL_SetTextureBlendMode(glyph.texture, SDL_BLENDMODE_BLEND);
        }
      }
    }
  }
  // Glyphs without a texture, such as a space or a failed render, are stored too and not tried
  // again until Clear.
  return glyphs_.emplace(key, glyph).first->second;
}

}  // namespace front
