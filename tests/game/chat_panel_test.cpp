// The chat level panel inside the game scene: folding, openings, button
// layout, rows, the win hand-over and broken content.
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "game_run.h"
#include "platform/ADInterface.h"
#include "platform/BuildSetting.h"

namespace {

// Runs the chat level panel in a game scene and checks how levels fold onto the content, how a
// chat opens, how rows stack, how a win is handed over and how broken content is left. A test
// builds a GameRun, opens the panel if the level select is in front, begins the chat, then clicks
// replies and lets time pass before reading the panel's fields. Rows are added on a clock, so a
// position or row count holds only after the matching Run. The container stays put for five rows
// and then climbs 200 units per row.
bool Shown(const eng::Component* c) { return c && c->Object().ActiveSelf(); }

// Skips empty entries and hands out borrowed pointers; the panel clears its list on closing, so
// they must not be kept past that.
std::vector<ChatMessage*> Rows(ChatUIpanel& chat) {
  std::vector<ChatMessage*> rows;
  for (auto& r : chat._chatMessages)
    if (r) rows.push_back(r.get());
  return rows;
}

struct FoldCase {
  int level;
  int content;
  const char* npc;
};

class Folding : public ::testing::TestWithParam<FoldCase> {};

TEST_P(Folding, PlaysTheFoldedLevelAndShowsThePlayersNumber) {
  const FoldCase& c = GetParam();
  GameRun run(c.level);
  ChatUIpanel& chat = run.Chat();
  if (c.level != 1) chat.OpenPanel();  // a returning player starts in the level select
  EXPECT_EQ(chat.LevelIndex, c.content);
  EXPECT_EQ(chat.Level->Text(), "第" + std::to_string(c.level) + "关");
  EXPECT_EQ(chat.NpcName->Text(), c.npc);
}

// Three headers serve all levels by (level - 1) % 3 + 1: level 7 gives 6 % 3 + 1 = 1 and level 8
// gives 7 % 3 + 1 = 2.
INSTANTIATE_TEST_SUITE_P(ThreeHeaders, Folding,
                         ::testing::Values(FoldCase{1, 1, "测试妈妈"}, FoldCase{3, 3, "测试好友"},
                                           FoldCase{4, 1, "测试妈妈"}, FoldCase{6, 3, "测试好友"},
                                           FoldCase{7, 1, "测试妈妈"}, FoldCase{8, 2, "测试同事"}));

TEST(ChatOpening, ALevelThatOpensWithTwoRepliesShowsBothButtonsAndNoRow) {
  GameRun run(2);
  run.Chat().OpenPanel();
  run.BeginChat();
  ChatUIpanel& chat = run.Chat();
  EXPECT_TRUE(Rows(chat).empty());
  ASSERT_TRUE(Shown(chat.Btn_Select1.get()));
  ASSERT_TRUE(Shown(chat.Btn_Select2.get()));
  EXPECT_EQ(chat.Btn_Select1->GetTransform().LocalPosition(), (eng::Vec3{0, 150, 0}));
  EXPECT_EQ(chat.BtnText1->Text(), "早上好(实话)");
  EXPECT_EQ(chat.BtnText2->Text(), "晚上好(撒谎)");
  EXPECT_FALSE(chat.FristInit);
}

TEST(ChatOpening, ALevelThatOpensWithOneReplyShowsOneButtonLow) {
  GameRun run(3);
  run.Chat().OpenPanel();
  run.BeginChat();
  ChatUIpanel& chat = run.Chat();
  EXPECT_TRUE(Rows(chat).empty());
  ASSERT_TRUE(Shown(chat.Btn_Select1.get()));
  EXPECT_FALSE(Shown(chat.Btn_Select2.get()));
  // A lone button goes to y 15, where two replies would put the first at y 150.
  EXPECT_EQ(chat.Btn_Select1->GetTransform().LocalPosition(), (eng::Vec3{0, 15, 0}));
  EXPECT_EQ(chat.BtnText1->Text(), "在吗");  // a plain reply carries no marker
}

TEST(ChatOpening, ReopeningStartsWithoutRowsAndWithTheContainerBack) {
  GameRun run(1);
  ChatUIpanel& chat = run.Chat();
  eng::Vec3 start = chat.Contect->LocalPosition();
  run.BeginChat();
  ASSERT_EQ(Rows(chat).size(), 1u);
  chat.Contect->SetLocalPosition({0, 600, 0});  // as after a long conversation
  chat.ClosePanel();
  EXPECT_TRUE(chat._chatMessages.empty());
  // The container must be left with no children at all, so an object added to it that outlives the
  // rows would fail here.
  EXPECT_EQ(chat.Contect->Object().Children().size(), 0u);
  chat.OpenPanel();
  EXPECT_EQ(chat.Time, 0);
  EXPECT_TRUE(chat.FristInit);
  EXPECT_EQ(chat.Contect->LocalPosition(), start);
}

TEST(ChatOpening, TheMoreGamesButtonFollowsTheBuildSetting) {
  for (bool on : {false, true}) {
    GameRun run(2);
    // Set after the GameRun is built and before the panel opens, since OpenPanel is what applies
    // it. Level 2 starts with the panel closed.
    BuildSetting::Instance().showMoreGame = on;
    run.Chat().OpenPanel();
    EXPECT_EQ(Shown(run.Chat().btn_MoreGame.get()), on);
  }
}

// Level 1 of the test content, on its longest path: 7 rows, the last one fatal.
TEST(ChatRows, TheContainerRisesFromTheSixthRowAndBubblesFitTheirLabels) {
  GameRun run(1);
  ChatUIpanel& chat = run.Chat();
  eng::Vec3 start = chat.Contect->LocalPosition();
  run.BeginChat();
  // Holds the container's position after each row: entry 0 follows the opening line, and a round
  // adds one entry for the reply and one for the answer. Entry n thus belongs to row n + 1, and
  // entry 5 is the first that has moved.
  std::vector<eng::Vec3> positions{chat.Contect->LocalPosition()};
  int round = 0;
  for (int button : {1, 2, 1}) {
    run.Click(button == 1 ? *chat.Btn_Select1 : *chat.Btn_Select2);
    // The three waits of a round end after the reply's row, after the answer's row and after the
    // next buttons appear. Merging the first two would lose a position and shift the indexes used
    // below.
    run.Run(0.35f);
    positions.push_back(chat.Contect->LocalPosition());
    run.Run(2.0f);
    positions.push_back(chat.Contect->LocalPosition());
    run.Run(1.0f);
    if (++round == 2) {  // the answer "忘了也行" has Num 1: one button, placed low
      EXPECT_TRUE(Shown(chat.Btn_Select1.get()));
      EXPECT_FALSE(Shown(chat.Btn_Select2.get()));
      EXPECT_EQ(chat.Btn_Select1->GetTransform().LocalPosition(), (eng::Vec3{0, 15, 0}));
      EXPECT_EQ(chat.BtnText1->Text(), "好吧");
    }
  }
  ASSERT_EQ(Rows(chat).size(), 7u);
  EXPECT_EQ(positions[4], start);                  // after the 5th row
  EXPECT_EQ(positions[5], (eng::Vec3{0, 200, 0}));  // 6th
  EXPECT_EQ(positions[6], (eng::Vec3{0, 400, 0}));  // 7th

  const char* texts[] = {"测试妈妈：吃饭了吗？", "吃了", "吃的什么？", "忘了", "忘了也行，接着聊。", "好吧", "那就不聊了。"};
  auto rows = Rows(chat);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ChatMessage& row = *rows[i];
    bool player = i % 2 == 1;
    EXPECT_EQ(row.Player->ActiveSelf(), player) << i;
    EXPECT_EQ(row.Npc->ActiveSelf(), !player) << i;
    eng::Label& label = player ? *row.TextPlayer : *row.TextNpc;
    eng::RectSize& bg = player ? *row.PlayerChatBg : *row.NpcChatBg;
    EXPECT_EQ(label.Text(), texts[i]);
    eng::Vec2 measured = label.MeasuredSize();
    EXPECT_GT(measured.x, 0) << i;
    // The bubble is its label's measured size plus 30 in width and 10 in height, the same sums
    // BubbleSize gives.
    EXPECT_EQ(bg.size.x, measured.x + 30) << i;
    EXPECT_EQ(bg.size.y, measured.y + 10) << i;
    EXPECT_EQ(&row.Object().Parent()->GetTransform(), chat.Contect.get()) << i;
  }
}

TEST(ChatRows, ContainerPositionRule) {
  struct Case {
    int rows;
    bool moves;
    float y;
  };
  // From the sixth row on, y is (rows - 5) * 200: 6 gives 200, 7 gives 400 and 10 gives 1000, with
  // x and z set to 0. Up to five rows the function returns false and must leave its argument
  // alone, which the odd start value {7, 7, 7} makes visible.
  for (Case c : {Case{1, false, 0}, Case{5, false, 0}, Case{6, true, 200}, Case{7, true, 400},
                 Case{10, true, 1000}}) {
    eng::Vec3 p{7, 7, 7};
    EXPECT_EQ(ChatUIpanel::ContainerPositionFor(c.rows, p), c.moves) << c.rows;
    eng::Vec3 want = c.moves ? eng::Vec3{0, c.y, 0} : eng::Vec3{7, 7, 7};
    EXPECT_EQ(p, want) << c.rows;
  }
  EXPECT_EQ(ChatUIpanel::BubbleSize({100, 40}), (eng::Vec2{130, 50}));
}

TEST(ChatEnding, TheLevelGrowsOnlyAfterTheWinPanelOpened) {
  GameRun run(1);
  ChatUIpanel& chat = run.Chat();
  run.BeginChat();
  // Remains -1 when the win panel does not open, so the check for 1 proves both that it opened and
  // that the level had not grown yet.
  int levelWhenWinOpened = -1;
  struct Watch : eng::WorldObserver {
    int* seen;
    void ActiveChanged(eng::SceneObject& o, bool active) override {
      if (active && o.Name() == "WinPanel") *seen = PlayerData::Instance().CurLevel();
    }
  } watch;
  watch.seen = &levelWhenWinOpened;
  // The world is handed a pointer to a local object, so the observer must be taken off again
  // before the test returns.
  run.App().Engine().GetWorld().AddObserver(&watch);
  run.Click(*chat.Btn_Select1);
  run.Run(3.4f);
  run.Click(*chat.Btn_Select1);
  run.Run(4.4f);
  run.App().Engine().GetWorld().RemoveObserver(&watch);
  EXPECT_EQ(levelWhenWinOpened, 1);
  EXPECT_EQ(run.Record()._level, 2);
  EXPECT_TRUE(UIManager::Instance().WinPanel->m_IsShowing);
  EXPECT_FALSE(chat.m_IsShowing);
}

struct BrokenCase {
  const char* folder;
  bool clickFirst;      // the fault is met when the first reply is taken
  const char* logged;   // in the error line, beside the level
};

class BrokenContent : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContent, LeavesTheLevelForTheLevelSelect) {
  const BrokenCase& c = GetParam();
  // Listens from before the GameRun starts, so errors logged during loading count as well.
  eng::LogCapture log;
  GameRun run(1, std::string(LIECHAT_BROKEN_CONTENT) + "/" + c.folder);
  ChatUIpanel& chat = run.Chat();
  run.BeginChat();
  if (c.clickFirst) run.Click(*chat.Btn_Select1);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "level 1")) << c.folder;
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, c.logged)) << c.folder;
  EXPECT_FALSE(chat.m_IsShowing);
  EXPECT_TRUE(UIManager::Instance().LevelPanel->m_IsShowing);
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokenContent,
                         ::testing::Values(BrokenCase{"broken-key", true, "109"},  // answer 102 + 7 is missing
                                           BrokenCase{"broken-sprite", false, "RecallList index 9"}));

TEST(Panels, OnlyTheChatPanelLetsTheBannerLoopRun) {
  GameRun run(2);  // the level select is open
  auto& ad = ADInterface::Instance();
  EXPECT_FALSE(ad.canLoopBanner);
  UIManager::Instance().LevelPanel->ClosePanel();
  EXPECT_TRUE(ad.canLoopBanner);
  run.Chat().OpenPanel();
  EXPECT_TRUE(ad.canLoopBanner);
  UIManager::Instance().WinPanel->OpenPanel();
  EXPECT_FALSE(ad.canLoopBanner);
  // The win panel is still open here, so closing the chat beneath it must leave the loop off.
  run.Chat().ClosePanel();
  EXPECT_FALSE(ad.canLoopBanner);
}

}  // namespace
