#pragma once
#include <string>

#include "engine/engine.h"
#include "engine/ui/widgets.h"

// The start screen's sign of life while the game scene waits its 3 s: a bar
// that fills over that time and dots that come and go after the label's
// text. It only shows time passing; the start panel decides when to move on.
class LoadingBar : public eng::Component {
 public:
  eng::Ref<eng::SceneObject> Fill;  // grows from the left to the track's width
  eng::Ref<eng::Label> Text;        // "加载中" and one to three dots
  float seconds = 3;                // the time the bar takes to fill
  float width = 360;                // of the full bar, local units

  static constexpr float kDotSeconds = 0.4f;  // a dot more (or none again) this often

  // Fraction of the bar filled after `t` seconds: quick at first, slower near the end.
  static float Filled(float t, float seconds);

  void OnCreate() override;
  void OnFrame(float dt) override;
  // Every frame while the bar fills, then at each change of the dots.
  eng::Due NextDue(double now) const override;
  static void Describe(eng::TypeBuilder<LoadingBar>& t) {
    t.Field("Fill", &LoadingBar::Fill)
        .Field("Text", &LoadingBar::Text)
        .Field("seconds", &LoadingBar::seconds)
        .Field("width", &LoadingBar::width);
  }

 private:
  void Show();

  float elapsed_ = 0;  // seconds since the screen came up
  std::string text_;   // the label's text without dots
};
