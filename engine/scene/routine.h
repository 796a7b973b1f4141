#pragma once
// Waiting routines: C++20 coroutines run by the World on the main loop.
//
//   eng::Routine WaitNpc(int data) {
//     co_await eng::Wait(0.3f);   // game time
//     ...
//   }
//   component.StartRoutine(WaitNpc(r));   // runs to its first wait at once
//
// A routine belongs to the component that started it and stops for good when
// that component's object becomes inactive or is destroyed. Its first step runs
// inside StartRoutine; later steps in the routine stage of the frame in which
// their wait has run out.
#include <exception>
#include <memory>

#include "engine/base/std_compat.h"

namespace eng {

class Routine {
 public:
  struct promise_type {
    double wakeAt = 0;                      // game time at which the current wait ends
    bool waitFrame = false;                 // waiting for the next frame's routine stage
    unsigned long long suspendedFrame = 0;  // frame of the last suspension; never resumed twice in one frame
    std::exception_ptr error;
    Routine get_return_object() { return Routine(compat::coroutine_handle<promise_type>::from_promise(*this)); }
    compat::suspend_always initial_suspend() noexcept { return {}; }
    compat::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = compat::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_{};
};

// co_await Wait(seconds): resume once that much game time has passed.
struct Wait {
  explicit Wait(double seconds) : seconds(seconds) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// co_await NextFrame(): resume in the next frame's routine stage.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().waitFrame = true; }
  void await_resume() const noexcept {}
};

// Returned by StartRoutine; stops the routine it names (no-op once it has ended).
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<struct RoutineState> state) : state_(std::move(state)) {}
  bool Running() const;
  void Stop();

 private:
  std::weak_ptr<struct RoutineState> state_;
};

}  // namespace eng
