// The tap points docs/scenarios.md gives for each panel's buttons: a press
// there reaches that button once its panel has settled.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/input.h"
#include "tests/support/game_run.h"

namespace {

struct TapPoint {
  const char* path;  // as `click` takes it
  float x, y;        // tap pixels, from the top left
};

eng::SceneObject* ReachedAt(float x, float y) {
  eng::Button* b = eng::ui::ButtonAt(eng::Input::ScreenToWorld({x, y}));
  return b ? &b->Object() : nullptr;
}

void ExpectReached(std::initializer_list<TapPoint> points) {
  for (const TapPoint& p : points) {
    eng::SceneObject* named = eng::ui::FindByPath(p.path);
    ASSERT_NE(named, nullptr) << p.path;
    EXPECT_EQ(ReachedAt(p.x, p.y), named) << p.path << " at " << p.x << " " << p.y;
  }
}

TEST(TapPoints, ReachTheButtonsOfEveryPanel) {
  GameRun run(3);  // the level select, levels 1 and 2 passed
  ExpectReached({{"LevelPanel/Btn", 360, 1110},
                 {"LevelPanel/LevelButton1", 150, 390},
                 {"LevelPanel/LevelButton2", 360, 390},
                 {"LevelPanel/LevelButton3", 570, 390}});
  // Locked levels are drawn there with their button switched off.
  EXPECT_EQ(ReachedAt(360, 600), nullptr);

  auto& ui = UIManager::Instance();
  ui.LevelPanel->ClosePanel();
  struct Step {
    BasePanel* panel;
    std::initializer_list<TapPoint> points;
  };
  const Step steps[] = {
      {ui.WinPanel.get(), {{"WinPanel/Btn", 360, 905}}},
      {ui.FailPanel.get(), {{"FailPanel/Btn", 360, 905}}},
      {ui.ResultPanel.get(), {{"ResultPanel/Btn", 360, 922}, {"ResultPanel/Btn_Ad", 360, 810}}},
      {ui.TurnLevelPanel.get(), {{"TurnLevelPanel/Btn_Continue", 360, 880}, {"TurnLevelPanel/Btn_Back", 122, 348}}},
  };
  for (const Step& s : steps) {
    s.panel->OpenPanel();
    run.Run(2);
    ExpectReached(s.points);
    s.panel->ClosePanel();
  }
}

TEST(TapPoints, ReachTheRepliesInTheChat) {
  GameRun run(1);
  run.BeginChat();
  run.Run(4);  // the opening line and its two replies are up
  ExpectReached({{"ChatUIpanel/Btn_Select1", 360, 1080}, {"ChatUIpanel/Btn_Select2", 360, 1215}});
}

}  // namespace
