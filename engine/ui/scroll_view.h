#pragma once
// A vertical scroll view: its rectangle is the window onto a taller content
// (usually a VerticalStack below it, clipped by a ClipRect on the same object).
// The content moves up by the offset: 0 shows its top, MaxOffset() its end.
// A press inside the view that nothing else covers drags the content with the
// pointer; the mouse wheel over the view scrolls it by wheelStep a notch.
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/type_registry.h"

namespace eng {

class VerticalStack;

class ScrollView : public Component {
 public:
  Ref<Transform> content;  // moved vertically from where it stood when the view was created
  float wheelStep = 80;    // units one wheel notch scrolls

  float Offset() const { return offset_; }
  // How far the content can move up: its height beyond the view's (0 when it fits).
  float MaxOffset() const;
  // Moves the content to the offset, kept within 0..MaxOffset().
  void ScrollTo(float offset);
  // Lays the content's stack out now and shows its end.
  void ScrollToEnd();
  bool Dragging() const { return dragging_; }

  void OnCreate() override;
  void OnFrame(float dt) override;
  void OnLateFrame(float dt) override;
  // Moved by input alone, and kept in range when its content changes.
  Due NextDue(double /*now*/) const override { return Due::Never(); }
  static void Describe(TypeBuilder<ScrollView>& t);

 private:
  // A press at this world point belongs to the view: inside it, and the
  // topmost element there is the view, part of it or behind it.
  bool Takes(Vec2 worldPoint) const;
  VerticalStack* Stack() const;
  void Apply();

  Vec3 rest_{};       // the content's local position at offset 0
  float offset_ = 0;  // units the content is raised by
  bool dragging_ = false;
  float pressY_ = 0;  // world y of the press that started the drag
  float pressOffset_ = 0;
};

}  // namespace eng
