/*
 * Turns the raw events queued since the last frame into the state read during this one. BeginFrame
 * clears what lasts a single frame and ages the touches, then applies the queue in order; the held
 * button, the pointer position and live touches carry over. Settled looks at both the queue and
 * this state, because a one-frame flag still needs a further frame to clear it.
 */
#include "engine/scene/input.h"

#include <algorithm>

namespace eng {

void Input::BeginFrame() {
  keysDown_.clear();
  mouseDown_ = mouseUp_ = false;
  wheel_ = 0;
  // Touches that ended last frame are gone; the others are now stationary.
  std::erase_if(touches_,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : touches_) t.phase = TouchPhase::Stationary;
  std::vector<InputEvent> later;
  for (const auto& e : queued_) {
    switch (e.kind) {
      case InputEvent::Kind::KeyDown:
        keysDown_.push_back(e.key);
        break;
      case InputEvent::Kind::PointerDown:
        mouseDown_ = true;
        mouseHeld_ = true;
        pointer_ = e.position;
        break;
      case InputEvent::Kind::PointerUp:
        mouseUp_ = true;
        mouseHeld_ = false;
        pointer_ = e.position;
        break;
      case InputEvent::Kind::PointerMove:
        pointer_ = e.position;
        break;
      case InputEvent::Kind::Wheel:
        wheel_ += e.wheel;
        break;
      case InputEvent::Kind::TouchBegan:
        // A finger id that is reused replaces its old touch, so an id never appears twice.
        std::erase_if(touches_, [&](const Touch& t) { return t.fingerId == e.fingerId; });
        touches_.push_back({e.fingerId, TouchPhase::Began, e.position});
        break;
      case InputEvent::Kind::TouchMoved:
        for (auto& t : touches_) {
          if (t.fingerId == e.fingerId) {
            t.position = e.position;
            // A touch that moves in the frame it began stays Began, so its start is not hidden.
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
          }
        }
        break;
      case InputEvent::Kind::TouchEnded:
        for (auto& t : touches_) {
          if (t.fingerId == e.fingerId && t.phase == TouchPhase::Began) {
            // A tap quicker than a frame: this frame still sees it begin.
            t.position = e.position;
            // Held back for the next BeginFrame: the touch reads Began in frame k, Ended in k+1
            // and is gone in k+2.
            later.push_back(e);
          } else if (t.fingerId == e.fingerId) {
            t.position = e.position;
            t.phase = TouchPhase::Ended;
          }
        }
        break;
    }
  }
  // Held-back ends come before events queued from here on.
  queued_ = std::move(later);
}

bool Input::Settled() const {
  return queued_.empty() && keysDown_.empty() && !mouseDown_ && !mouseUp_ && wheel_ == 0 &&
         std::all_of(touches_.begin(), touches_.end(),
                     [](const Touch& t) { return t.phase == TouchPhase::Stationary; });
}

void Input::Take(Key key) { std::erase(keysDown_, key); }

bool Input::KeyDown(Key key) const { return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end(); }

}  // namespace eng
