#pragma once
// Drives a headless game from scenario commands. `tap`, `click`, `key` and
// `wheel` each run exactly one frame (the input belongs to it); `wait`,
// `frame` and `drag` run frames; the other commands (`screenshot` too) run
// none. A tap's release comes in the next frame that runs, before any later input.
#include <functional>
#include <string>
#include <vector>

#include "wiring/scenario/scenario.h"
#include "wiring/scenario/transcript.h"

class GameApp;

namespace scenario {

class Runner {
 public:
  Runner(GameApp& app, Transcript& transcript) : app_(app), transcript_(transcript) {}
  // Runs until the commands end or `quit`. Returns false when a command could
  // not be carried out (the reason is logged at error level and the run stops).
  bool Run(const std::vector<Command>& commands);
  // What `screenshot FILE` does: draws the scene as it stands into FILE,
  // throwing std::exception when it cannot. Without one the command fails.
  using Screenshot = std::function<void(const std::string& file)>;
  void SetScreenshot(Screenshot screenshot) { screenshot_ = std::move(screenshot); }

 private:
  void Execute(const Command& c);
  void Frame(float dt);
  void QueuePress(eng::Vec2 world, bool touch);
  void QueueRelease(eng::Vec2 world, bool touch);
  // Press at `from`, moves to `to` over `seconds` (one a frame), release: all in frames of its own.
  void Drag(eng::Vec2 from, eng::Vec2 to, float seconds);
  // Queues the release of the last tap, when it has not been: before any later input.
  void FlushRelease();
  static std::string TapTarget(eng::Vec2 world);
  static std::string Where(const std::string& path);

  GameApp& app_;
  Transcript& transcript_;
  float step_ = 1.0f / 60.0f;
  bool releasePending_ = false;
  bool releaseTouch_ = false;
  eng::Vec2 releaseAt_;
  bool quit_ = false;
  Screenshot screenshot_;
};

}  // namespace scenario
