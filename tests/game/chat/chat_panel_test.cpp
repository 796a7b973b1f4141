// The chat level panel inside the game scene: folding, openings, button
// layout, rows, the win hand-over and broken content.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "platform/ADInterface.h"
#include "platform/BuildSetting.h"
#include "tests/support/game_run.h"

namespace {

// Plays the chat level panel inside a running game scene and reads the outcome from its public
// fields, world rectangles, the log and the player's record. A test builds a GameRun for a level,
// opens the panel if the level select is in front, begins the chat, then alternates clicks with
// stretches of game time. The timing is part of the checks: 0.35 s after a click the reply's row
// stands, 2 s later the answer's, and one more second brings the next buttons. Panels and settings
// are reached through singletons, so the GameRun has to be built before they are used.
bool Shown(const eng::Component* c) { return c && c->Object().ActiveSelf(); }

// Empty entries are skipped. The pointers are borrowed from the panel's list, which ClosePanel
// empties, so fetch them again after a step that adds or removes rows.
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

// The test content has three headers, so the level played is (level - 1) % 3 + 1: level 4 gives 3
// % 3 + 1 = 1, level 6 gives 5 % 3 + 1 = 3 and level 8 gives 7 % 3 + 1 = 2. The title keeps the
// unfolded number.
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
  // With two replies the first button stands at y 150, leaving room for the second; a single reply
  // puts it at y 15.
  EXPECT_EQ(chat.Btn_Select1->GetTransform().LocalPosition(), (eng::Vec3{0, 150, 0}));
  EXPECT_EQ(chat.BtnText1->Text(), "早上好(实话)");
  EXPECT_EQ(chat.BtnText2->Text(), "晚上好(撒谎)");
  // OpenPanel sets this flag and beginning the chat clears it, so false here shows that the
  // opening has been played.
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
  EXPECT_EQ(chat.Btn_Select1->GetTransform().LocalPosition(), (eng::Vec3{0, 15, 0}));
  EXPECT_EQ(chat.BtnText1->Text(), "在吗");  // a plain reply carries no marker
}

TEST(ChatOpening, ReopeningStartsWithoutRowsAndWithTheContainerBack) {
  GameRun run(1);
  ChatUIpanel& chat = run.Chat();
  eng::Vec3 start = chat.Contect->LocalPosition();
  run.BeginChat();
  ASSERT_EQ(Rows(chat).size(), 1u);
  // One row would not show whether the position is reset, so the container is moved by hand to
  // give OpenPanel something to undo.
  chat.Contect->SetLocalPosition({0, 600, 0});  // as after a long conversation
  chat.ClosePanel();
  EXPECT_TRUE(chat._chatMessages.empty());
  // The container may keep children that are not rows, so the loop looks for a ChatMessage instead
  // of expecting no children at all.
  for (const auto& child : chat.Contect->Object().Children())
    EXPECT_EQ(child->GetComponent<ChatMessage>(), nullptr) << child->Name() << " is a row left behind";
  chat.OpenPanel();
  EXPECT_EQ(chat.Time, 0);
  EXPECT_TRUE(chat.FristInit);
  EXPECT_EQ(chat.Contect->LocalPosition(), start);
}

TEST(ChatOpening, TheMoreGamesButtonFollowsTheBuildSetting) {
  for (bool on : {false, true}) {
    GameRun run(2);
    // Level 2 begins in the level select with the chat panel still closed, so the value is in
    // place before OpenPanel applies it.
    BuildSetting::Instance().showMoreGame = on;
    run.Chat().OpenPanel();
    EXPECT_EQ(Shown(run.Chat().btn_MoreGame.get()), on);
  }
}

// Level 1 of the test content, on its longest path: 7 rows, the last one fatal.
TEST(ChatRows, EachLineGetsARowOfItsSideWithTheBubbleAroundItsText) {
  GameRun run(1);
  ChatUIpanel& chat = run.Chat();
  run.BeginChat();
  // The opening line and three pairs of reply and answer make 1 + 3 * 2 = 7 rows. 3.35 s covers a
  // whole turn, so the next button is up before it is clicked.
  for (int button : {1, 2, 1}) {
    run.Click(button == 1 ? *chat.Btn_Select1 : *chat.Btn_Select2);
    run.Run(3.35f);
  }
  const char* texts[] = {"测试妈妈：吃饭了吗？", "吃了", "吃的什么？",  "忘了",
                         "忘了也行，接着聊。",   "好吧", "那就不聊了。"};
  auto rows = Rows(chat);
  ASSERT_EQ(rows.size(), 7u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ChatMessage& row = *rows[i];
    // The NPC opens this level and the sides then alternate, so odd indexes are the player's rows.
    bool player = i % 2 == 1;
    EXPECT_EQ(row.Player->ActiveSelf(), player) << i;
    EXPECT_EQ(row.Npc->ActiveSelf(), !player) << i;
    eng::Label& label = player ? *row.TextPlayer : *row.TextNpc;
    eng::RectSize& bg = player ? *row.PlayerChatBg : *row.NpcChatBg;
    EXPECT_EQ(label.Text(), texts[i]);
    eng::Vec2 measured = label.MeasuredSize();
    EXPECT_GT(measured.x, 0) << i;
    // The expected size uses the row's own padding, so a change of padding in the scene does not
    // break this check.
    EXPECT_EQ(bg.size, ChatUIpanel::BubbleSize(measured, row.padding)) << i;
    EXPECT_EQ(&row.Object().Parent()->GetTransform(), chat.Contect.get()) << i;
  }
}

// A Rect holds its centre in x and y, with y pointing up. For y = 100 and h = 40 the helpers below
// give a top of 120 and a bottom of 80.
eng::ui::Rect RectOf(const eng::Component& c) { return eng::ui::WorldRect(c.Object()); }
float Top(const eng::ui::Rect& r) { return r.y + r.h / 2; }
float Bottom(const eng::ui::Rect& r) { return r.y - r.h / 2; }
float Left(const eng::ui::Rect& r) { return r.x - r.w / 2; }
float Right(const eng::ui::Rect& r) { return r.x + r.w / 2; }

// The layout rules of a bubble row, on the shipped scene: the text padded
// evenly inside its bubble, the bubble no wider than its maximum, the avatar
// level with the first line, rows apart by the stack's spacing.
void ExpectRowLayout(ChatMessage& row, const ChatMessage* previous, float spacing, const std::string& what) {
  bool player = row.Player->ActiveSelf();
  eng::Label& label = player ? *row.TextPlayer : *row.TextNpc;
  eng::RectSize& bg = player ? *row.PlayerChatBg : *row.NpcChatBg;
  eng::Image& icon = player ? *row.IconPlayer : *row.IconNpc;
  eng::ui::Rect text = RectOf(label), bubble = RectOf(bg), avatar = RectOf(icon);
  const float p = 0.01f;
  EXPECT_NEAR(Left(text) - Left(bubble), row.padding.x, p) << what;
  EXPECT_NEAR(Right(bubble) - Right(text), row.padding.x, p) << what;
  EXPECT_NEAR(Top(bubble) - Top(text), row.padding.y, p) << what;
  EXPECT_NEAR(Bottom(text) - Bottom(bubble), row.padding.y, p) << what;
  EXPECT_LE(bubble.w, label.wrapWidth + 2 * row.padding.x + p) << what;
  EXPECT_NEAR(text.w, label.Layout().width, p) << what << ": the bubble follows its text, not a fixed width";
  float firstLine = Top(text) - label.Layout().lineHeight / 2;
  EXPECT_NEAR(avatar.y, firstLine, 0.5f) << what << ": the avatar sits level with the first line";
  // The avatar stands beside the bubble, not over it.
  EXPECT_TRUE(player ? Left(avatar) > Right(bubble) : Right(avatar) < Left(bubble)) << what;
  // The row's own rectangle must span both bubble and avatar. The spacing below is measured
  // between these rectangles, so a short bubble beside a tall avatar still keeps its distance from
  // the next row.
  eng::ui::Rect own = RectOf(*row.GetComponent<eng::RectSize>());
  EXPECT_NEAR(Top(own), std::max(Top(bubble), Top(avatar)), p) << what;
  EXPECT_NEAR(Bottom(own), std::min(Bottom(bubble), Bottom(avatar)), p) << what;
  if (previous) {
    eng::ui::Rect above = RectOf(*previous->GetComponent<eng::RectSize>());
    EXPECT_NEAR(Bottom(above) - Top(own), spacing, p) << what;
  }
}

// A marked reply that wraps keeps its marker whole, after at least one
// character of the reply, on the last line.
void ExpectMarkerWithItsWord(eng::Label& label, const std::string& what) {
  const std::string& text = label.Text();
  for (std::string marker : {"(实话)", "(撒谎)"}) {
    // A text without this marker at its end, or one made of the marker alone, is passed over, so
    // plain replies can be handed in too.
    if (text.size() <= marker.size() || text.compare(text.size() - marker.size(), marker.size(), marker) != 0) continue;
    const std::string& last = label.Layout().lines.back().text;
    EXPECT_GT(last.size(), marker.size()) << what << ": " << last;
    // Sizes are in bytes, and "(实话)" takes 1 + 3 + 3 + 1 = 8. Without std::min a last line of 3
    // bytes would make the unsigned subtraction wrap and substr throw; with it the whole line is
    // compared and the check simply fails.
    EXPECT_EQ(last.substr(last.size() - std::min(last.size(), marker.size())), marker) << what << ": " << last;
  }
}

// A conversation longer than the view, on a level of its own: after every
// row the newest one is whole inside the view, above the reply buttons.
TEST(ChatRows, TheNewestRowStaysInViewAboveTheReplies) {
  GameRun run(1, LIECHAT_LONG_CONTENT);
  ChatUIpanel& chat = run.Chat();
  run.BeginChat();
  eng::ScrollView& view = *chat.ChatView;
  const float spacing = chat.Contect->Object().GetComponent<eng::VerticalStack>()->spacing;
  eng::ui::Rect shown = RectOf(view);
  // Kept across calls of the lambda, so a row's layout is checked once, when it is new, against
  // the row before it. The view's rectangle can be taken once because the rows scroll and the view
  // stays put.
  std::size_t checked = 0;
  auto checkNewRows = [&] {
    auto rows = Rows(chat);
    for (; checked < rows.size(); ++checked) {
      std::string what = "row " + std::to_string(checked + 1);
      ExpectRowLayout(*rows[checked], checked ? rows[checked - 1] : nullptr, spacing, what);
    }
    // An ASSERT inside a lambda leaves the lambda only, not the test. Here it guards rows.back()
    // below.
    ASSERT_FALSE(rows.empty());
    eng::ui::Rect newest = RectOf(*rows.back()->GetComponent<eng::RectSize>());
    EXPECT_GE(Bottom(newest), Bottom(shown)) << rows.size() << " rows";
    EXPECT_LE(Top(newest), Top(shown)) << rows.size() << " rows";
    EXPECT_FLOAT_EQ(view.Offset(), view.MaxOffset()) << rows.size() << " rows";
  };
  checkNewRows();
  for (int turn = 0; turn < 6; ++turn) {
    ASSERT_TRUE(Shown(chat.Btn_Select1.get())) << turn;
    // The view ends above the highest reply button, however many are shown.
    EXPECT_GE(Bottom(shown), Top(RectOf(*chat.Btn_Select1))) << turn;
    ExpectMarkerWithItsWord(*chat.BtnText1, "reply of turn " + std::to_string(turn + 1));
    // The third reply is the long one. Without this check the marker rule could pass on content
    // where no reply wraps.
    if (turn == 2) {
      EXPECT_GT(chat.BtnText1->Layout().lines.size(), 1u) << "this reply wraps";
    }
    run.Click(*chat.Btn_Select1);
    // Stops between the two rows of a turn, so the view is checked after the player's row as well
    // as after the answer's.
    run.Run(0.35f);
    checkNewRows();
    run.Run(2.0f);
    checkNewRows();
    run.Run(1.0f);
  }
  // One opening row and six turns of two rows: 1 + 6 * 2 = 13.
  EXPECT_EQ(Rows(chat).size(), 13u);
  EXPECT_GT(view.MaxOffset(), 0) << "the level is longer than the view";
}

// While the NPC types, its indicator stands where the answer's row then
// comes: under the last row, in the NPC's bubble column, and in view however
// long the conversation is (the long level outgrows the view by its fourth turn).
TEST(ChatRows, TheTypingIndicatorStandsWhereTheAnswerComes) {
  struct Case {
    const char* content;
    std::vector<int> buttons;
  } cases[] = {{LIECHAT_TEST_CONTENT, {1, 2, 1}}, {LIECHAT_LONG_CONTENT, {1, 1, 1, 1, 1, 1}}};
  for (const Case& c : cases) {
    GameRun run(1, c.content);
    ChatUIpanel& chat = run.Chat();
    run.BeginChat();
    ASSERT_TRUE(chat.LoadingText);
    eng::SceneObject& typing = *chat.LoadingText;
    const float spacing = chat.Contect->Object().GetComponent<eng::VerticalStack>()->spacing;
    eng::ui::Rect view = RectOf(*chat.ChatView);
    const float p = 0.01f;
    for (std::size_t turn = 0; turn < c.buttons.size(); ++turn) {
      std::string what = std::string(c.content) + ", turn " + std::to_string(turn + 1);
      run.Click(c.buttons[turn] == 1 ? *chat.Btn_Select1 : *chat.Btn_Select2);
      EXPECT_FALSE(typing.ActiveSelf()) << what << ": not before the reply's row";
      run.Run(0.35f);
      ASSERT_TRUE(typing.ActiveSelf()) << what;
      auto rows = Rows(chat);
      ChatMessage& reply = *rows.back();
      ASSERT_TRUE(reply.Player->ActiveSelf()) << what;
      eng::ui::Rect shown = eng::ui::WorldRect(typing), last = RectOf(*reply.GetComponent<eng::RectSize>());
      EXPECT_NEAR(Bottom(last) - Top(shown), spacing, p) << what << ": right under the last row";
      // The first row is the NPC's opening line, so its bubble and icon mark the columns to
      // compare with. The row just added is the player's and stands on the other side.
      EXPECT_NEAR(Left(shown), Left(RectOf(*rows.front()->NpcChatBg)), p) << what << ": in the NPC's bubble column";
      EXPECT_GT(Left(shown), Right(RectOf(*rows.front()->IconNpc))) << what << ": after the avatar column";
      EXPECT_GE(Bottom(shown), Bottom(view)) << what << ": in view";
      EXPECT_LE(Top(shown), Top(view)) << what << ": in view";
      // The answer's row takes the indicator's place in the conversation.
      float typingTop = Top(shown) - chat.Contect->Position().y;
      run.Run(2.0f);
      EXPECT_FALSE(typing.ActiveSelf()) << what;
      ASSERT_EQ(Rows(chat).size(), rows.size() + 1) << what;
      ChatMessage& answer = *Rows(chat).back();
      // Both tops are taken relative to the container, because the arriving row can scroll it;
      // world positions would then differ although the place in the conversation is the same.
      EXPECT_NEAR(Top(RectOf(*answer.GetComponent<eng::RectSize>())) - chat.Contect->Position().y, typingTop, p)
          << what;
      run.Run(1.0f);
    }
    if (std::string(c.content) == LIECHAT_LONG_CONTENT) {
      EXPECT_GT(chat.ChatView->MaxOffset(), 0) << "the level is longer than the view";
    }
  }
}

TEST(ChatEnding, TheLevelGrowsOnlyAfterTheWinPanelOpened) {
  GameRun run(1);
  ChatUIpanel& chat = run.Chat();
  run.BeginChat();
  // Stays -1 if the win panel is not activated at all, which the check for 1 below also catches.
  int levelWhenWinOpened = -1;
  struct Watch : eng::WorldObserver {
    int* seen;
    void ActiveChanged(eng::SceneObject& o, bool active) override {
      if (active && o.Name() == "WinPanel") *seen = PlayerData::Instance().CurLevel();
    }
  } watch;
  watch.seen = &levelWhenWinOpened;
  // The observer lives on this test's stack, so it has to be removed before the function returns.
  // No ASSERT may stand between adding and removing it, since that would return early.
  run.App().Engine().GetWorld().AddObserver(&watch);
  run.Click(*chat.Btn_Select1);
  run.Run(3.4f);
  run.Click(*chat.Btn_Select1);
  run.Run(4.4f);
  run.App().Engine().GetWorld().RemoveObserver(&watch);
  // The observer saw the old level at the moment the panel became active, while the record read
  // afterwards holds 2. Raising the level before opening the panel would make this value 2.
  EXPECT_EQ(levelWhenWinOpened, 1);
  EXPECT_EQ(run.Record()._level, 2);
  EXPECT_TRUE(UIManager::Instance().WinPanel->m_IsShowing);
  EXPECT_FALSE(chat.m_IsShowing);
}

struct BrokenCase {
  const char* folder;
  bool clickFirst;     // the fault is met when the first reply is taken
  const char* logged;  // in the error line, beside the level
};

class BrokenContent : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContent, LeavesTheLevelForTheLevelSelect) {
  const BrokenCase& c = GetParam();
  // Created before the GameRun so that messages logged while the content loads are caught too.
  eng::LogCapture log;
  GameRun run(1, std::string(LIECHAT_BROKEN_CONTENT) + "/" + c.folder);
  ChatUIpanel& chat = run.Chat();
  run.BeginChat();
  if (c.clickFirst) run.Click(*chat.Btn_Select1);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "level 1")) << c.folder;
  // The two texts are looked up separately; the fault's own detail tells a wrong error apart from
  // the expected one.
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, c.logged)) << c.folder;
  EXPECT_FALSE(chat.m_IsShowing);
  EXPECT_TRUE(UIManager::Instance().LevelPanel->m_IsShowing);
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokenContent,
                         ::testing::Values(BrokenCase{"broken-key", true,
                                                      "109"},  // answer 102 + 7 is missing
                                                               // 102's Index 2147483647 leads past every 32-bit key
                                           BrokenCase{"broken-index", true, "Index 2147483647"},
                                           BrokenCase{"broken-sprite", false, "RecallList index 9"}));

TEST(BrokenContentAtLoad, AnIndexPastEveryKeyIsNamedOnce) {
  eng::LogCapture log;
  // Reply 102 belongs to level 1 (102 / 100), while the run is on level 2 and takes no reply, so
  // the warning must come from loading the content and not from playing it.
  GameRun run(2, std::string(LIECHAT_BROKEN_CONTENT) + "/broken-index");
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "reply 102 has Index 2147483647, which does not lead forward"));
}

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
  // Closing the chat while the win panel is still open must not switch the loop back on: the panel
  // left open decides, not the one that closes.
  run.Chat().ClosePanel();
  EXPECT_FALSE(ad.canLoopBanner);
}

}  // namespace
