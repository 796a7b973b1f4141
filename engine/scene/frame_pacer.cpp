#include "engine/scene/frame_pacer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {
namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

// Rounded up: a frame woken at a due time must reach it.
float AtLeast(double seconds) {
  auto f = static_cast<float>(seconds);
  if (static_cast<double>(f) < seconds) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}

}  // namespace

FramePacer::FramePacer(Engine& engine, Clock& clock, std::function<void(float dt)> runFrame)
    : engine_(engine), clock_(clock), runFrame_(std::move(runFrame)) {}

void FramePacer::RunFirstFrame() {
  runFrame_(1.0f / 60);
  ++frames_;
  Restart();
}

void FramePacer::Restart() { last_ = clock_.Seconds(); }

void FramePacer::RunNextFrame() {
  Due due = engine_.NextDue();
  double paced = last_ + kFrameSeconds;
  // A due time is met at the first paced frame at or after it, as a loop
  // that ran every paced frame would have met it.
  double frames = due.IsNow() || due.IsNever() ? 1 : std::ceil((due.Time() - engine_.Now()) / kFrameSeconds - 1e-9);
  double until = due.IsNever() ? kForever : last_ + std::max(1.0, frames) * kFrameSeconds;
  double chosen = until - last_;  // the sleep asked for
  if (until > paced) ++sleeps_;
  while (clock_.Wait(until)) {
    if (engine_.QuitRequested()) break;
    // An event's frame comes at once, but not sooner than a paced one.
    until = std::min(until, paced);
  }
  double now = clock_.Seconds();
  double elapsed = std::max(0.0, now - last_);
  last_ = now;
  double dt;
  if (due.IsNow()) {
    dt = std::min<double>(kMaxFrameSeconds, elapsed);
  } else {
    double slept = std::min(elapsed, chosen);
    dt = slept + std::min<double>(kMaxFrameSeconds, elapsed - slept);
  }
  runFrame_(AtLeast(dt));
  ++frames_;
}

}  // namespace eng
