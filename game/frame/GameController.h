#pragma once
#include "engine/engine.h"

// The game scene's controller: loads the chat tables, ends a challenge that a
// killed run left set, counts play time, sends the back key to the host's
// exit screen (when no window of ours took it first) and saves the player record whenever the app loses or regains
// focus and when it quits.
class GameController : public eng::Component {
 public:
  static GameController* Instance() { return instance_.get(); }

  float _timer = 0;  // seconds towards the next whole second of play; the excess of a long frame is dropped

  void AddLevel();

  void OnCreate() override;
  void OnFirstActive() override;
  void OnFrame(float dt) override;
  // The next whole second of play; the back key is input.
  eng::Due NextDue(double now) const override { return eng::Due::At(now + (1.0 - _timer)); }
  void OnAppQuit() override;
  void OnAppFocus(bool focused) override;
  static void Describe(eng::TypeBuilder<GameController>& t) { t.Field("_timer", &GameController::_timer); }

 private:
  void EndLeftoverChallenge();

  static inline eng::Ref<GameController> instance_;
};
