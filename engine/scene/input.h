#pragma once
// Input of one frame. The frontend (window or scenario runner) queues raw
// events; the frame loop applies them at the start of the input stage, so
// every event belongs to exactly one frame.
#include <string>
#include <vector>

#include "engine/base/math.h"

namespace eng {

enum class Key { Back, Other };  // Back is the Escape key (a phone's back button)
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;  // world units: origin at the centre of the 720 x 1280 reference screen, y up
};

struct InputEvent {
  enum class Kind { KeyDown, PointerDown, PointerUp, PointerMove, TouchBegan, TouchMoved, TouchEnded, Wheel };
  Kind kind;
  Key key = Key::Other;
  Vec2 position;  // world units; a Wheel event leaves the pointer where it is
  int fingerId = 0;
  float wheel = 0;  // Wheel: notches turned, positive away from the user (to see what is above)
};

class Input {
 public:
  // Reference pixels from the top left -> world units.
  static Vec2 ScreenToWorld(Vec2 screen) { return {screen.x - 360.0f, 640.0f - screen.y}; }
  static Vec2 WorldToScreen(Vec2 world) { return {world.x + 360.0f, 640.0f - world.y}; }

  void Queue(const InputEvent& e) { queued_.push_back(e); }
  // Nothing queued, and the next frame would read as this one does (no key
  // or button went down or up, no wheel, no touch began, moved or ended).
  bool Settled() const;
  // Called by the frame loop at the start of the input stage.
  void BeginFrame();

  bool KeyDown(Key key) const;
  // The key was answered (the back key closed a window): KeyDown reads false
  // for it during the rest of the frame, so nothing else acts on it too.
  void Take(Key key);
  bool MouseButtonDown(int button) const { return button == 0 && mouseDown_; }
  bool MouseButtonUp(int button) const { return button == 0 && mouseUp_; }
  bool MouseButton(int button) const { return button == 0 && mouseHeld_; }
  Vec2 PointerPosition() const { return pointer_; }
  // Wheel notches turned this frame (positive: away from the user).
  float WheelDelta() const { return wheel_; }
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
  const std::vector<Touch>& Touches() const { return touches_; }

 private:
  std::vector<InputEvent> queued_;
  std::vector<Key> keysDown_;
  bool mouseDown_ = false, mouseUp_ = false, mouseHeld_ = false;
  Vec2 pointer_;
  float wheel_ = 0;
  std::vector<Touch> touches_;
};

}  // namespace eng
