/*
 * Manages the lifetime of coroutine frames, which their owner destroys, and sets the game time at
 * which a wait ends.
 */
#include "engine/scene/routine.h"

#include "engine/scene/frame_loop.h"

namespace eng {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void Wait::await_suspend(Routine::Handle h) const noexcept {
  double now = Engine::HasCurrent() ? Engine::Current().Now() : 0.0;
  h.promise().wakeAt = now + seconds;
}

bool RoutineHandle::Running() const {
  auto s = state_.lock();
  return s && !s->done && !s->stopped;
}

void RoutineState::Stop() {
  stopped = true;
  // A coroutine that is running cannot have its frame destroyed here, so it only gets the stopped
  // mark.
  if (!running && handle) {
    handle.destroy();
    handle = {};
    done = true;
  }
}

void RoutineHandle::Stop() {
  auto s = state_.lock();
  if (!s || s->done) return;
  s->Stop();
}

}  // namespace eng
