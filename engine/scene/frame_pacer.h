#pragma once
// Runs frames on a real clock as a window does: about 60 a second while
// anything moves, and otherwise sleeps until the engine's next due time
// (Engine::NextDue) or the next event, then runs the one frame that time
// needs.
//
// Game time follows the clock as it did with a frame every 1/60 s: a frame
// covers the real time since the last one, all of it when the loop chose to
// sleep that long, and never more than kMaxFrameSeconds beyond what it chose
// (a process stopped by a debugger, a dragged window), as a paced frame never
// covers more than kMaxFrameSeconds. A frame woken for a due time comes at the
// first paced frame's time at or after it, where a loop that ran every paced
// frame would have met it: skipping the frames in between is exact, nothing
// was due in them.
#include <cstdint>
#include <functional>

#include "engine/scene/frame_loop.h"

namespace eng {

class FramePacer {
 public:
  static constexpr double kFrameSeconds = 0.016;  // never faster than ~60 frames a second
  static constexpr float kMaxFrameSeconds = 0.1f;

  // The real clock and the sleep, a window's or a test's.
  class Clock {
   public:
    virtual ~Clock() = default;
    virtual double Seconds() = 0;  // real time, any origin
    // Sleeps until Seconds() >= `until` (infinity: until an event), handing
    // events to the engine as they come; true as soon as one came that needs
    // a frame (input, the window to redraw, a task posted to the main loop).
    virtual bool Wait(double until) = 0;
  };

  // `runFrame` runs one frame of the given length (the engine's, and what
  // follows it: audio).
  FramePacer(Engine& engine, Clock& clock, std::function<void(float dt)> runFrame);

  // Runs the first frame, of 1/60 s; the clock counts from its end, so what
  // is done after it (opening the audio device) is not game time.
  void RunFirstFrame();
  // Counts the clock from now on, leaving out the time since the last frame.
  void Restart();
  // Sleeps for as long as nothing is due and no event comes, then runs one frame.
  void RunNextFrame();

  std::uint64_t Frames() const { return frames_; }
  std::uint64_t Sleeps() const { return sleeps_; }  // waits longer than a paced frame's

 private:
  Engine& engine_;
  Clock& clock_;
  std::function<void(float)> runFrame_;
  double last_ = 0;  // clock time up to which game time has been counted
  std::uint64_t frames_ = 0, sleeps_ = 0;
};

}  // namespace eng
