/*
 * Builds the scene objects that the desktop host shows over the game and drives the two that
 * change with time, an ad's countdown and a toast's fade. Small helpers for pictures, texts and
 * buttons are stacked into whole ads and screens, each hung under one of the four layers
 * LayerObject() makes on demand. Clicks leave through the callbacks the caller passed in; apart
 * from a toast, which hides itself, the caller must take away what it asked for. The timed
 * components name their next moment in NextDue() and do the work in OnFrame(), so the two must
 * agree on when something changes.
 */
#include "host/host_screens.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace host {
namespace {

using eng::Color;
using eng::SceneObject;
using eng::Vec2;

constexpr Color kInk{0.18f, 0.19f, 0.24f, 1};
constexpr Color kGrey{0.45f, 0.48f, 0.55f, 1};
constexpr Color kWhite{1, 1, 1, 1};

const char* const kSprites = "Sprites/host/";
// The spot of the large native card the game shows on a timer, over any panel.
constexpr std::string_view kLoopSpot = "LoopNativeL";
constexpr float kToastFade = 0.3f;  // seconds a toast takes to fade out

std::string Sprite(const char* name) { return std::string(kSprites) + name; }

// Positions are relative to the parent's, so the parts of a card move with it. All nodes lie at z
// 0: what covers what follows from sibling order, and a part made later comes out on top.
SceneObject& Node(eng::Transform& parent, const std::string& name, Vec2 at, Vec2 size) {
  SceneObject& o = eng::CreateObject(name, &parent);
  o.GetTransform().SetLocalPosition({at.x, at.y, 0});
  o.AddComponent<eng::RectSize>().size = size;
  return o;
}

SceneObject& Picture(eng::Transform& parent, const std::string& name, Vec2 at, Vec2 size, const std::string& sprite,
                     Color color = kWhite) {
  SceneObject& o = Node(parent, name, at, size);
  auto& image = o.AddComponent<eng::Image>();
  // Without a sprite name the image stays a plain rectangle in the given colour; the progress bar
  // and the band's background rely on this.
  if (!sprite.empty()) image.sprite = eng::Sprite{sprite};
  image.color = color;
  return o;
}

// Returns the label rather than its object, so a caller can keep a ref to it or measure it. The
// position is the middle of the box even for left-aligned text: the strip's title, 420 wide at
// -10, starts at -220, just right of its icon.
eng::Label& Text(eng::Transform& parent, const std::string& name, Vec2 at, Vec2 size, const std::string& text,
                 float fontSize, Color color, eng::TextAlign align = eng::TextAlign::Center, float wrap = 0) {
  SceneObject& o = Node(parent, name, at, size);
  auto& label = o.AddComponent<eng::Label>();
  label.fontSize = fontSize;
  label.color = color;
  label.align = align;
  label.wrapWidth = wrap;
  label.SetText(text);
  return label;
}

SceneObject& PushButton(eng::Transform& parent, const std::string& name, Vec2 at, Vec2 size, const std::string& sprite,
                        const std::string& text, float fontSize, Color textColor,
                        const std::function<void()>& onClick) {
  SceneObject& o = Picture(parent, name, at, size, sprite);
  auto& button = o.AddComponent<eng::Button>();
  // An empty callback adds no listener; the button is still made and drawn.
  if (onClick) button.AddClickListener(onClick);
  // The game's pill sprites carry their lip below: the text sits a little high.
  if (!text.empty()) Text(o.GetTransform(), "Text", {0, size.y * 0.04f}, size, text, fontSize, textColor);
  return o;
}

// Each close button made here has the same name, whatever its size, because scenarios find it by
// its path.
SceneObject& CloseButton(eng::Transform& parent, Vec2 at, float size, const std::function<void()>& onClose) {
  return PushButton(parent, "Btn_Close", at, {size, size}, Sprite("close.png"), "", 0, kWhite, onClose);
}

void Tag(eng::Transform& parent, Vec2 at, float scale = 1) {
  SceneObject& tag = Picture(parent, "AdTag", at, {64 * scale, 30 * scale}, Sprite("tag.png"));
  Text(tag.GetTransform(), "Text", {0, 0}, {64 * scale, 30 * scale}, "广告", 18 * scale, kWhite);
}

// The band's middle, its strip's and its card's, in world units (y up).
constexpr float kBandTop = -640;
constexpr float kStripHeight = 60;
constexpr float kStripY = kBandTop - kAdBand + kStripHeight / 2;
constexpr float kBandCardHeight = 164;
// With a band of 240 the strip covers y -880 to -820 and the card -812 to -648. That leaves 8
// units between them and 8 up to the game's screen, so a taller strip or card needs a larger
// kAdBand.
constexpr float kBandCardY = kBandTop - 8 - kBandCardHeight / 2;

// Full screen and the band below it, taking every press so that the game
// below gets none.
SceneObject& Blocker(eng::Transform& parent, const std::string& name, const std::string& sprite, Color color) {
  // The band is read once, when the object is built; a blocker already on screen does not follow a
  // later change of it.
  float band = eng::CurrentWorld().BottomBand();
  SceneObject& o = Picture(parent, name, {0, 0}, {720, 1280}, sprite, color);
  if (band > 0) {
    // The full-screen picture keeps its place on the game's screen; a plain
    // rectangle of the same tone closes the band.
    Picture(o.GetTransform(), "BandCover", {0, -640 - band / 2}, {720, band}, "",
            sprite.empty() ? color : Color{0.08f, 0.09f, 0.12f, 1});
  }
  return o;
}

struct Promo {
  const char* name;
  const char* pitch;
};
// Ads show the first entry; the more-games page shows them all, one tile each. A fourth tile would
// still fit above that page's note, a fifth would cover it.
constexpr Promo kPromos[] = {
    {"萌宠消消乐", "轻松三消，全新关卡每日更新"},
    {"星空跑酷", "一指操控，冲上银河排行榜"},
    {"成语大侦探", "看图猜成语，和好友比一比"},
};

}  // namespace

// ---- components ----

void FakeAd::OnFrame(float dt) {
  if (ended) return;
  // Stops at zero, so the labels read their final text and the bar is exactly full even when a
  // frame oversteps the end.
  remaining = std::max(0.0f, remaining - dt);
  UpdateCountdown();
  if (remaining <= 0) {
    // Set before the callback runs, so the end is reported once even if the callback leads back
    // here. The labels are already in their final state by then.
    ended = true;
    if (onEnded) onEnded(*this);
  }
}

eng::Due FakeAd::NextDue(double now) const {
  if (ended) return eng::Due::Never();
  // Only videos have a progress bar, and it grows a little with each frame.
  if (progress) return eng::Due::Now();
  // The time until the rounded-up number drops by one: with 4.3 s left the label says 5 and
  // changes at 4.0, so 0.3 s from now. With exactly 5 left it is a full second, and below one
  // second it is the time to the end itself. It is never zero while time remains.
  return eng::Due::At(now + (remaining - (std::ceil(remaining) - 1)));
}

void FakeAd::UpdateCountdown() {
  // Rounded up, so 0 appears only when the time is over: 0.2 s left still reads as 1. NextDue()
  // counts on this same rounding.
  int left = static_cast<int>(std::ceil(remaining));
  if (auto* label = countdown.get()) {
    if (kind->form == AdForm::Video)
      label->SetText(kind->rewarded && left == 0 ? "奖励已获得" : fmt::format("{} 秒后获得奖励", left));
    else
      label->SetText(left == 0 ? "可以关闭" : fmt::format("{} 秒", left));
  }
  if (auto* label = hint.get()) label->SetText(left == 0 ? "播放完毕，点右上角 × 关闭" : "广告视频播放中");
  if (auto* bar = progress.get()) {
    // At 6 of 15 seconds left, 0.6 is done and the fill is 384 of 640 units wide. A length of zero
    // counts as done instead of dividing by zero.
    float done = seconds > 0 ? 1 - remaining / seconds : 1;
    bar->GetComponent<eng::RectSize>()->size.x = 640 * done;
  }
}

eng::Due ToastView::NextDue(double now) const {
  // A toast of 2 s wakes first after 1.7 s, then on every frame while it fades.
  return remaining > kToastFade ? eng::Due::At(now + (remaining - kToastFade)) : eng::Due::Now();
}

void ToastView::OnFrame(float dt) {
  remaining -= dt;
  // Stays at 1 until the last 0.3 s, then falls evenly: 0.15 s left gives 0.5.
  if (auto* group = Object().GetComponent<eng::AlphaGroup>())
    group->alpha = std::clamp(remaining / kToastFade, 0.0f, 1.0f);
  // Only hidden here; the object stays until the next Toast() destroys it.
  if (remaining <= 0) Object().SetActive(false);
}

void Remove(SceneObject& object) {
  object.SetActive(false);
  // The task holds a ref, not a pointer, since the object may be gone by the time it runs, for
  // instance with its world.
  eng::Engine::Current().MainLoop().Post([ref = object.ref()] {
    if (auto* o = ref.get()) eng::Destroy(*o);
  });
}

// ---- layers ----

eng::SceneObject& Screens::LayerObject(Layer layer) {
  // The ref is empty on first use and again once the root's world is gone; then the root and all
  // its layers are made anew. The layers are not checked one by one, so nothing may destroy a
  // layer while the root lives.
  if (!root_) {
    SceneObject& root = eng::CreateObject("DesktopHost");
    eng::KeepAcrossLoads(root);
    root_ = root.ref();
    // In the order of the Layer enum, which indexes them; it is also the drawing order, as later
    // siblings lie above earlier ones.
    const char* names[] = {"Natives", "FullScreen", "Screens", "Toasts"};
    for (int i = 0; i < 4; ++i) layers_[i] = eng::CreateObject(names[i], &root.GetTransform()).ref();
  }
  return *layers_[static_cast<int>(layer)];
}

// ---- ads ----

FakeAd& Screens::Ad(const AdKind& kind, const std::string& spot, float seconds, const std::function<void()>& onClose,
                    const std::function<void()>& onClickAd) {
  // Full-screen forms count down and cover the game; the others are native cards without a
  // countdown.
  bool full = FullScreen(kind.form);
  auto& layer = LayerObject(full ? Layer::FullScreen : Layer::Natives).GetTransform();
  const Promo& promo = kPromos[0];
  SceneObject* root = nullptr;
  FakeAd* ad = nullptr;
  // Puts the FakeAd on the ad's root object. Each case must call it before it stores a label or
  // bar in the ad, and a new form needs a case that does so, because the ad is used after the
  // switch. The ad keeps a pointer to the kind, which must therefore outlive it.
  auto start = [&](SceneObject& o) {
    root = &o;
    ad = &o.AddComponent<FakeAd>();
    ad->kind = &kind;
    ad->spot = spot;
    ad->seconds = ad->remaining = full ? seconds : 0;
    // A strip or card starts out ended, so it asks for no frames and onEnded never runs for it.
    // For a full-screen ad the caller sets onEnded on the returned ad.
    ad->ended = !full;
  };
  switch (kind.form) {
    case AdForm::Video: {
      SceneObject& o = Blocker(layer, std::string(kind.name), Sprite("video.png"), kWhite);
      start(o);
      auto& t = o.GetTransform();
      SceneObject& pill = Picture(t, "Countdown", {-196, 585}, {280, 56}, Sprite("toast.png"));
      // Left empty here; UpdateCountdown() at the end of this function writes the first text.
      ad->countdown = Text(pill.GetTransform(), "Text", {0, 0}, {280, 56}, "", 26, kWhite).ref<eng::Label>();
      Tag(t, {-10, 585});
      CloseButton(t, {312, 585}, 64, onClose);
      Text(t, "Title", {0, 430}, {640, 80}, promo.name, 64, kWhite);
      Text(t, "Pitch", {0, 360}, {640, 50}, promo.pitch, 30, Color{1, 1, 1, 0.85f});
      ad->hint = Text(t, "Hint", {0, -392}, {640, 50}, "", 26, Color{1, 1, 1, 0.7f}).ref<eng::Label>();
      Picture(t, "Track", {0, -500}, {640, 8}, "", Color{1, 1, 1, 0.25f});
      SceneObject& fill = Picture(t, "Progress", {-320, -500}, {0, 8}, "", Color{1, 0.71f, 0.28f, 1});
      // Pivot on the left edge, at the track's left end, so the bar grows to the right when only
      // its width changes.
      fill.GetComponent<eng::RectSize>()->pivot = {0, 0.5f};
      ad->progress = fill.ref();
      Picture(t, "Icon", {-250, -575}, {96, 96}, Sprite("game_icon.png"));
      Text(t, "Name", {-60, -575}, {220, 50}, promo.name, 30, kWhite, eng::TextAlign::Left);
      PushButton(t, "Btn_Download", {200, -575}, {220, 76}, "Sprites/ui/button.png", "立即下载", 30, kWhite, onClickAd);
      break;
    }
    case AdForm::Interstitial: {
      SceneObject& o = Blocker(layer, std::string(kind.name), "Sprites/ui/panel_bg.png", kWhite);
      start(o);
      auto& t = o.GetTransform();
      SceneObject& card = Picture(t, "Card", {0, 0}, {560, 996}, Sprite("video.png"));
      auto& c = card.GetTransform();
      Tag(c, {-230, 460});
      SceneObject& pill = Picture(c, "Countdown", {-130, 460}, {100, 44}, Sprite("toast.png"));
      ad->countdown = Text(pill.GetTransform(), "Text", {0, 0}, {100, 44}, "", 22, kWhite).ref<eng::Label>();
      CloseButton(c, {236, 460}, 56, onClose);
      Text(c, "Title", {0, 330}, {520, 70}, promo.name, 52, kWhite);
      Text(c, "Pitch", {0, 270}, {520, 44}, promo.pitch, 26, Color{1, 1, 1, 0.85f});
      PushButton(c, "Btn_Download", {0, -400}, {260, 84}, "Sprites/ui/button.png", "立即下载", 32, kWhite, onClickAd);
      break;
    }
    case AdForm::Strip: {
      // Along the bottom of the host's band, under the game's screen.
      SceneObject& o = Picture(layer, std::string(kind.name), {0, kStripY}, {720, kStripHeight}, Sprite("strip.png"));
      o.GetComponent<eng::Image>()->border = 8;
      start(o);
      auto& t = o.GetTransform();
      Tag(t, {-318, 0}, 0.8f);
      Picture(t, "Icon", {-250, 0}, {44, 44}, Sprite("game_icon.png"));
      Text(t, "Title", {-10, 0}, {420, 40}, std::string(promo.name) + " · " + promo.pitch, 24, kInk,
           eng::TextAlign::Left);
      CloseButton(t, {326, 0}, 44, onClose);
      break;
    }
    case AdForm::LargeCard:
      // The spot, not the kind alone, decides the place: the same large card goes into the band
      // for the timer and onto the game's screen for a panel.
      if (spot == kLoopSpot) {
        // The timed card comes over whatever is up, so it never comes over
        // the game at all: it has the band above the strip.
        SceneObject& o =
            Picture(layer, std::string(kind.name), {0, kBandCardY}, {700, kBandCardHeight}, Sprite("card_medium.png"));
        o.GetComponent<eng::Image>()->border = 24;
        start(o);
        auto& t = o.GetTransform();
        Tag(t, {-296, 52});
        CloseButton(t, {314, 52}, 44, onClose);
        Picture(t, "Icon", {-270, -12}, {104, 104}, Sprite("game_icon.png"));
        Text(t, "Title", {-40, 22}, {340, 50}, promo.name, 36, kInk, eng::TextAlign::Left);
        Text(t, "Pitch", {-40, -26}, {340, 36}, promo.pitch, 22, kGrey, eng::TextAlign::Left);
        PushButton(t, "Btn_Download", {236, -28}, {170, 64}, "Sprites/ui/button.png", "立即下载", 26, kWhite,
                   onClickAd);
        break;
      }
      [[fallthrough]];
    case AdForm::MediumCard: {
      bool large = kind.form == AdForm::LargeCard;
      // Both sizes end at y -635, just inside the game's screen: -485 - 150 and -520 - 115.
      Vec2 size = large ? Vec2{660, 300} : Vec2{620, 230};
      // A card asked for by a panel sits in the room that panel leaves under its own card.
      float y = large ? -485.0f : -520.0f;
      SceneObject& o =
          Picture(layer, std::string(kind.name), {0, y}, size, Sprite(large ? "card_large.png" : "card_medium.png"));
      start(o);
      auto& t = o.GetTransform();
      float top = size.y / 2 - 10 - 30;  // the sprite's visible card starts 10 px down
      float icon = large ? 132 : 100;
      Tag(t, {-size.x / 2 + 62, top});
      CloseButton(t, {size.x / 2 - 46, top}, 44, onClose);
      Picture(t, "Icon", {-size.x / 2 + 34 + icon / 2, large ? -12.0f : -14.0f}, {icon, icon}, Sprite("game_icon.png"));
      // Texts and button share this left edge, 26 units right of the icon. For the large card it
      // is -330 + 60 + 132 = -138, and the width of 428 leaves 40 units free on the right.
      float textX = -size.x / 2 + 60 + icon;
      float textW = size.x - 100 - icon;
      Text(t, "Title", {textX + textW / 2, large ? 50.0f : 26.0f}, {textW, 50}, promo.name, large ? 38.0f : 32.0f, kInk,
           eng::TextAlign::Left);
      Text(t, "Pitch", {textX + textW / 2, large ? 4.0f : -14.0f}, {textW, 36}, promo.pitch, large ? 24.0f : 22.0f,
           kGrey, eng::TextAlign::Left);
      if (large)
        PushButton(t, "Btn_Download", {textX + 110, -72}, {220, 72}, "Sprites/ui/button.png", "立即下载", 28, kWhite,
                   onClickAd);
      else
        PushButton(t, "Btn_Download", {textX + 90, -62}, {180, 58}, "Sprites/ui/button.png", "立即下载", 24, kWhite,
                   onClickAd);
      break;
    }
  }
  // Needed so the labels are right before the first frame; on strips and cards it finds no labels
  // and does nothing.
  ad->UpdateCountdown();
  (void)root;
  return *ad;
}

// ---- screens ----

void Screens::Band() {
  float band = eng::CurrentWorld().BottomBand();
  // Does nothing without a band or when the background is already there, so it can be called again
  // after each load. In a new world the ref is empty and it is built again.
  if (band <= 0 || band_) return;
  auto& layer = LayerObject(Layer::Natives).GetTransform();
  SceneObject& o = Picture(layer, "AdBand", {0, kBandTop - band / 2}, {720, band}, "", Color{0.16f, 0.17f, 0.21f, 1});
  o.GetTransform().SetSiblingIndex(0);  // under every ad of the layer
  Text(o.GetTransform(), "Text", {0, 0}, {720, 40}, "广告位", 22, Color{1, 1, 1, 0.25f});
  band_ = o.ref();
}

// Neither button closes the dialog by itself; both only run their callback. Unlike the two pages
// below, no button here is bound to the back key.
eng::SceneObject& Screens::ExitDialog(const std::function<void()>& onConfirm, const std::function<void()>& onCancel) {
  auto& layer = LayerObject(Layer::Screens).GetTransform();
  SceneObject& o = Blocker(layer, "ExitDialog", "Sprites/ui/panel_bg.png", kWhite);
  auto& t = o.GetTransform();
  SceneObject& card = Picture(t, "Card", {0, 0}, {580, 380}, Sprite("dialog.png"));
  auto& c = card.GetTransform();
  Text(c, "Title", {0, 110}, {500, 60}, "退出游戏", 40, kInk);
  Text(c, "Message", {0, 30}, {500, 90}, "确定要离开谎言聊天室吗？\n游戏进度会自动保存。", 28, kGrey);
  PushButton(c, "Btn_Cancel", {-122, -92}, {220, 80}, Sprite("button_grey.png"), "再玩一会", 30, kInk, onCancel);
  PushButton(c, "Btn_Confirm", {122, -92}, {220, 80}, "Sprites/ui/button.png", "退出", 30, kWhite, onConfirm);
  return o;
}

eng::SceneObject& Screens::MoreGames(const std::function<void()>& onClose, const std::function<void()>& onPlay) {
  auto& layer = LayerObject(Layer::Screens).GetTransform();
  // No sprite, so the cover over the band takes the page's own colour and the two look like one
  // sheet.
  SceneObject& o = Blocker(layer, "MoreGame", "", Color{0.95f, 0.96f, 0.98f, 1});
  auto& t = o.GetTransform();
  SceneObject& header = Picture(t, "Header", {0, 580}, {720, 120}, Sprite("header.png"));
  Text(header.GetTransform(), "Title", {0, 0}, {400, 60}, "更多精彩", 40, kWhite);
  // The phone's back key leaves the page, as its button does.
  PushButton(header.GetTransform(), "Btn_Close", {-300, 0}, {84, 84}, "Sprites/ui/button_back.png", "", 0, kWhite,
             onClose)
      .GetComponent<eng::Button>()
      ->backKey = true;
  // The middle of the first tile; each next one lies 250 lower, which leaves 20 units between
  // tiles 230 high.
  float y = 380;
  for (const Promo& p : kPromos) {
    SceneObject& tile = Picture(t, "Game", {0, y}, {620, 230}, Sprite("card_medium.png"));
    auto& g = tile.GetTransform();
    Picture(g, "Icon", {-210, -2}, {120, 120}, Sprite("game_icon.png"));
    Text(g, "Name", {60, 40}, {360, 50}, p.name, 34, kInk, eng::TextAlign::Left);
    Text(g, "Pitch", {60, -2}, {360, 36}, p.pitch, 22, kGrey, eng::TextAlign::Left);
    // Every tile gets the same callback, which therefore cannot tell which game was picked.
    PushButton(g, "Btn_Play", {-30, -58}, {160, 56}, "Sprites/ui/button.png", "开始玩", 24, kWhite, onPlay);
    y -= 250;
  }
  Text(t, "Note", {0, -560}, {640, 40}, "演示页面：这些游戏并不存在", 24, kGrey);
  return o;
}

eng::SceneObject& Screens::About(const std::function<void()>& onClose) {
  auto& layer = LayerObject(Layer::Screens).GetTransform();
  SceneObject& o = Blocker(layer, "AboutInfo", "Sprites/ui/panel_bg.png", kWhite);
  auto& t = o.GetTransform();
  SceneObject& card = Picture(t, "Card", {0, 0}, {580, 380}, Sprite("dialog.png"));
  auto& c = card.GetTransform();
  Text(c, "Title", {0, 120}, {500, 56}, "关于", 40, kInk);
  Text(c, "Lines", {0, 25}, {500, 130}, "谎言聊天室 1.0\n出版单位：谎言聊天室工作室\n著作权人：谎言聊天室工作室", 26,
       kGrey);
  PushButton(c, "Btn_Close", {0, -96}, {240, 80}, "Sprites/ui/button.png", "知道了", 30, kWhite, onClose)
      .GetComponent<eng::Button>()
      ->backKey = true;  // the back key closes it too
  return o;
}

void Screens::Toast(const std::string& text, float seconds) {
  // Destroyed directly rather than through Remove(): a toast has no button whose click could still
  // be running.
  if (auto* old = toast_.get()) eng::Destroy(*old);
  auto& layer = LayerObject(Layer::Toasts).GetTransform();
  SceneObject& o = Picture(layer, "Toast", {0, -420}, {480, 76}, Sprite("toast.png"));
  o.AddComponent<eng::AlphaGroup>().blocksRaycasts = false;  // a toast never takes a press
  o.GetComponent<eng::Image>()->raycastTarget = false;
  eng::Label& label = Text(o.GetTransform(), "Text", {0, 0}, {680, 76}, text, 28, kWhite);
  // Must come before measuring, so that a long text is measured as the wrapped lines it will show.
  label.wrapWidth = 620;
  eng::Vec2 measured = label.MeasuredSize();
  // Leaves 32 units of margin at each side and 15 above and below. A text 300 wide gives a toast
  // of 364; a very short one still gets 200 by 76.
  o.GetComponent<eng::RectSize>()->size = {std::clamp(measured.x + 64, 200.0f, 700.0f),
                                           std::max(76.0f, measured.y + 30)};
  label.GetComponent<eng::RectSize>()->size.y = measured.y;
  o.AddComponent<ToastView>().remaining = seconds;
  toast_ = o.ref();
}

}  // namespace host
