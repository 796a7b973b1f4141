// Counters the game adds to, at the end of their 32 bits: play time, the
// level, the hearts. Each stops at the limit instead of wrapping, and the
// level select near the last level stays within it.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "data/FileTool.h"
#include "engine/base/log.h"
#include "frame/GameController.h"
#include "panels/LevelPanel.h"
#include "panels/ResultPanel.h"
#include "tests/support/game_run.h"

namespace {

TEST(Counters, PlayTimeStopsAtTheLimitAndIsSavedThere) {
  GameRun run(2);
  run.Record()._TotalTime = INT_MAX - 1;
  run.Run(3.05f);
  EXPECT_EQ(run.Record()._TotalTime, INT_MAX);
  PlayerData::Instance().SavePlayerData();
  auto saved = FileTool::ReadAllFile(PlayerData::kFileName);
  ASSERT_TRUE(saved);
  EXPECT_NE(saved->find("\"_TotalTime\":2147483647"), std::string::npos) << *saved;
  EXPECT_EQ(PlayerData::Instance().PlayGameTotalTime(), INT_MAX / 60);
}

TEST(Counters, AWonLevelAtTheLastLevelStaysThere) {
  GameRun run(2);
  run.Record()._level = INT_MAX;
  GameController::Instance()->AddLevel();
  EXPECT_EQ(run.Record()._level, INT_MAX);
}

TEST(Counters, HeartsPaidAtTheLimitStopThere) {
  for (bool video : {false, true}) {
    GameRun run(2);
    run.Record().Coin = INT_MAX - 3;
    ResultPanel& result = *UIManager::Instance().ResultPanel;
    result.OpenPanel();
    run.Frame();
    result.FlytoCoin(video);
    run.Run(2.2f);
    EXPECT_EQ(run.Record().Coin, INT_MAX) << (video ? "video" : "plain");
    EXPECT_EQ(result.CoinNum->Text(), std::to_string(INT_MAX));
  }
}

TEST(Counters, AVideoPaidAfterTheResultPanelClosedStopsAtTheLimit) {
  GameRun run(2);
  run.Record().Coin = INT_MAX;
  ResultPanel& result = *UIManager::Instance().ResultPanel;
  result.OpenPanel();
  run.Frame();
  run.Click(*result.Btn_Ad);
  result.ClosePanel();
  eng::LogCapture log;
  run.App().Engine().PostHostMessage("ADInterface", "FinishAdvertisement", "");
  run.Frame();
  ASSERT_TRUE(log.Contains(eng::LogLevel::Info, "video reward after the result panel closed"));
  EXPECT_EQ(run.Record().Coin, INT_MAX);
}

TEST(Counters, TheLevelSelectAtTheLastLevelShowsNoLevelBeyondIt) {
  // INT_MAX % 7 is 1: the current level sits at position 3, the rest of the page is past the
  // limit and shows it, locked.
  for (int p = 0; p < 9; ++p) {
    int level = 0, state = 0;
    LevelPanel::PageEntry(INT_MAX, p, level, state);
    EXPECT_EQ(level, p <= 3 ? INT_MAX - 3 + p : INT_MAX) << "position " << p;
    EXPECT_EQ(state, p < 3    ? LevelButton::Passed
                     : p == 3 ? LevelButton::Current
                              : LevelButton::Locked)
        << "position " << p;
  }
}

}  // namespace
