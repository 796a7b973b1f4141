/*
 * Animates the bar and the dots from one running clock, elapsed_, which OnFrame advances and Show
 * turns into width and text.
 */
#include "panels/LoadingBar.h"

#include <algorithm>
#include <cmath>

// Halfway through, x = 0.5 and the bar is already 1 - 0.25 = 0.75 full. A zero or negative time
// counts as full, which avoids the division.
float LoadingBar::Filled(float t, float seconds) {
  if (seconds <= 0) return 1;
  float x = std::clamp(t / seconds, 0.0f, 1.0f);
  return 1 - (1 - x) * (1 - x);  // ease-out-quad
}

void LoadingBar::OnCreate() {
  if (Text) {
    text_ = Text->Text();
    // The scene may write the dots itself; they are counted here.
    while (text_.ends_with("…")) text_.resize(text_.size() - std::string("…").size());
    while (text_.ends_with(".")) text_.pop_back();
  }
  Show();
}

void LoadingBar::OnFrame(float dt) {
  elapsed_ += dt;
  Show();
}

eng::Due LoadingBar::NextDue(double now) const {
  if (elapsed_ < seconds) return eng::Due::Now();
  // At 3.0 s, floor(7.5) + 1 = 8 gives 3.2 s, so the next wake is 0.2 s away.
  double nextDots = (std::floor(elapsed_ / kDotSeconds) + 1) * kDotSeconds;
  return eng::Due::At(now + (nextDots - elapsed_));
}

void LoadingBar::Show() {
  if (eng::SceneObject* fill = Fill.get()) {
    if (auto* rect = fill->GetComponent<eng::RectSize>()) rect->size.x = width * Filled(elapsed_, seconds);
  }
  if (eng::Label* label = Text.get()) {
    int dots = static_cast<int>(elapsed_ / kDotSeconds) % 4;
    label->SetText(text_ + std::string(static_cast<std::size_t>(dots), '.'));
  }
}
