/*
 * Moves a content transform vertically by pointer drag or mouse wheel. OnFrame turns the input
 * into a wanted offset, ScrollTo clamps it to the range measured from the content's stack, and
 * Apply adds it to the position recorded in OnCreate. OnLateFrame pulls the offset back when that
 * range has shrunk.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>

#include "engine/scene/frame_loop.h"
#include "engine/ui/widgets.h"

namespace eng {

void ScrollView::Describe(TypeBuilder<ScrollView>& t) {
  t.Field("content", &ScrollView::content).Field("wheelStep", &ScrollView::wheelStep);
}

void ScrollView::OnCreate() {
  if (Transform* c = content.get()) rest_ = c->LocalPosition();
}

VerticalStack* ScrollView::Stack() const {
  Transform* c = content.get();
  return c ? c->Object().GetComponent<VerticalStack>() : nullptr;
}

float ScrollView::MaxOffset() const {
  const VerticalStack* stack = Stack();
  const RectSize* own = GetComponent<RectSize>();
  // With no stack or no RectSize the range is 0, so ScrollTo keeps the content at its rest
  // position.
  if (!stack || !own) return 0;
  return std::max(0.0f, stack->ContentHeight() - own->size.y);
}

void ScrollView::Apply() {
  if (Transform* c = content.get()) c->SetLocalPosition({rest_.x, rest_.y + offset_, rest_.z});
}

void ScrollView::ScrollTo(float offset) {
  offset_ = std::clamp(offset, 0.0f, MaxOffset());
  Apply();
}

void ScrollView::ScrollToEnd() {
  // LayoutNow gives fitted label rows their new sizes, which MaxOffset below then sums.
  if (VerticalStack* stack = Stack()) stack->LayoutNow();
  // A drag still running would set the offset back from its own press on the next frame.
  dragging_ = false;
  ScrollTo(MaxOffset());
}

bool ScrollView::Takes(Vec2 p) const {
  if (!ui::WorldRect(Object()).Contains(p)) return false;
  SceneObject* hit = ui::HitTest(p);
  if (!hit) return true;
  // The view's own subtree, or an ancestor drawn behind it (a panel's background).
  for (const SceneObject* o = hit; o; o = o->Parent())
    if (o == &Object()) return true;
  for (const SceneObject* o = Object().Parent(); o; o = o->Parent())
    if (o == hit) return true;
  return false;
}

void ScrollView::OnFrame(float) {
  const Input& input = Engine::Current().GetInput();
  const Touch* touch = nullptr;
  for (const auto& t : input.Touches())
    if (t.fingerId == 0) touch = &t;
  bool touchOver = touch && (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Canceled);
  bool pressed = input.MouseButtonDown(0) || (touch && touch->phase == TouchPhase::Began);
  bool held = input.MouseButton(0) || (touch && !touchOver);
  Vec2 at = touch ? touch->position : input.PointerPosition();
  if (pressed && !dragging_ && Takes(at)) {
    dragging_ = true;
    // Offsets are taken from the press, not frame to frame: pressed at y 300 with offset 40, a
    // pointer at 350 gives 40 + 50 = 90.
    pressY_ = at.y;
    pressOffset_ = offset_;
  }
  if (dragging_) {
    // The content follows the pointer: moving it up shows what comes later.
    ScrollTo(pressOffset_ + (at.y - pressY_));
    if (!held) dragging_ = false;
  }
  if (input.WheelDelta() != 0 && !dragging_ && Takes(input.PointerPosition()))
    ScrollTo(offset_ - input.WheelDelta() * wheelStep);
}

void ScrollView::OnLateFrame(float) {
  // Content that shrank (rows removed) must not stay scrolled past its end.
  if (offset_ > MaxOffset()) ScrollTo(offset_);
}

}  // namespace eng
