/*
 * Opens an SDL window with its renderer and feeds SDL's events to the engine. PumpEvents and
 * WaitEvent both send events through Window::Handle, which notes lost contents in exposed_, reads
 * the current window size and passes the event to the translator. The result says whether a frame
 * is needed: WaitEvent returns on it, PumpEvents ignores it. The translator keeps state between
 * events, the fingers now down and the last focus told to the engine, so events must reach it in
 * the order SDL delivers them.
 */
#include "frontend/window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/frame_loop.h"
#include "frontend/view.h"

namespace front {

// A known finger keeps its id; a new one takes the lowest id not in use, so with 0 and 2 held the
// next gets 1. Without `allocate` an unknown finger yields -1 and nothing is stored.
int EventTranslator::FingerId(std::int64_t touch, std::int64_t finger, bool allocate) {
  auto key = std::make_pair(touch, finger);
  if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
  if (!allocate) return -1;
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& kv) { return kv.second == id; })) ++id;
  fingers_.emplace(key, id);
  return id;
}

bool EventTranslator::Handle(const SDL_Event& e, eng::Engine& engine, float windowWidth, float windowHeight) {
  using Kind = eng::InputEvent::Kind;
  auto& input = engine.GetInput();
  // Read for each event because the band changes the letterbox, and with it the world point under
  // a pixel.
  float band = engine.GetWorld().BottomBand();
  auto world = [&](float x, float y) { return WindowToWorld({x, y}, windowWidth, windowHeight, band); };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      input.Queue({e.type == SDL_MOUSEBUTTONDOWN ? Kind::PointerDown : Kind::PointerUp, eng::Key::Other,
                   world(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), 0});
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      input.Queue({Kind::PointerMove, eng::Key::Other,
                   world(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), 0});
      return true;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0) return false;
      eng::InputEvent wheel{Kind::Wheel};
      // Positive turns away from the user, whichever way the system scrolls.
      wheel.wheel = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
      input.Queue(wheel);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      // Only a finger going down may claim an id; a motion or release must match one already
      // stored.
      int id = FingerId(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) return false;  // a finger that went down before we looked
      Kind kind = e.type == SDL_FINGERDOWN ? Kind::TouchBegan
                  : e.type == SDL_FINGERUP ? Kind::TouchEnded
                                           : Kind::TouchMoved;
      // Finger positions are fractions of the window.
      input.Queue({kind, eng::Key::Other, world(e.tfinger.x * windowWidth, e.tfinger.y * windowHeight), id});
      // Erased only after the release is queued under its id; from here on that id is free for the
      // next finger.
      if (e.type == SDL_FINGERUP) fingers_.erase({e.tfinger.touchId, e.tfinger.fingerId});
      return true;
    }
    case SDL_KEYDOWN:
      if (e.key.repeat) return false;
      if (e.key.keysym.scancode != SDL_SCANCODE_ESCAPE && e.key.keysym.scancode != SDL_SCANCODE_AC_BACK) return false;
      input.Queue({Kind::KeyDown, eng::Key::Back, {}, 0});
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        bool focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        // An empty focused_ equals neither value, so the first focus event gets through whichever
        // it is.
        if (focused_ == focused) return false;  // window managers repeat themselves
        focused_ = focused;
        engine.SetFocus(focused);
        return true;
      }
      return false;
    case SDL_QUIT:
      engine.Quit();
      return true;
    default:
      return false;
  }
}

Window::Window(const Options& options) {
  // A constructor that throws never reaches the destructor, so each failure below undoes by hand
  // what was started before it, this subsystem included.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
  // Without a display SDL falls back to drawing nowhere; a player would see a
  // game that seems to hang. Only an explicit choice of such a driver is honoured.
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string chosen = driver ? driver : "";
  if ((chosen == "offscreen" || chosen == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error(
        "no display to open the window on; run it under xvfb-run, or use --headless --script FILE");
  }
  SDL_Rect area{0, 0, 0, 0};
  // Unknown bounds become a zero area, which FitWindow takes as no limit: the window gets its
  // preferred height.
  if (SDL_GetDisplayUsableBounds(0, &area) != 0) area = {0, 0, 0, 0};
  WindowSize size = FitWindow(options.preferredHeight, area.w, area.h, options.bottomBand);
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                             size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    // Copied before the cleanup, since later SDL calls may replace the error text.
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error("cannot open the window: " + why);
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) {
    eng::Log::Info(std::string("window: no accelerated renderer (") + SDL_GetError() + "); drawing in software");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    std::string why = SDL_GetError();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error("cannot make a renderer for the window: " + why);
  }
  // SDL answers with the largest Uint32 when it has no event numbers left; wakeEvent_ then stays 0
  // and Wake does nothing.
  if (Uint32 type = SDL_RegisterEvents(1); type != static_cast<Uint32>(-1)) wakeEvent_ = type;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    // Taken from the renderer that was really made: vsync is requested only for the accelerated
    // one, not for the software fallback.
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    eng::Log::Info(std::string("window: ") + std::to_string(size.width) + "x" + std::to_string(size.height) + " on " +
                   chosen + ", renderer " + info.name + (vsync_ ? ", vsync" : ""));
  }
}

Window::~Window() {
  // The renderer draws into the window, so it goes first.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

eng::Vec2 Window::Size() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

bool Window::Handle(const SDL_Event& e, eng::Engine& engine) {
  // The wake event carries nothing for the game; returning true is what ends WaitEvent.
  if (wakeEvent_ != 0 && e.type == wakeEvent_) return true;
  bool redraw = e.type == SDL_WINDOWEVENT &&
                (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                 e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESTORED);
  if (redraw) exposed_ = true;
  eng::Vec2 size = Size();  // a resize may be among the events
  // The translator stands on the left of the || so that it runs even when a redraw is already due.
  return events_.Handle(e, engine, size.x, size.y) || redraw;
}

void Window::PumpEvents(eng::Engine& engine) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e, engine);
}

double Window::Seconds() {
  static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

bool Window::WaitEvent(eng::Engine& engine, double until) {
  SDL_Event e;
  // An event that needs no frame does not end the wait; the remaining time is worked out afresh
  // for the next round. If `until` has already passed, no event is taken from the queue. A
  // remainder of 0.0123 s is 12.3 ms and waits 13.
  for (double now = Seconds(); now < until && !engine.QuitRequested(); now = Seconds()) {
    // Rounded up to whole milliseconds: never woken before the time.
    double millis = std::ceil((until - now) * 1000);
    // The limit keeps the cast within int, and sends an infinite `until` to the wait without a
    // timeout.
    int got = millis > 1e9 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, static_cast<int>(millis));
    if (got && Handle(e, engine)) return true;
  }
  return false;
}

void Window::Wake() {
  if (wakeEvent_ == 0) return;
  SDL_Event e{};
  e.type = wakeEvent_;
  SDL_PushEvent(&e);  // thread-safe
}

// exposed_ starts out true, so the first call asks for a frame even before any window event.
bool Window::TakeExposed() { return std::exchange(exposed_, false); }

void Window::Present() { SDL_RenderPresent(renderer_); }

}  // namespace front
