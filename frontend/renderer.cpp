#include "frontend/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/ui/widgets.h"
#include "frontend/png.h"

namespace front {
namespace {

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
  eng::Vec2 tl = view.WorldToPixel({r.x - r.w / 2, r.y + r.h / 2});
  eng::Vec2 br = view.WorldToPixel({r.x + r.w / 2, r.y - r.h / 2});
  int x0 = static_cast<int>(std::lround(tl.x)), y0 = static_cast<int>(std::lround(tl.y));
  int x1 = static_cast<int>(std::lround(br.x)), y1 = static_cast<int>(std::lround(br.y));
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer) : renderer_(renderer), glyphs_(renderer) {}

SceneRenderer::~SceneRenderer() {
  for (auto& [path, texture] : textures_)
    if (texture) SDL_DestroyTexture(texture);
  if (glow_) SDL_DestroyTexture(glow_);
}

std::size_t SceneRenderer::DropCaches() {
  std::size_t count = textures_.size() + glyphs_.Size();
  for (auto& [path, texture] : textures_)
    if (texture) SDL_DestroyTexture(texture);
  textures_.clear();
  glyphs_.Clear();
  return count;
}

void SceneRenderer::WarnOnce(const std::string& text) {
  if (warned_.insert(text).second) eng::Log::Warning(text);
}

void SceneRenderer::UseClip(const PixelRect& clip) {
  if (clip.x == clip_.x && clip.y == clip_.y && clip.w == clip_.w && clip.h == clip_.h) return;
  SDL_Rect r{clip.x, clip.y, clip.w, clip.h};
  SDL_RenderSetClipRect(renderer_, &r);
  clip_ = clip;
}

void SceneRenderer::Draw(const eng::World& world, double now) {
  now_ = now;
  SDL_RenderSetClipRect(renderer_, nullptr);
  clip_ = {-1, -1, -1, -1};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
  view_ = Letterbox(static_cast<float>(w), static_cast<float>(h));
  if (view_.scale <= 0) return;
  SDL_Rect screen = ToPixels(view_, {0, 0, kReferenceWidth, kReferenceHeight});
  for (eng::SceneObject* root : world.Roots()) DrawTree(*root, 1.0f, {screen.x, screen.y, screen.w, screen.h});
  SDL_RenderSetClipRect(renderer_, nullptr);
  clip_ = {-1, -1, -1, -1};
}

void SceneRenderer::DrawTree(eng::SceneObject& object, float alpha, PixelRect clip) {
  if (object.Destroyed() || !object.ActiveSelf()) return;
  for (const auto& c : object.Components()) {
    if (c->Destroyed() || !c->Enabled()) continue;
    if (auto* g = dynamic_cast<const eng::AlphaGroup*>(c.get())) alpha *= g->alpha;
  }
  if (alpha <= 0) return;
  if (HasEnabled<eng::ClipRect>(object)) {
    SDL_Rect own = ToPixels(view_, eng::ui::WorldRect(object));
    SDL_Rect was{clip.x, clip.y, clip.w, clip.h}, both{};
    // An empty clip would switch SDL's clipping off: draw nothing instead.
    if (!SDL_IntersectRect(&was, &own, &both)) return;
    clip = {both.x, both.y, both.w, both.h};
  }
  UseClip(clip);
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
    UseClip(clip);
  }
}

void SceneRenderer::DrawImage(eng::Image& image, float alpha) {
  const eng::SceneObject& o = image.Object();
  if (!o.GetComponent<eng::RectSize>()) return;
  eng::ui::Rect r = eng::ui::WorldRect(o);
  if (r.w <= 0 || r.h <= 0) return;
  eng::Vec2 tl = view_.WorldToPixel({r.x - r.w / 2, r.y + r.h / 2});
  SDL_FRect dst{tl.x, tl.y, r.w * view_.scale, r.h * view_.scale};
  const eng::Color& c = image.color;
  Uint8 a = Byte(c.a * alpha);
  if (a == 0) return;
  if (image.sprite.empty()) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), a);
    SDL_RenderFillRectF(renderer_, &dst);
    return;
  }
  SDL_Texture* texture = Texture(image.sprite.path);
  if (!texture) return;
  SDL_SetTextureColorMod(texture, Byte(c.r), Byte(c.g), Byte(c.b));
  SDL_SetTextureAlphaMod(texture, a);
  eng::Vec3 s = o.GetTransform().LossyScale();
  int flip = (s.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (s.y < 0 ? SDL_FLIP_VERTICAL : 0);
  int tw = 0, th = 0;
  if (image.border > 0 && !flip && SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) == 0) {
    DrawNineSlice(texture, tw, th, image.border, dst, std::fabs(s.x) * view_.scale, std::fabs(s.y) * view_.scale);
    return;
  }
  if (flip)
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  else
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
}

void SceneRenderer::DrawNineSlice(SDL_Texture* texture, int tw, int th, float border, const SDL_FRect& dst,
                                  float pixelsPerUnitX, float pixelsPerUnitY) {
  // Source edges in texture pixels, destination edges in window pixels; a
  // rectangle smaller than its two borders shrinks them alike.
  int b = std::min({static_cast<int>(std::lround(border)), tw / 2, th / 2});
  if (b <= 0) {
    SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
    return;
  }
  float bx = std::min(b * pixelsPerUnitX, dst.w / 2), by = std::min(b * pixelsPerUnitY, dst.h / 2);
  int sx[4] = {0, b, tw - b, tw}, sy[4] = {0, b, th - b, th};
  // Whole pixels, so that neighbouring slices meet without a seam.
  float dx[4] = {std::round(dst.x), std::round(dst.x + bx), std::round(dst.x + dst.w - bx), std::round(dst.x + dst.w)};
  float dy[4] = {std::round(dst.y), std::round(dst.y + by), std::round(dst.y + dst.h - by), std::round(dst.y + dst.h)};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      SDL_Rect src{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
      SDL_FRect to{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
      if (src.w <= 0 || src.h <= 0 || to.w <= 0 || to.h <= 0) continue;
      SDL_RenderCopyF(renderer_, texture, &src, &to);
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
  if (pixelSize < 1 || sx <= 0) return;
  float stretch = sx / sy;  // glyphs are drawn at the height's size, then stretched
  Uint8 shadowAlpha = Byte(label.shadowColor.a * alpha);
  if (shadowAlpha > 0) {
    eng::Vec2 shifted{topLeft.x + label.shadowOffset.x * sx, topLeft.y + label.shadowOffset.y * sy};
    const eng::Color& c = label.shadowColor;
    if (!DrawGlyphs(*layout, shifted, sx, sy, pixelSize, stretch, Byte(c.r), Byte(c.g), Byte(c.b), shadowAlpha)) return;
  }
  DrawGlyphs(*layout, topLeft, sx, sy, pixelSize, stretch, Byte(label.color.r), Byte(label.color.g),
             Byte(label.color.b), a);
}

bool SceneRenderer::DrawGlyphs(const eng::TextLayout& layout, eng::Vec2 topLeft, float sx, float sy, float pixelSize,
                               float stretch, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  for (const auto& line : layout.lines) {
    float baseline = topLeft.y - line.baseline * sy;
    for (const auto& placed : line.glyphs) {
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
      SDL_FRect dst{std::round(pen.x) + glyph->left * stretch, std::round(pen.y) - static_cast<float>(glyph->top),
                    glyph->width * stretch, static_cast<float>(glyph->height)};
      SDL_SetTextureColorMod(glyph->texture, r, g, b);
      SDL_SetTextureAlphaMod(glyph->texture, a);
      SDL_RenderCopyF(renderer_, glyph->texture, nullptr, &dst);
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
  float fade = 1 - t;
  auto blob = [&](float x, float y, float w, float h, float a, bool core) {
    eng::Vec2 p = view_.WorldToPixel({x, y});
    SDL_FRect dst{p.x - w * view_.scale / 2, p.y - h * view_.scale / 2, w * view_.scale, h * view_.scale};
    // Coloured halos blend, so they show on a background of their own colour;
    // white cores add light on top.
    SDL_SetTextureBlendMode(glow, core ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    if (core)
      SDL_SetTextureColorMod(glow, 255, 255, 255);
    else
      SDL_SetTextureColorMod(glow, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(glow, Byte(a * c.a * alpha));
    SDL_RenderCopyF(renderer_, glow, nullptr, &dst);
  };
  // The glow swells over the rectangle and fades; the sparks fly out past its edges.
  float swell = 0.8f + 0.4f * t;
  blob(r.x, r.y, r.w * swell, r.h * swell, 0.5f * fade, false);
  constexpr int kSparks = 14;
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
  if (auto it = textures_.find(spritePath); it != textures_.end()) return it->second;
  SDL_Texture* texture = nullptr;
  auto file = eng::Resources::Resolve(spritePath);
  if (!file) {
    WarnOnce("sprite " + spritePath + " is in no content root; it is not drawn");
  } else {
    // A PNG goes straight into its texture a strip at a time (the texture is
    // then the only copy); anything else through SDL_image.
    std::string pngError;
    bool created = false;
    PngSink sink{[&](int w, int h) {
                   texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
                   created = texture != nullptr;
                   return created;
                 },
                 [&](int y, int count, const std::uint8_t* pixels, std::size_t pitch) {
                   SDL_Rect strip{0, y, 0, count};
                   SDL_QueryTexture(texture, nullptr, nullptr, &strip.w, nullptr);
                   SDL_UpdateTexture(texture, &strip, pixels, static_cast<int>(pitch));
                 }};
    bool isPng = ReadPng(*file, sink, pngError);
    if (!isPng && texture) {
      SDL_DestroyTexture(texture);  // a file cut short: nothing half drawn
      texture = nullptr;
    }
    if (!isPng && !created && pngError == "not a PNG file") {
      if (SDL_Surface* surface = IMG_Load(file->string().c_str())) {
        texture = SDL_CreateTextureFromSurface(renderer_, surface);
        SDL_FreeSurface(surface);
      } else {
        pngError = IMG_GetError();
      }
    }
    if (texture) {
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    } else {
      WarnOnce("sprite " + spritePath + " cannot be read: " + (pngError.empty() ? SDL_GetError() : pngError));
    }
  }
  textures_.emplace(spritePath, texture);
  return texture;
}

SDL_Texture* SceneRenderer::GlowTexture() {
  if (glow_) return glow_;
  constexpr int kSize = 64;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < kSize; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < kSize; ++x) {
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
