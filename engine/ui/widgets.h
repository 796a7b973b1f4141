#pragma once
// UI widgets: components on scene objects. A widget's rectangle sits on its
// object's world position by the RectSize's pivot (centred by default); its
// size is the object's RectSize times the world scale. Draw order is hierarchy
// order (parents before children, later siblings on top); hit tests walk it
// backwards.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/sprite.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/text_layout.h"

namespace eng {

class Engine;

// The rectangle of a UI element, in local units (before the world scale).
// The pivot is the point of the rectangle that sits on the object's position,
// as fractions of its size from the bottom-left: (0, 0.5) keeps the left edge
// in place while the rectangle grows, so a chat bubble grows away from its avatar.
class RectSize : public Component {
 public:
  Vec2 Size() const { return size; }
  void SetSize(Vec2 s) { size = s; }
  static void Describe(TypeBuilder<RectSize>& t);

  Vec2 size{100, 100};
  Vec2 pivot{0.5f, 0.5f};
};

class Image : public Component {
 public:
  const Sprite& GetSprite() const { return sprite; }
  void SetSprite(Sprite s) { sprite = std::move(s); }
  static void Describe(TypeBuilder<Image>& t);

  Sprite sprite;
  Color color;
  bool raycastTarget = true;  // takes part in hit tests
  // Nine-slice: sprite pixels at each edge drawn at their own size (one
  // pixel a local unit) while the middle stretches, so rounded corners stay
  // round at any size; shrunk alike when the rectangle is smaller than two
  // borders. 0 stretches the whole sprite.
  float border = 0;
};

// Rich-text label. Colour tags in the text are kept as text (drawn literally);
// the layout is the engine's own, so headless and windowed runs agree.
class Label : public Component {
 public:
  const std::string& Text() const { return text; }
  void SetText(std::string value);
  // Lays the text out now (instead of before the next render) and, when
  // fitToText is set, sets the object's RectSize to the measured size.
  void RebuildLayout();
  // Size of the laid-out text (width of the widest line, height of all lines).
  // This and Layout() lay the text out again first when the text or a layout
  // field (fontSize, wrapWidth, keepTail, align) changed, fitting the RectSize too.
  // A missing font throws (see text_layout.h).
  Vec2 MeasuredSize();
  const TextLayout& Layout();
  static void Describe(TypeBuilder<Label>& t);

  std::string text;
  float fontSize = 32;
  Color color{0, 0, 0, 1};
  float wrapWidth = 0;  // 0: no wrapping
  // The last keepTail code points stay on one line with at least two letters
  // before them (a marker after a reply never wraps alone nor with one word).
  int keepTail = 0;
  TextAlign align = TextAlign::Center;
  // Drawn first, under the text, offset in local units (y up); alpha 0: none.
  Color shadowColor{0, 0, 0, 0};
  Vec2 shadowOffset{0, -2};
  bool fitToText = false;  // the label takes the size of its text on rebuild
  bool raycastTarget = false;

 private:
  // The text or a layout field changed since the last layout.
  bool Stale() const;
  // Lays out when stale; fits the RectSize when it laid out or when asked.
  void Refresh(bool fit);

  TextLayout layout_;
  bool dirty_ = true;
  std::string laidOutText_;
  float laidOutSize_ = 0, laidOutWrap_ = 0;
  int laidOutKeepTail_ = 0;
  TextAlign laidOutAlign_ = TextAlign::Center;
};

class Button : public Component {
 public:
  using Listener = std::function<void()>;
  void AddClickListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  bool Interactable() const { return interactable; }
  void SetInteractable(bool value) { interactable = value; }
  // Would a user's click reach the listeners now (object shown, component on, interactable)?
  bool CanClick() const;
  // Runs the listeners when CanClick(); each guarded, in the order added.
  void Click();
  static void Describe(TypeBuilder<Button>& t);

  // A press is on the button and has not been let go (see ui::LookOf).
  bool Held() const { return held_; }
  void SetHeld(bool held) { held_ = held; }

  bool interactable = true;
  // The back key clicks this button while a press at its centre would (the
  // close button of a window): the topmost such button takes the key, which
  // then reaches nothing else in that frame.
  bool backKey = false;
  // Drawn faded while it cannot be clicked (see ui::LookOf); false for a
  // button whose own picture says so (a locked level).
  bool fadeWhenOff = true;

 private:
  std::vector<Listener> listeners_;
  bool held_ = false;
};

// Canvas-group alpha: multiplies the alpha of everything below it.
class AlphaGroup : public Component {
 public:
  float Alpha() const { return alpha; }
  void SetAlpha(float a) { alpha = a; }
  static void Describe(TypeBuilder<AlphaGroup>& t);

  float alpha = 1;
  bool blocksRaycasts = true;  // false: nothing below takes part in hit tests
};

// Stand-in for a particle effect: it can be shown, played and stopped, and
// draws a simple burst while playing. A play ends by itself after `duration`
// seconds of game time (duration <= 0: plays until stopped).
class ParticleEffect : public Component {
 public:
  void Play();
  void Stop();
  bool IsPlaying() const { return playing_; }
  double PlayStartedAt() const { return startedAt_; }
  static void Describe(TypeBuilder<ParticleEffect>& t);
  // Told of every Play (for transcripts and tests); one observer at a time.
  static void SetPlayObserver(std::function<void(ParticleEffect&)> observer);

  float duration = 1.0f;  // seconds one play lasts
  Color color{1, 0.8f, 0.2f, 1};

  void OnFrame(float dt) override;
  // The burst moves every frame while it plays.
  Due NextDue(double /*now*/) const override { return playing_ ? Due::Now() : Due::Never(); }

 private:
  bool playing_ = false;
  double startedAt_ = 0;
};

// Lays its active children out top to bottom by their RectSize heights
// (times their local y scale), from its own rectangle's top edge (its
// position when it has no RectSize) down; x positions are left alone.
class VerticalStack : public Component {
 public:
  void LayoutNow();
  // Height the laid-out children take: paddingTop, their heights and the
  // spacing between them, paddingBottom.
  float ContentHeight() const;
  static void Describe(TypeBuilder<VerticalStack>& t);
  void OnLateFrame(float /*dt*/) override { LayoutNow(); }
  // Its children move only in frames that run for something else.
  Due NextDue(double /*now*/) const override { return Due::Never(); }

  float spacing = 0;
  float paddingTop = 0;
  float paddingBottom = 0;  // counted in ContentHeight only
};

// Children are drawn and hit only inside this object's rectangle.
class ClipRect : public Component {
 public:
  static void Describe(TypeBuilder<ClipRect>& t);
};

namespace ui {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // centre and size, world units
  bool Contains(Vec2 p) const { return p.x >= x - w / 2 && p.x <= x + w / 2 && p.y >= y - h / 2 && p.y <= y + h / 2; }
};

// Registers the widget types with the component registry.
void RegisterWidgets();
// Adds the input-stage event dispatch (press and release on the same button =
// click; the back key to the topmost reachable backKey button) and a late-stage pass that lays out changed labels and
// the vertical stacks. Once per engine. Mouse button 0 and touch 0 are one primary pointer (a frontend may send both
// for one press); other fingers are pointers of their own.
void Install(Engine& engine);

// How a button on the object shows its state, for whatever draws it: held
// down, its image is darker (shade multiplies its colour); switched off or
// not interactable, it and what is on it are faded (alpha multiplies theirs).
struct Look {
  float shade = 1;
  float alpha = 1;
};
inline constexpr float kHeldShade = 0.78f;
inline constexpr float kOffAlpha = 0.45f;
Look LookOf(const SceneObject& object);

// World rectangle of an object with a RectSize (size 0 when it has none).
Rect WorldRect(const SceneObject& object);
// Effective alpha (product of the AlphaGroups above and on the object).
float EffectiveAlpha(const SceneObject& object);
// The topmost object at a world point that takes part in hit tests
// (a shown Image with raycastTarget, or a Label with raycastTarget), respecting
// ClipRects and AlphaGroups; nullptr when the point is over no UI element.
SceneObject* HitTest(Vec2 worldPoint);
bool IsPointerOverUI(Vec2 worldPoint);
// The Button that a click at a world point would reach (the hit object's own or its nearest ancestor's).
// Switched-off Buttons are passed over; a non-interactable one still takes the click (and ignores it).
Button* ButtonAt(Vec2 worldPoint);

// Intersection of the rectangles of the ClipRects on the object and above it;
// false when none applies.
bool ClipOf(const SceneObject& object, Rect& clip);
// World point of the top-left corner of a label's text block (see
// text_layout.h): the block sits in the label's rectangle by its alignment,
// centred vertically. Layout units times the world scale give world units.
Vec2 TextBlockTopLeft(Label& label);

// ---- clicking by name (the scenario runner's `click PATH`) ----

// The first object in hierarchy order among shown (active-in-hierarchy)
// objects whose name is the pattern's last part and whose ancestors include
// the other parts in order, not necessarily adjacent ("LevelPanel/Btn").
// With includeHidden, inactive objects are searched too.
SceneObject* FindByPath(std::string_view pattern, bool includeHidden = false);
// Where a user would press the object: the centre of its world rectangle.
Vec2 ClickPoint(const SceneObject& object);

enum class ClickRefusal {
  None,          // a click at ClickPoint would reach the object's Button
  NotFound,      // no object matches the pattern
  Hidden,        // only inactive objects match
  NotClickable,  // no Button, or it cannot be clicked (switched off, not interactable, raycasts blocked)
  Covered,       // something else takes a press at its click point (or nothing does)
};
// "not found", "hidden", "not clickable", "covered" ("" for None).
std::string_view ClickRefusalText(ClickRefusal refusal);
ClickRefusal WhyClickIgnored(const SceneObject& object);
ClickRefusal WhyClickIgnored(std::string_view pattern);

// The button the back key would click now: the last in draw order of the
// backKey buttons that a press at their centre would reach; nullptr when
// none is, and the key goes on to the frame ticks.
Button* BackKeyButton();

}  // namespace ui
}  // namespace eng
