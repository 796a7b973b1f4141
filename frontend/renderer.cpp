/*
 * Draws a scene world with SDL in two steps: Collect walks the object tree into a flat list of
 * operations, and Run plays that list. This lets DrawIfChanged compare the new list with the last
 * one drawn and skip the frame when nothing differs. The view and the current clip are members set
 * during the walk, so the methods that add operations count on being called from Collect.
 * Operations hold raw texture pointers, so freeing textures must also invalidate the remembered
 * list, by clearing it or through the glyph generation. Sprites are drawn from cached textures, or
 * streamed from PNG bytes decoded at each drawing.
 */
#include "frontend/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/ui/widgets.h"
#include "frontend/png.h"
#include "frontend/prefetch.h"

namespace front {
namespace {

// Out-of-range colours are clamped before scaling, so the cast cannot wrap: 0.5 becomes 127.5 and
// rounds to 128, 1.7 becomes 255.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

template <class T>
bool HasEnabled(const eng::SceneObject& o) {
  for (const auto& c : o.Components()) {
    if (!c->Destroyed() && c->Enabled() && dynamic_cast<const T*>(c.get())) return true;
  }
  return false;
}

// Pixel edges of a world rectangle; shared edges of neighbours round alike.
SDL_Rect ToPixels(const View& view, const eng::ui::Rect& r) {
  // World y points up and pixel y down, so the top left corner is the one with the larger y. Edges
  // are rounded, not the size: neighbours spanning 10.0 to 20.5 and 20.5 to 31.0 become 10 to 21
  // and 21 to 31, with no gap.
  eng::Vec2 tl = view.WorldToPixel({r.x - r.w / 2, r.y + r.h / 2});
  eng::Vec2 br = view.WorldToPixel({r.x + r.w / 2, r.y - r.h / 2});
  int x0 = static_cast<int>(std::lround(tl.x)), y0 = static_cast<int>(std::lround(tl.y));
  int x1 = static_cast<int>(std::lround(br.x)), y1 = static_cast<int>(std::lround(br.y));
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, LargeSprites large)
    : renderer_(renderer), glyphs_(renderer), large_(large) {}

SceneRenderer::~SceneRenderer() {
  for (auto& [path, texture] : textures_)
    if (texture) SDL_DestroyTexture(texture);
  if (glow_) SDL_DestroyTexture(glow_);
}

// Frees what can be made again and returns how many sprite and glyph entries went, failed sprites
// included. glow_ stays. The stream index and the streams go together, since one holds positions
// in the other.
std::size_t SceneRenderer::DropCaches() {
  std::size_t count = textures_.size() + glyphs_.Size();
  for (auto& [path, texture] : textures_)
    if (texture) SDL_DestroyTexture(texture);
  textures_.clear();
  streams_.clear();
  streamIndex_.clear();
  glyphs_.Clear();
  drawn_.clear();  // its textures are gone: the next frame is drawn afresh
  drewOnce_ = false;
  return count;
}

// The text itself is the key, so the same problem met in every frame is logged once, while a
// different reason for the same sprite is logged again.
void SceneRenderer::WarnOnce(const std::string& text) {
  if (warned_.insert(text).second) eng::Log::Warning(text);
}

bool SceneRenderer::Visible(float x, float y, float w, float h) const {
  // A pixel of slack: SDL rounds the edges its own way.
  return x + w >= clip_.x - 1 && x <= clip_.x + clip_.w + 1 && y + h >= clip_.y - 1 && y <= clip_.y + clip_.h + 1;
}

// One axis of CutToClip: the destination span [d, d + dl) and the texels
// [s, s + sl) it shows, cut to [c0, c1).
static void CutSpan(float& d, float& dl, int& s, int& sl, float c0, float c1) {
  // With d = 0, dl = 1024, s = 0, sl = 128 and a cut to 256 .. 513 there are 0.125 texels a pixel:
  // t0 = 32 and t1 = ceil(64.125) = 65, so 33 texels fill 257 pixels. Texel edges round outward,
  // and the clamps keep at least one texel inside the source.
  float v0 = std::max(d, c0), v1 = std::min(d + dl, c1);
  if (v0 <= d && v1 >= d + dl) return;
  float texelsPerPixel = static_cast<float>(sl) / dl;
  int t0 = std::clamp(static_cast<int>(std::floor(static_cast<float>(s) + (v0 - d) * texelsPerPixel)), s, s + sl - 1);
  int t1 = std::clamp(static_cast<int>(std::ceil(static_cast<float>(s) + (v1 - d) * texelsPerPixel)), t0 + 1, s + sl);
  d = v0;
  dl = v1 - v0;
  s = t0;
  sl = t1 - t0;
}

void SceneRenderer::Add(const Op& op) {
  if (op.dst[2] <= 0 || op.dst[3] <= 0 || !Visible(op.dst[0], op.dst[1], op.dst[2], op.dst[3])) return;
  ops_.push_back(op);
  Op& added = ops_.back();
  // Recorded in the operation because clip_ has moved on by the time Run draws it.
  added.clip = clip_;
  // A picture stretched far past its clip (the bubble of a book-long line)
  // is cut to it first: SDL's software renderer would make a scaled copy of
  // the whole. Only such pictures: the cut samples a little differently at
  // its edges, where nothing of them shows.
  if (!added.texture || added.flip || (added.dst[2] <= 2.0f * clip_.w && added.dst[3] <= 2.0f * clip_.h)) return;
  // A negative source width stands for the whole texture; the cut needs its real size. It keeps
  // the pixel of slack that Visible allows, and the recorded clip trims the rest.
  if (added.src[2] < 0 && SDL_QueryTexture(added.texture, nullptr, nullptr, &added.src[2], &added.src[3]) != 0) return;
  CutSpan(added.dst[0], added.dst[2], added.src[0], added.src[2], static_cast<float>(clip_.x - 1),
          static_cast<float>(clip_.x + clip_.w + 1));
  CutSpan(added.dst[1], added.dst[3], added.src[1], added.src[3], static_cast<float>(clip_.y - 1),
          static_cast<float>(clip_.y + clip_.h + 1));
}

void SceneRenderer::Collect(const eng::World& world, double now) {
  // Trimmed here, before any glyph of the new frame is fetched, since trimming later could free
  // textures already listed.
  glyphs_.Trim();
  // A font change empties the glyph cache under us: write the frame again.
  for (int pass = 0; pass < 2; ++pass) {
    std::uint64_t generation = glyphs_.Generation();
    ops_.clear();
    now_ = now;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
    view_ = Letterbox(static_cast<float>(w), static_cast<float>(h), world.BottomBand());
    if (view_.scale <= 0) return;
    float band = view_.band;
    // The band hangs below the reference area: centring at -band / 2 with band added to the height
    // leaves the top edge where it was and moves the bottom down by the whole band.
    SDL_Rect screen = ToPixels(view_, {0, -band / 2, kReferenceWidth, kReferenceHeight + band});
    for (eng::SceneObject* root : world.Roots()) DrawTree(*root, 1.0f, {screen.x, screen.y, screen.w, screen.h});
    // An unchanged count means no listed glyph texture was freed during the walk. Otherwise the
    // second pass builds the list anew with the refilled cache.
    if (glyphs_.Generation() == generation) return;
  }
}

void SceneRenderer::Run() {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  PixelRect applied{-1, -1, -1, -1};
  for (const Op& op : ops_) {
    if (!(op.clip == applied)) {
      SDL_Rect r{op.clip.x, op.clip.y, op.clip.w, op.clip.h};
      SDL_RenderSetClipRect(renderer_, &r);
      applied = op.clip;
    }
    // Tested before the texture: a streamed operation has none either and would be filled as a
    // plain rectangle.
    if (op.stream >= 0) {
      RunStream(op);
      continue;
    }
    SDL_FRect dst{op.dst[0], op.dst[1], op.dst[2], op.dst[3]};
    if (!op.texture) {
      SDL_SetRenderDrawBlendMode(renderer_, static_cast<SDL_BlendMode>(op.blend));
      SDL_SetRenderDrawColor(renderer_, op.rgba[0], op.rgba[1], op.rgba[2], op.rgba[3]);
      SDL_RenderFillRectF(renderer_, &dst);
      continue;
    }
    // Set for each copy because the texture keeps these between draws and operations share it: a
    // label's shadow and its text use the same glyph textures in different colours.
    SDL_SetTextureBlendMode(op.texture, static_cast<SDL_BlendMode>(op.blend));
    SDL_SetTextureColorMod(op.texture, op.rgba[0], op.rgba[1], op.rgba[2]);
    SDL_SetTextureAlphaMod(op.texture, op.rgba[3]);
    SDL_Rect src{op.src[0], op.src[1], op.src[2], op.src[3]};
    const SDL_Rect* from = op.src[2] < 0 ? nullptr : &src;
    if (op.flip)
      SDL_RenderCopyExF(renderer_, op.texture, from, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(op.flip));
    else
      SDL_RenderCopyF(renderer_, op.texture, from, &dst);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void SceneRenderer::Draw(const eng::World& world, double now) { DrawIfChanged(world, now, true); }

bool SceneRenderer::DrawIfChanged(const eng::World& world, double now, bool force) {
  Collect(world, now);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // The glyph generation is compared as well as the list: a new texture can get the address of a
  // freed one, and the lists would then look equal. A change in output size also forces drawing.
  if (!force && drewOnce_ && ops_ == drawn_ && w == drawnWidth_ && h == drawnHeight_ &&
      glyphs_.Generation() == drawnGeneration_)
    return false;
  Run();
  ops_.swap(drawn_);
  drewOnce_ = true;
  drawnWidth_ = w;
  drawnHeight_ = h;
  drawnGeneration_ = glyphs_.Generation();
  return true;
}

// Both alpha and clip are passed by value, so what an object adds reaches its own components and
// its subtree but not its siblings: a group of 0.5 inside another of 0.5 draws at 0.25. Parents
// are listed before their children, which therefore land on top.
void SceneRenderer::DrawTree(eng::SceneObject& object, float alpha, PixelRect clip) {
  if (object.Destroyed() || !object.ActiveSelf()) return;
  for (const auto& c : object.Components()) {
    if (c->Destroyed() || !c->Enabled()) continue;
    if (auto* g = dynamic_cast<const eng::AlphaGroup*>(c.get())) alpha *= g->alpha;
  }
  alpha *= eng::ui::LookOf(object).alpha;  // a button that cannot be clicked, and what is on it
  if (alpha <= 0) return;
  if (HasEnabled<eng::ClipRect>(object)) {
    SDL_Rect own = ToPixels(view_, eng::ui::WorldRect(object));
    SDL_Rect was{clip.x, clip.y, clip.w, clip.h}, both{};
    // An empty clip would switch SDL's clipping off: draw nothing instead.
    if (!SDL_IntersectRect(&was, &own, &both)) return;
    clip = {both.x, both.y, both.w, both.h};
  }
  clip_ = clip;
  // Copies: laying a fitted label out may add a RectSize to its object.
  auto components = object.Components();
  for (const auto& c : components) {
    if (c->Destroyed() || !c->Enabled()) continue;
    if (auto* image = dynamic_cast<eng::Image*>(c.get()))
      DrawImage(*image, alpha);
    else if (auto* label = dynamic_cast<eng::Label*>(c.get()))
      DrawLabel(*label, alpha);
    else if (auto* effect = dynamic_cast<eng::ParticleEffect*>(c.get()))
      DrawBurst(*effect, alpha);
  }
  auto children = object.Children();
  for (const auto& child : children) {
    DrawTree(*child, alpha, clip);
    clip_ = clip;
  }
}

void SceneRenderer::DrawImage(eng::Image& image, float alpha) {
  const eng::SceneObject& o = image.Object();
  if (!o.GetComponent<eng::RectSize>()) return;
  eng::ui::Rect r = eng::ui::WorldRect(o);
  if (r.w <= 0 || r.h <= 0) return;
  eng::Vec2 tl = view_.WorldToPixel({r.x - r.w / 2, r.y + r.h / 2});
  SDL_FRect dst{tl.x, tl.y, r.w * view_.scale, r.h * view_.scale};
  if (!Visible(dst.x, dst.y, dst.w, dst.h)) return;
  eng::Color c = image.color;
  float shade = eng::ui::LookOf(o).shade;  // a button held down
  c.r *= shade;
  c.g *= shade;
  c.b *= shade;
  Uint8 a = Byte(c.a * alpha);
  if (a == 0) return;
  Op op;
  op.rgba[0] = Byte(c.r), op.rgba[1] = Byte(c.g), op.rgba[2] = Byte(c.b), op.rgba[3] = a;
  op.blend = SDL_BLENDMODE_BLEND;
  if (image.sprite.empty()) {
    op.dst[0] = dst.x, op.dst[1] = dst.y, op.dst[2] = dst.w, op.dst[3] = dst.h;
    Add(op);
    return;
  }
  eng::Vec3 s = o.GetTransform().LossyScale();
  int flip = (s.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (s.y < 0 ? SDL_FLIP_VERTICAL : 0);
  if (large_ == LargeSprites::Streamed && !flip && image.border <= 0) {
    // At its own size in whole pixels (as SDL places a copy), strips drawn
    // one under another are the same pixels as the whole.
    int index = Stream(image.sprite.path);
    // The truncated size must equal the picture's: 640.7 by 360.2 pixels matches a sprite of 640
    // by 360. At other sizes, or when Stream returns -1, the sprite is drawn from an ordinary
    // texture below.
    if (index >= 0 && static_cast<int>(dst.w) == streams_[index].width &&
        static_cast<int>(dst.h) == streams_[index].height) {
      op.stream = index;
      op.dst[0] = dst.x, op.dst[1] = dst.y, op.dst[2] = dst.w, op.dst[3] = dst.h;
      Add(op);
      return;
    }
  }
  SDL_Texture* texture = Texture(image.sprite.path);
  if (!texture) return;
  op.texture = texture;
  int tw = 0, th = 0;
  if (image.border > 0 && !flip && SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) == 0) {
    DrawNineSlice(texture, tw, th, image.border, dst, std::fabs(s.x) * view_.scale, std::fabs(s.y) * view_.scale,
                  op.rgba);
    return;
  }
  op.flip = flip;
  op.dst[0] = dst.x, op.dst[1] = dst.y, op.dst[2] = dst.w, op.dst[3] = dst.h;
  Add(op);
}

void SceneRenderer::DrawNineSlice(SDL_Texture* texture, int tw, int th, float border, const SDL_FRect& dst,
                                  float pixelsPerUnitX, float pixelsPerUnitY, const unsigned char rgba[4]) {
  Op op;
  op.texture = texture;
  op.blend = SDL_BLENDMODE_BLEND;
  std::copy(rgba, rgba + 4, op.rgba);
  // Source edges in texture pixels, destination edges in window pixels; a
  // rectangle smaller than its two borders shrinks them alike.
  int b = std::min({static_cast<int>(std::lround(border)), tw / 2, th / 2});
  // b has been held to half the texture, so a border of 20 on a texture 30 wide becomes 15 and
  // leaves no middle column. With no border left, the picture is stretched whole.
  if (b <= 0) {
    op.dst[0] = dst.x, op.dst[1] = dst.y, op.dst[2] = dst.w, op.dst[3] = dst.h;
    Add(op);
    return;
  }
  // With b = 10 at 2 pixels a unit the corner is 20 pixels wide; in a rectangle 30 wide it shrinks
  // to 15 and the middle closes.
  float bx = std::min(b * pixelsPerUnitX, dst.w / 2), by = std::min(b * pixelsPerUnitY, dst.h / 2);
  int sx[4] = {0, b, tw - b, tw}, sy[4] = {0, b, th - b, th};
  // Whole pixels, so that neighbouring slices meet without a seam.
  float dx[4] = {std::round(dst.x), std::round(dst.x + bx), std::round(dst.x + dst.w - bx), std::round(dst.x + dst.w)};
  float dy[4] = {std::round(dst.y), std::round(dst.y + by), std::round(dst.y + dst.h - by), std::round(dst.y + dst.h)};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      int src[4] = {sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
      float to[4] = {dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
      if (src[2] <= 0 || src[3] <= 0 || to[2] <= 0 || to[3] <= 0) continue;
      std::copy(src, src + 4, op.src);
      std::copy(to, to + 4, op.dst);
      Add(op);
    }
  }
}

void SceneRenderer::DrawLabel(eng::Label& label, float alpha) {
  Uint8 a = Byte(label.color.a * alpha);
  if (a == 0 || label.text.empty()) return;
  const eng::TextLayout* layout = nullptr;
  eng::Vec2 topLeft;
  try {
    layout = &label.Layout();
    topLeft = eng::ui::TextBlockTopLeft(label);
  } catch (const std::exception& e) {
    WarnOnce(std::string("cannot draw text: ") + e.what());
    return;
  }
  eng::Vec3 s = label.Object().GetTransform().LossyScale();
  float sx = std::fabs(s.x), sy = std::fabs(s.y);
  float pixelSize = layout->fontSize * sy * view_.scale;
  // A size of at least 1 means sy is above zero, which the division below needs.
  if (pixelSize < 1 || sx <= 0) return;
  float stretch = sx / sy;  // glyphs are drawn at the height's size, then stretched
  Uint8 shadowAlpha = Byte(label.shadowColor.a * alpha);
  // The shadow goes into the list first so that the text covers it. Both use the same glyphs, so
  // when the shadow's cannot be made the text is not tried.
  if (shadowAlpha > 0) {
    eng::Vec2 shifted{topLeft.x + label.shadowOffset.x * sx, topLeft.y + label.shadowOffset.y * sy};
    const eng::Color& c = label.shadowColor;
    if (!DrawGlyphs(label, *layout, shifted, sx, sy, pixelSize, stretch, Byte(c.r), Byte(c.g), Byte(c.b), shadowAlpha))
      return;
  }
  DrawGlyphs(label, *layout, topLeft, sx, sy, pixelSize, stretch, Byte(label.color.r), Byte(label.color.g),
             Byte(label.color.b), a);
}

bool SceneRenderer::DrawGlyphs(const eng::Label& label, const eng::TextLayout& layout, eng::Vec2 topLeft, float sx,
                               float sy, float pixelSize, float stretch, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  Op op;
  op.rgba[0] = r, op.rgba[1] = g, op.rgba[2] = b, op.rgba[3] = a;
  op.blend = SDL_BLENDMODE_BLEND;
  std::size_t count = 0;
  for (const auto& line : layout.lines) {
    // The limit runs over the whole label, not per line: with room for 5 more, a line of 8 gives
    // its first 5 and the warning is logged.
    std::size_t left = std::min(line.glyphs.size(), kMaxLabelGlyphs - count);
    if (left < line.glyphs.size()) {
      std::size_t total = 0;
      for (const auto& l : layout.lines) total += l.glyphs.size();
      WarnOnce("label " + label.Object().Path() + " has " + std::to_string(total) +
               " characters, too many to draw; it is cut to the first " + std::to_string(kMaxLabelGlyphs));
    }
    if (left == 0) break;
    // Counted before the visibility test, so scrolling does not move the point where a long label
    // is cut.
    count += left;
    float baseline = topLeft.y - line.baseline * sy;
    // A line out of the clip (a chat row scrolled away) costs no glyph; a
    // glyph may reach past its line's box, never by a font size.
    float lineY = view_.WorldToPixel({0, baseline}).y;
    // Only the height matters here: the box starts at the clip's own left edge, so its x passes.
    // It reaches two font sizes above and below the baseline.
    if (!Visible(static_cast<float>(clip_.x), lineY - 2 * pixelSize, 1, 4 * pixelSize)) continue;
    for (std::size_t i = 0; i < left; ++i) {
      const auto& placed = line.glyphs[i];
      if (placed.codePoint <= U' ') continue;
      const Glyph* glyph;
      try {
        glyph = &glyphs_.Get(placed.codePoint, pixelSize);
      } catch (const std::exception& e) {
        WarnOnce(std::string("cannot draw text: ") + e.what());
        return false;
      }
      if (!glyph->texture) continue;
      eng::Vec2 pen = view_.WorldToPixel({topLeft.x + placed.x * sx, baseline});
      op.texture = glyph->texture;
      // The pen snaps to whole pixels before the bitmap offset is added. `top` counts upward from
      // the baseline, hence the minus: a baseline at 100.4 and a top of 12 put the bitmap's first
      // row at 88. Only horizontal measures are stretched.
      op.dst[0] = std::round(pen.x) + glyph->left * stretch;
      op.dst[1] = std::round(pen.y) - static_cast<float>(glyph->top);
      op.dst[2] = glyph->width * stretch;
      op.dst[3] = static_cast<float>(glyph->height);
      Add(op);
    }
  }
  return true;
}

void SceneRenderer::DrawBurst(eng::ParticleEffect& effect, float alpha) {
  if (!effect.IsPlaying()) return;
  double age = std::max(0.0, now_ - effect.PlayStartedAt());
  // Endless plays repeat a one-second burst.
  float t = effect.duration > 0 ? static_cast<float>(std::min(1.0, age / effect.duration))
                                : static_cast<float>(std::fmod(age, 1.0));
  eng::ui::Rect r = eng::ui::WorldRect(effect.Object());
  float size = std::min(r.w, r.h);
  if (size <= 0) size = 100 * std::fabs(effect.Object().GetTransform().LossyScale().y);
  if (r.w <= 0 || r.h <= 0) r.w = r.h = size;
  SDL_Texture* glow = GlowTexture();
  if (!glow) return;
  const eng::Color& c = effect.color;
  // t runs from 0 to 1: age 0.5 of a 2 second effect gives 0.25, as does age 3.25 of an endless
  // one. Past its duration t stays at 1 and fade at 0, so nothing shows.
  float fade = 1 - t;
  auto blob = [&](float x, float y, float w, float h, float a, bool core) {
    eng::Vec2 p = view_.WorldToPixel({x, y});
    Op op;
    op.texture = glow;
    op.dst[0] = p.x - w * view_.scale / 2, op.dst[1] = p.y - h * view_.scale / 2;
    op.dst[2] = w * view_.scale, op.dst[3] = h * view_.scale;
    // Coloured halos blend, so they show on a background of their own colour;
    // white cores add light on top.
    op.blend = core ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    op.rgba[0] = core ? 255 : Byte(c.r), op.rgba[1] = core ? 255 : Byte(c.g), op.rgba[2] = core ? 255 : Byte(c.b);
    op.rgba[3] = Byte(a * c.a * alpha);
    Add(op);
  };
  // The glow swells over the rectangle and fades; the sparks fly out past its edges.
  float swell = 0.8f + 0.4f * t;
  blob(r.x, r.y, r.w * swell, r.h * swell, 0.5f * fade, false);
  constexpr int kSparks = 14;
  // The square root sends the sparks out fast and then slows them: reach is 0.7 at t = 0.25 and
  // 1.2 at t = 1.
  float reach = 0.2f + 1.0f * std::sqrt(t);
  float spark = size * (0.6f - 0.3f * t);
  for (int i = 0; i < kSparks; ++i) {
    float angle = static_cast<float>(i) * 2 * std::numbers::pi_v<float> / kSparks + 0.3f;
    float x = r.x + std::cos(angle) * r.w / 2 * reach;
    float y = r.y + std::sin(angle) * (r.h / 2 + size * 0.3f) * reach;
    blob(x, y, spark, spark, fade, false);
    blob(x, y, spark * 0.4f, spark * 0.4f, fade, true);
  }
}

SDL_Texture* SceneRenderer::Texture(const std::string& spritePath) {
  // Failures are cached as null, so a missing or broken sprite is not read again until DropCaches.
  if (auto it = textures_.find(spritePath); it != textures_.end()) return it->second;
  SDL_Texture* texture = nullptr;
  std::string pngError;
  std::optional<Picture> decoded = prefetch_ ? prefetch_->Take(spritePath) : std::nullopt;
  auto file = decoded ? std::nullopt : eng::Resources::Find(spritePath);
  if (decoded) {
    texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, decoded->width, decoded->height);
    if (texture) SDL_UpdateTexture(texture, nullptr, decoded->rgba.data(), decoded->width * 4);
  } else if (!file) {
    WarnOnce("sprite " + spritePath + " is in no content root; it is not drawn");
    textures_.emplace(spritePath, nullptr);
    return nullptr;
  } else {
    // A PNG goes straight into its texture a strip at a time (the texture is
    // then the only copy). The game ships PNGs only.
    PngSink sink{[&](int w, int h) {
                   texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
                   return texture != nullptr;
                 },
                 [&](int y, int count, const std::uint8_t* pixels, std::size_t pitch) {
                   SDL_Rect strip{0, y, 0, count};
                   SDL_QueryTexture(texture, nullptr, nullptr, &strip.w, nullptr);
                   SDL_UpdateTexture(texture, &strip, pixels, static_cast<int>(pitch));
                 }};
    bool drawn = false;
    try {
      std::string bytes = file->Read();
      drawn = ReadPng(std::string_view(bytes), sink, pngError);
    } catch (const std::exception& e) {
      pngError = e.what();
    }
    if (!drawn && texture) {
      SDL_DestroyTexture(texture);  // a file cut short: nothing half drawn
      texture = nullptr;
    }
  }
  if (texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  } else {
    WarnOnce("sprite " + spritePath + " cannot be read: " + (pngError.empty() ? SDL_GetError() : pngError));
  }
  textures_.emplace(spritePath, texture);
  return texture;
}

// Finds or loads the PNG bytes of a sprite large enough to stream and returns its place in
// streams_, or -1. The -1 is remembered too, so a small sprite is read and measured only once. The
// bytes stay compressed in memory until DropCaches.
int SceneRenderer::Stream(const std::string& spritePath) {
  if (auto it = streamIndex_.find(spritePath); it != streamIndex_.end()) return it->second;
  int index = -1;
  if (auto file = eng::Resources::Find(spritePath)) {
    StreamedSprite sprite{spritePath, {}, 0, 0};
    try {
      sprite.bytes = file->Read();
    } catch (const std::exception&) {
      sprite.bytes.clear();  // Texture() reads it again and says why
    }
    // Only the size is read here (the reading stops at it). A file cut short
    // or damaged must draw nothing, as its texture would, not the strips
    // above the fault: its chunks are checked whole first.
    std::string error;
    PngSink size{[&](int w, int h) {
                   sprite.width = w;
                   sprite.height = h;
                   return false;
                 },
                 [](int, int, const std::uint8_t*, std::size_t) {}};
    // The false result is expected, as `begin` refuses on purpose; a file that fails earlier
    // leaves the size at 0 by 0.
    ReadPng(std::string_view(sprite.bytes), size, error);
    // Decode lets through at most 16384 a side, so the product, up to 268435456, fits an int. The
    // checksum pass over the whole file runs only for pictures large enough.
    if (sprite.width * sprite.height >= kStreamedPixels && PngChunksIntact(sprite.bytes)) {
      index = static_cast<int>(streams_.size());
      streams_.push_back(std::move(sprite));
    }
  }
  streamIndex_.emplace(spritePath, index);
  return index;
}

// Decodes the sprite again at each drawing and copies it through one texture 16 rows high, so the
// whole picture is not held as pixels unless it is interlaced.
void SceneRenderer::RunStream(const Op& op) {
  const StreamedSprite& sprite = streams_[op.stream];
  constexpr int kRows = 16;
  auto x = static_cast<float>(static_cast<int>(op.dst[0])), y = static_cast<float>(static_cast<int>(op.dst[1]));
  SDL_Texture* strip = nullptr;
  PngSink sink{
      [&](int w, int) {
        strip = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, kRows);
        if (!strip) return false;
        SDL_SetTextureBlendMode(strip, static_cast<SDL_BlendMode>(op.blend));
        SDL_SetTextureColorMod(strip, op.rgba[0], op.rgba[1], op.rgba[2]);
        SDL_SetTextureAlphaMod(strip, op.rgba[3]);
        SDL_SetTextureScaleMode(strip, SDL_ScaleModeLinear);
        return true;
      },
      [&](int top, int count, const std::uint8_t* pixels, std::size_t pitch) {
        // Decode sends up to 16 rows at a time, but an interlaced image comes as one block of its
        // full height, which is split here. A remainder of 8 rows updates and copies 8 only.
        for (int i = 0; i < count; i += kRows) {
          SDL_Rect part{0, 0, sprite.width, std::min(kRows, count - i)};
          SDL_UpdateTexture(strip, &part, pixels + static_cast<std::size_t>(i) * pitch, static_cast<int>(pitch));
          SDL_FRect to{x, y + static_cast<float>(top + i), static_cast<float>(part.w), static_cast<float>(part.h)};
          SDL_RenderCopyF(renderer_, strip, &part, &to);
          SDL_RenderFlush(renderer_);  // before the strip's pixels are replaced
        }
      }};
  std::string error;
  if (!ReadPng(std::string_view(sprite.bytes), sink, error))
    WarnOnce("sprite " + sprite.path + " cannot be drawn: " + (error.empty() ? SDL_GetError() : error));
  if (strip) SDL_DestroyTexture(strip);
}

// Made once and kept in glow_; after a failure the next call tries again. The pixels are white
// with varying alpha, so the colour set on the texture decides the tint.
SDL_Texture* SceneRenderer::GlowTexture() {
  if (glow_) return glow_;
  constexpr int kSize = 64;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < kSize; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < kSize; ++x) {
      // Pixel centres are mapped to -1 .. 1, which keeps the spot symmetric: column 31 gives
      // -0.0156 and column 32 gives 0.0156. Alpha is 244 at the four middle pixels, about 64 at
      // half the radius, and 0 in the corners, where d is clamped to 1.
      float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
      float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
      float a = (1 - d) * (1 - d);  // soft edge, bright middle
      row[x] = (static_cast<Uint32>(Byte(a)) << 24) | 0xFFFFFFu;
    }
  }
  glow_ = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (glow_) SDL_SetTextureScaleMode(glow_, SDL_ScaleModeLinear);
  return glow_;
}

}  // namespace front
