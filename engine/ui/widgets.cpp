/*
 * Runs the widgets through two engine hooks that Install adds: one turns mouse, touch and back-key
 * input into presses and clicks, the other lays out labels and then places the rows of stacks. Hit
 * testing walks the scene in reverse draw order to the topmost raycast target, from which ButtonAt
 * climbs to a button; input dispatch, BackKeyButton and WhyClickIgnored rest on that same answer.
 * Labels cache their layout and redo it when a field it depends on has changed. World rectangles,
 * held as centre and size, underlie hits, clips and text placement.
 */
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "engine/base/log.h"
#include "engine/scene/frame_loop.h"
#include "engine/scene/world.h"
#include "engine/ui/scroll_view.h"

namespace eng {
namespace {

template <class T>
bool AnyEnabled(const SceneObject& o, bool (*pred)(const T&)) {
  for (const auto& c : o.Components()) {
    // Destroyed and disabled components count as absent, so switching off an AlphaGroup or
    // ClipRect ends its effect on hit tests.
    if (c->Destroyed() || !c->Enabled()) continue;
    if (auto* t = dynamic_cast<const T*>(c.get()); t && pred(*t)) return true;
  }
  return false;
}

// An AlphaGroup that lets raycasts through on the object or above it takes
// the whole subtree out of hit tests.
bool RaycastsBlockedAbove(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->Parent()) {
    if (AnyEnabled<AlphaGroup>(*o, [](const AlphaGroup& g) { return !g.blocksRaycasts; })) return true;
  }
  return false;
}

bool LetsRaycastsThrough(const SceneObject& o) {
  return AnyEnabled<AlphaGroup>(o, [](const AlphaGroup& g) { return !g.blocksRaycasts; });
}

bool HasClipRect(const SceneObject& o) {
  return AnyEnabled<ClipRect>(o, [](const ClipRect&) { return true; });
}

bool IsRaycastTarget(const SceneObject& o) {
  return AnyEnabled<Image>(o, [](const Image& i) { return i.raycastTarget; }) ||
         AnyEnabled<Label>(o, [](const Label& l) { return l.raycastTarget; });
}

bool HitsRect(const SceneObject& o, Vec2 p) {
  if (!o.GetComponent<RectSize>()) return false;
  ui::Rect r = ui::WorldRect(o);
  // An object without a RectSize, or with one scaled to nothing, can't be hit itself, though its
  // children still can.
  return r.w > 0 && r.h > 0 && r.Contains(p);
}

// Reverse draw order: later siblings' subtrees first, children before their parent.
SceneObject* HitIn(SceneObject& o, Vec2 p) {
  // The walk comes down from the root, so an object's own flags are enough here: returning null
  // cuts off its whole subtree.
  if (o.Destroyed() || !o.ActiveSelf() || LetsRaycastsThrough(o)) return nullptr;
  // A point outside the clip misses the children too, even where their own rectangles reach beyond
  // it.
  if (HasClipRect(o) && !ui::WorldRect(o).Contains(p)) return nullptr;
  const auto& children = o.Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (SceneObject* hit = HitIn(**it, p)) return hit;
  }
  return IsRaycastTarget(o) && HitsRect(o, p) ? &o : nullptr;
}

// Works on edges, since rectangles are held by centre: x spans -5..5 and 1..7 overlap in 1..5,
// giving centre 3 and width 4. Rectangles that don't meet give a width or height of 0, never a
// negative one.
ui::Rect Intersect(const ui::Rect& a, const ui::Rect& b) {
  float left = std::max(a.x - a.w / 2, b.x - b.w / 2), right = std::min(a.x + a.w / 2, b.x + b.w / 2);
  float bottom = std::max(a.y - a.h / 2, b.y - b.h / 2), top = std::min(a.y + a.h / 2, b.y + b.h / 2);
  float w = std::max(0.0f, right - left), h = std::max(0.0f, top - bottom);
  return {(left + right) / 2, (bottom + top) / 2, w, h};
}

// Empty pieces are dropped, so "/a//b/" gives a and b, and "" gives nothing. The parts are views
// into the pattern, which must outlive them.
std::vector<std::string_view> SplitPath(std::string_view pattern) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos <= pattern.size()) {
    std::size_t slash = pattern.find('/', pos);
    if (slash == std::string_view::npos) slash = pattern.size();
    if (slash > pos) parts.push_back(pattern.substr(pos, slash - pos));
    pos = slash + 1;
  }
  return parts;
}

// The ancestors' names contain parts[0 .. n-2] as a subsequence.
bool AncestorsMatch(const SceneObject& object, const std::vector<std::string_view>& parts) {
  // Needs at least one part, or the subtraction wraps around; FindByPath returns early on an empty
  // list. Names are matched from the nearest ancestor outwards and others may stand between:
  // "Shop/Buy" finds Buy under Shop/Panel.
  std::size_t need = parts.size() - 1;
  for (const SceneObject* a = object.Parent(); a && need > 0; a = a->Parent()) {
    if (a->Name() == parts[need - 1]) --need;
  }
  return need == 0;
}

// Depth first, an object before its children, and the first match wins. Without includeHidden an
// inactive object hides everything below it from the search.
SceneObject* FindIn(SceneObject& o, const std::vector<std::string_view>& parts, bool includeHidden) {
  if (o.Destroyed() || (!includeHidden && !o.ActiveSelf())) return nullptr;
  if (o.Name() == parts.back() && AncestorsMatch(o, parts)) return &o;
  for (const auto& child : o.Children()) {
    if (SceneObject* found = FindIn(*child, parts, includeHidden)) return found;
  }
  return nullptr;
}

// ---- input dispatch ----

struct PointerState {
  bool down = false;
  Ref<Button> pressed;  // the button under the press; empty when none
};

// Kept between frames, because a press and its release usually arrive in different ones.
struct DispatchState {
  PointerState primary;  // mouse button 0 and touch 0
  std::map<int, PointerState> fingers;
};

void Press(PointerState& s, Vec2 p) {
  s.down = true;
  Button* b = ui::ButtonAt(p);
  // The button is remembered even when it can't be clicked now; Release asks CanClick again, and
  // only the held look depends on the answer here.
  s.pressed = b ? b->ref<Button>() : Ref<Button>();
  if (b && b->CanClick()) b->SetHeld(true);
}

void Release(PointerState& s, Vec2 p, bool canceled) {
  Button* pressed = s.pressed.get();
  // The press is cleared before any listener runs, which is why the button is read out first.
  s = {};
  if (pressed) pressed->SetHeld(false);  // before the listeners, who may change its look
  if (canceled || !pressed) return;
  // The click needs the release over the button that took the press: pressing one button and
  // letting go over another clicks neither.
  if (ui::ButtonAt(p) == pressed && pressed->CanClick()) pressed->Click();
}

// One pointer's frame: it went down and/or up; heldAfter tells the order when both happened.
void Step(PointerState& s, bool down, bool up, bool heldAfter, bool canceled, Vec2 p) {
  // Still held at the end of the frame means the old press ended before the new one began.
  // Otherwise the press came first, and a quick tap presses and releases below within this one
  // frame.
  if (down && up && heldAfter) {
    Release(s, p, canceled);
    Press(s, p);
    return;
  }
  if (down) Press(s, p);
  if (up) Release(s, p, canceled);
}

bool Over(const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }

void Dispatch(Input& input, DispatchState& state) {
  // A window shown over the game closes first; the game's own handling of
  // the key (the host's exit screen) sees it only when none is open.
  if (input.KeyDown(Key::Back)) {
    if (Button* close = ui::BackKeyButton()) {
      input.Take(Key::Back);
      close->Click();
    }
  }
  const Touch* t0 = nullptr;
  for (const auto& t : input.Touches()) {
    if (t.fingerId == 0) t0 = &t;
  }
  {
    PointerState& s = state.primary;
    bool touchOver = t0 && Over(*t0);
    // A touch that began and ended inside one frame shows only as ended.
    bool down = input.MouseButtonDown(0) || (t0 && t0->phase == TouchPhase::Began) || (touchOver && !s.down);
    bool up = input.MouseButtonUp(0) || touchOver;
    bool heldAfter = input.MouseButton(0) || (t0 && !touchOver);
    // A cancelled touch drops the press without a click, unless the mouse button also came up in
    // this frame, which counts as a real release.
    bool canceled = t0 && t0->phase == TouchPhase::Canceled && !input.MouseButtonUp(0);
    // While touch 0 is reported its position is used, not the mouse pointer's.
    Vec2 p = t0 ? t0->position : input.PointerPosition();
    Step(s, down, up, heldAfter, canceled, p);
  }
  std::set<int> seen;
  for (const auto& t : input.Touches()) {
    if (t.fingerId == 0) continue;
    seen.insert(t.fingerId);
    PointerState& s = state.fingers[t.fingerId];
    bool over = Over(t);
    Step(s, t.phase == TouchPhase::Began || (over && !s.down), over, !over, t.phase == TouchPhase::Canceled,
         t.position);
  }
  // Release leaves down false, so a lifted finger's entry goes in the same frame and a later touch
  // with that id starts afresh.
  std::erase_if(state.fingers, [&](const auto& kv) { return !seen.count(kv.first) || !kv.second.down; });
}

// Labels changed this frame get laid out (and fitted) before the render, then
// the stacks place their rows by the new sizes.
void RefreshLayouts(World& world, std::string& lastError) {
  // Collected first and laid out afterwards, because laying out a fitted label may add a RectSize
  // to its object, which must not happen while its components are being walked.
  std::vector<std::shared_ptr<Component>> labels, stacks;
  world.ForEachObject(
      [&](SceneObject& o) {
        for (const auto& c : o.Components()) {
          if (c->Destroyed() || !c->Enabled()) continue;
          if (dynamic_cast<Label*>(c.get()))
            labels.push_back(c);
          else if (dynamic_cast<VerticalStack*>(c.get()))
            stacks.push_back(c);
        }
      },
      false);
  // An exception is caught per label, so the other labels and the stacks below still get their
  // layout.
  for (auto& c : labels) {
    try {
      static_cast<Label&>(*c).Layout();
    } catch (const std::exception& e) {
      // A missing font would repeat every frame for every label: say it once.
      if (lastError != e.what()) {
        lastError = e.what();
        Log::Error(lastError + " (in the layout of " + c->Object().Path() + ")");
      }
    }
  }
  for (auto& c : stacks) {
    World::Guard("VerticalStack layout on " + c->Object().Path(), [&] { static_cast<VerticalStack&>(*c).LayoutNow(); });
  }
}

}  // namespace

// ---- field declarations ----

void RectSize::Describe(TypeBuilder<RectSize>& t) { t.Field("size", &RectSize::size).Field("pivot", &RectSize::pivot); }

void Image::Describe(TypeBuilder<Image>& t) {
  t.Field("sprite", &Image::sprite)
      .Field("color", &Image::color)
      .Field("raycastTarget", &Image::raycastTarget)
      .Field("border", &Image::border);
}

void Label::Describe(TypeBuilder<Label>& t) {
  t.Field("text", &Label::text)
      .Field("fontSize", &Label::fontSize)
      .Field("color", &Label::color)
      .Field("wrapWidth", &Label::wrapWidth)
      .Field("keepTail", &Label::keepTail)
      .Field("align", &Label::align)
      .Field("shadowColor", &Label::shadowColor)
      .Field("shadowOffset", &Label::shadowOffset)
      .Field("fitToText", &Label::fitToText)
      .Field("raycastTarget", &Label::raycastTarget);
}

void Button::Describe(TypeBuilder<Button>& t) {
  t.Field("interactable", &Button::interactable)
      .Field("backKey", &Button::backKey)
      .Field("fadeWhenOff", &Button::fadeWhenOff);
}

void AlphaGroup::Describe(TypeBuilder<AlphaGroup>& t) {
  t.Field("alpha", &AlphaGroup::alpha).Field("blocksRaycasts", &AlphaGroup::blocksRaycasts);
}

void ParticleEffect::Describe(TypeBuilder<ParticleEffect>& t) {
  t.Field("duration", &ParticleEffect::duration).Field("color", &ParticleEffect::color);
}

void VerticalStack::Describe(TypeBuilder<VerticalStack>& t) {
  t.Field("spacing", &VerticalStack::spacing)
      .Field("paddingTop", &VerticalStack::paddingTop)
      .Field("paddingBottom", &VerticalStack::paddingBottom);
}

void ClipRect::Describe(TypeBuilder<ClipRect>& /*t*/) {}

// ---- Label ----

void Label::SetText(std::string value) {
  text = std::move(value);
  // Forces a new layout even when the text is the same as before.
  dirty_ = true;
}

bool Label::Stale() const {
  // Fields written directly, without SetText, are noticed by comparing them with the values of the
  // last layout. Colour and shadow are left out because they don't affect the layout.
  return dirty_ || text != laidOutText_ || fontSize != laidOutSize_ || wrapWidth != laidOutWrap_ ||
         keepTail != laidOutKeepTail_ || align != laidOutAlign_;
}

void Label::Refresh(bool fit) {
  bool laidOut = false;
  if (Stale()) {
    // When this throws, for example because the font can't be opened, the remembered values stay
    // as they were, so the label remains stale and the next call tries again.
    layout_ = LayoutText(text, TextStyle{fontSize, wrapWidth, align, keepTail});
    laidOutText_ = text;
    laidOutSize_ = fontSize;
    laidOutWrap_ = wrapWidth;
    laidOutKeepTail_ = keepTail;
    laidOutAlign_ = align;
    dirty_ = false;
    laidOut = true;
  }
  // With nothing laid out anew and no forced fit, the RectSize is left alone, so a size set
  // elsewhere stays until the layout changes or RebuildLayout is called.
  if (fitToText && (laidOut || fit)) {
    RectSize* rect = GetComponent<RectSize>();
    if (!rect) rect = &Object().AddComponent<RectSize>();
    rect->size = layout_.Size();
  }
}

void Label::RebuildLayout() { Refresh(true); }

Vec2 Label::MeasuredSize() {
  Refresh(false);
  return layout_.Size();
}

// The reference is to the label's own layout, which a later refresh overwrites.
const TextLayout& Label::Layout() {
  Refresh(false);
  return layout_;
}

// ---- Button ----

bool Button::CanClick() const { return IsActiveAndEnabled() && interactable && !RaycastsBlockedAbove(Object()); }

void Button::Click() {
  // Checked here as well, since a click can come from code or the back key with no pointer
  // involved.
  if (!CanClick()) return;
  auto listeners = listeners_;  // a listener may add or remove listeners
  for (auto& listener : listeners) World::Guard("click listener on " + Object().Path(), listener);
}

namespace ui {

Look LookOf(const SceneObject& object) {
  Look look;
  for (const auto& c : object.Components()) {
    // Disabled buttons are not skipped here, unlike in the hit tests, because being disabled is
    // one of the reasons to fade.
    if (c->Destroyed()) continue;
    auto* button = dynamic_cast<const Button*>(c.get());
    if (!button) continue;
    if (button->Held()) look.shade = kHeldShade;
    if (button->fadeWhenOff && (!button->Enabled() || !button->interactable)) look.alpha = kOffAlpha;
  }
  return look;
}

}  // namespace ui

// ---- ParticleEffect ----

namespace {
// One observer for the whole process, created on first use. Setting another replaces it, and an
// empty function turns it off.
std::function<void(ParticleEffect&)>& PlayObserver() {
  static std::function<void(ParticleEffect&)> observer;
  return observer;
}
}  // namespace

void ParticleEffect::SetPlayObserver(std::function<void(ParticleEffect&)> observer) {
  PlayObserver() = std::move(observer);
}

void ParticleEffect::Play() {
  playing_ = true;
  // With no current engine there is no clock, so the start counts as 0. Playing again while
  // already playing restarts the time.
  startedAt_ = Engine::HasCurrent() ? Engine::Current().Now() : 0;
  if (PlayObserver()) PlayObserver()(*this);
}

void ParticleEffect::Stop() { playing_ = false; }

void ParticleEffect::OnFrame(float /*dt*/) {
  // A duration of 0 or less plays until Stop. The small tolerance covers clock times that fall
  // just short through rounding: 0.2999999 elapsed ends a duration of 0.3.
  if (playing_ && duration > 0 && Engine::Current().Now() - startedAt_ >= duration - 1e-6) playing_ = false;
}

// ---- VerticalStack ----

void VerticalStack::LayoutNow() {
  const RectSize* own = GetComponent<RectSize>();
  // The stack's top edge in its own local space, y up: height 400 with pivot y 0.5 gives 200, less
  // a padding of 20 is 180.
  float top = (own ? own->size.y * (1 - own->pivot.y) : 0) - paddingTop;
  // Goes over a copy, which keeps the children alive and the loop valid whatever the calls inside
  // do to the list.
  for (const auto& child : std::vector<std::shared_ptr<SceneObject>>(Object().Children())) {
    if (child->Destroyed() || !child->ActiveSelf()) continue;
    // A fitted label row must have its new size before it is placed.
    if (Label* label = child->GetComponent<Label>(); label && label->fitToText && label->Enabled()) label->Layout();
    const RectSize* rect = child->GetComponent<RectSize>();
    Transform& t = child->GetTransform();
    float h = rect ? rect->size.y * std::fabs(t.LocalScale().y) : 0;
    Vec3 p = t.LocalPosition();
    // Turns the row's top edge into its pivot position: top 180, height 60 and pivot 0.5 give 150,
    // and with spacing 10 the next row starts at 110. A child without a RectSize has height 0 and
    // sits at the top edge itself, yet still takes up one spacing.
    p.y = top - h * (rect ? 1 - rect->pivot.y : 0.5f);
    t.SetLocalPosition(p);
    top -= h + spacing;
  }
}

// Follows the same rules as LayoutNow for which children count and how they scale, so the two must
// change together. It reads sizes as they stand and lays out no labels.
float VerticalStack::ContentHeight() const {
  float height = paddingTop + paddingBottom;
  int shown = 0;
  for (const auto& child : Object().Children()) {
    if (child->Destroyed() || !child->ActiveSelf()) continue;
    const RectSize* rect = child->GetComponent<RectSize>();
    height += rect ? rect->size.y * std::fabs(child->GetTransform().LocalScale().y) : 0;
    // Spacing goes between rows only: three rows of 60 with spacing 10 and paddings of 20 give 40
    // + 180 + 20 = 240.
    if (shown++ > 0) height += spacing;
  }
  return height;
}

namespace ui {

void RegisterWidgets() {
  Registry::Register<RectSize>("RectSize");
  Registry::Register<Image>("Image");
  Registry::Register<Label>("Label");
  Registry::Register<Button>("Button");
  Registry::Register<AlphaGroup>("AlphaGroup");
  Registry::Register<ParticleEffect>("ParticleEffect");
  Registry::Register<VerticalStack>("VerticalStack");
  Registry::Register<ClipRect>("ClipRect");
  Registry::Register<ScrollView>("ScrollView");
}

void Install(Engine& engine) {
  // The pointer state and the last error live in the hooks' captures, so they last from frame to
  // frame and belong to this engine alone.
  auto state = std::make_shared<DispatchState>();
  engine.AddStageHook(Stage::Input, [state, &engine](float) { Dispatch(engine.GetInput(), *state); });
  auto lastError = std::make_shared<std::string>();
  engine.AddStageHook(Stage::LateFrame, [lastError, &engine](float) { RefreshLayouts(engine.GetWorld(), *lastError); });
}

Rect WorldRect(const SceneObject& object) {
  Vec3 p = object.GetTransform().Position();
  const RectSize* rect = object.GetComponent<RectSize>();
  // Without a RectSize the result is an empty rectangle at the object's position.
  if (!rect) return {p.x, p.y, 0, 0};
  Vec3 s = object.GetTransform().LossyScale();
  float w = rect->size.x * std::fabs(s.x), h = rect->size.y * std::fabs(s.y);
  // Moves from the pivot to the centre: pivot (0, 1) at (100, 200) with size 40 by 20 gives centre
  // (120, 190). Rotation is not taken into account.
  return {p.x + (0.5f - rect->pivot.x) * w, p.y + (0.5f - rect->pivot.y) * h, w, h};
}

float EffectiveAlpha(const SceneObject& object) {
  float alpha = 1;
  for (const SceneObject* o = &object; o; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      if (c->Destroyed() || !c->Enabled()) continue;
      // Nested groups multiply: 0.5 inside 0.8 gives 0.4.
      if (auto* g = dynamic_cast<const AlphaGroup*>(c.get())) alpha *= g->alpha;
    }
  }
  return alpha;
}

bool ClipOf(const SceneObject& object, Rect& clip) {
  bool any = false;
  for (const SceneObject* o = &object; o; o = o->Parent()) {
    if (!HasClipRect(*o)) continue;
    // The object's own ClipRect counts too. When none is found, clip keeps the caller's value, so
    // read it only after a true result; clips that don't overlap still return true, with an empty
    // rectangle.
    clip = any ? Intersect(clip, WorldRect(*o)) : WorldRect(*o);
    any = true;
  }
  return any;
}

SceneObject* HitTest(Vec2 worldPoint) {
  auto roots = Engine::Current().GetWorld().Roots();
  // Later roots are tried first, in keeping with the reverse draw order inside HitIn.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
    if (SceneObject* hit = HitIn(**it, worldPoint)) return hit;
  }
  return nullptr;
}

bool IsPointerOverUI(Vec2 worldPoint) { return HitTest(worldPoint) != nullptr; }

Button* ButtonAt(Vec2 worldPoint) {
  // Climbing from the hit lets a label or image on a button stand for it, while an unrelated
  // raycast target on top shields the button.
  for (SceneObject* o = HitTest(worldPoint); o; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      if (c->Destroyed() || !c->Enabled()) continue;
      // Returned whether or not it can be clicked, so a button that is not interactable still
      // catches the press instead of passing it to one further up.
      if (auto* b = dynamic_cast<Button*>(c.get())) return b;
    }
  }
  return nullptr;
}

Vec2 TextBlockTopLeft(Label& label) {
  // Must come before WorldRect: for a fitted label the layout may change the RectSize that
  // WorldRect reads.
  const TextLayout& layout = label.Layout();
  Rect r = WorldRect(label.Object());
  Vec3 s = label.Object().GetTransform().LossyScale();
  float w = layout.width * std::fabs(s.x), h = layout.height * std::fabs(s.y);
  float x = r.x - w / 2;
  if (label.align == TextAlign::Left)
    x = r.x - r.w / 2;
  else if (label.align == TextAlign::Right)
    x = r.x + r.w / 2 - w;
  // The block is centred vertically in the rectangle whatever the alignment, and world y grows
  // upwards, so the top lies half a height above the centre.
  return {x, r.y + h / 2};
}

SceneObject* FindByPath(std::string_view pattern, bool includeHidden) {
  auto parts = SplitPath(pattern);
  if (parts.empty()) return nullptr;
  for (SceneObject* root : Engine::Current().GetWorld().Roots()) {
    if (SceneObject* found = FindIn(*root, parts, includeHidden)) return found;
  }
  return nullptr;
}

Button* BackKeyButton() {
  Button* top = nullptr;
  Engine::Current().GetWorld().ForEachObject(
      [&](SceneObject& o) {
        auto* b = o.GetComponent<Button>();
        // A later match replaces an earlier one. A button covered at its centre is refused, so one
        // behind an open window isn't chosen.
        if (b && b->backKey && WhyClickIgnored(o) == ClickRefusal::None) top = b;
      },
      false);
  return top;
}

Vec2 ClickPoint(const SceneObject& object) {
  Rect r = WorldRect(object);
  return {r.x, r.y};
}

std::string_view ClickRefusalText(ClickRefusal refusal) {
  switch (refusal) {
    case ClickRefusal::None:
      return "";
    case ClickRefusal::NotFound:
      return "not found";
    case ClickRefusal::Hidden:
      return "hidden";
    case ClickRefusal::NotClickable:
      return "not clickable";
    case ClickRefusal::Covered:
      return "covered";
  }
  // Reached only by a value outside the enumerators; leaving out a default case lets compilers
  // warn when a new one isn't handled.
  return "";
}

ClickRefusal WhyClickIgnored(const SceneObject& object) {
  if (!object.ActiveInHierarchy()) return ClickRefusal::Hidden;
  Button* button = object.GetComponent<Button>();
  if (!button || !button->CanClick()) return ClickRefusal::NotClickable;
  // Tests the centre of the rectangle only. Any other button found there, even a child of this
  // one, counts as covering it.
  if (ButtonAt(ClickPoint(object)) != button) return ClickRefusal::Covered;
  return ClickRefusal::None;
}

ClickRefusal WhyClickIgnored(std::string_view pattern) {
  if (SceneObject* shown = FindByPath(pattern)) return WhyClickIgnored(*shown);
  // The first search passes over inactive objects, so a match found only by this second one exists
  // but is hidden.
  return FindByPath(pattern, true) ? ClickRefusal::Hidden : ClickRefusal::NotFound;
}

}  // namespace ui
}  // namespace eng
