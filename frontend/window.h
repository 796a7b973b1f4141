#pragma once
// The game's window: an SDL window of the reference aspect ratio sized to the
// desktop, its renderer, and the translation of SDL's events into the
// engine's (see EventTranslator).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/math.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace eng {
class Engine;
}

namespace front {

// SDL events -> the engine:
//   left mouse button down / up, mouse motion  PointerDown / PointerUp / PointerMove
//   finger down / motion / up                  TouchBegan / TouchMoved / TouchEnded;
//                                              the first finger down is finger 0,
//                                              each further one the lowest free id
//   Escape, the Android back key               KeyDown Back (not key repeats)
//   window focus gained / lost                 Engine::SetFocus, at once
//   window closed (SDL_QUIT)                   Engine::Quit, at once
// Positions go from window points to world units through the letterbox.
// Mouse events SDL makes up from touches (and touches from the mouse) are
// dropped, so one press is not seen twice.
class EventTranslator {
 public:
  // True when the event meant something to the game.
  bool Handle(const SDL_Event& event, eng::Engine& engine, float windowWidth, float windowHeight);

 private:
  int FingerId(std::int64_t touch, std::int64_t finger, bool allocate);

  std::map<std::pair<std::int64_t, std::int64_t>, int> fingers_;  // SDL touch device and finger -> ours
  std::optional<bool> focused_;                                   // the last focus told to the engine
};

class Window {
 public:
  struct Options {
    std::string title = "liechat";
    int preferredHeight = 800;  // window points, shrunk to fit the desktop
    float bottomBand = 0;       // world units of the host's band under the game's screen
  };
  // Starts SDL's video and opens the window. Throws std::runtime_error with
  // SDL's reason when there is no display or no renderer.
  explicit Window(const Options& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Renderer* Renderer() const { return renderer_; }
  bool VSync() const { return vsync_; }
  // In window points (what mouse events count in).
  eng::Vec2 Size() const;
  // Hands every pending SDL event to the translator.
  void PumpEvents(eng::Engine& engine);
  // SDL's high-resolution clock, in seconds.
  static double Seconds();
  // Sleeps until Seconds() reaches `until` (infinity: until an event),
  // handing each event that comes meanwhile to the translator; true as soon
  // as one needs a frame (it meant something to the game, the window must be
  // drawn again, or Wake was called).
  bool WaitEvent(eng::Engine& engine, double until);
  // Ends a WaitEvent from any thread.
  void Wake();
  // True once after the window's contents were lost (shown again, uncovered,
  // resized): the next frame must be drawn even if nothing in it changed.
  bool TakeExposed();
  void Present();

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool vsync_ = false;
  bool exposed_ = true;
  EventTranslator events_;
  std::uint32_t wakeEvent_ = 0;  // SDL event type of Wake
  bool Handle(const SDL_Event& e, eng::Engine& engine);
};

}  // namespace front
