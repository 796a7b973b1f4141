// Every way through every shipped level, played through the chat panel: the
// rows are the path's lines in order, and the level ends on the panel its last
// line calls for.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "chat/ChatController.h"
#include "chat/ChatMessage.h"
#include "tests/support/game_run.h"

namespace {

struct Path {
  int level = 0;
  std::vector<int> buttons;              // 1 or 2 at each offer
  std::vector<std::size_t> shownBefore;  // rows on screen when each of them is offered
  std::vector<std::string> rows;         // "npc TEXT" / "player TEXT", as shown
  bool won = false;
};

// The paths as the records lay them out; a loop or a broken key is a content
// fault the content tests report, so here it only stops the walk.
void Walk(const std::map<int, Sheet1_DefaultConfig>& lines, Path path, int step, bool opening, std::vector<Path>& out) {
  auto at = [&](int s) -> const Sheet1_DefaultConfig* {
    auto it = lines.find(path.level * 100 + s);
    return it == lines.end() ? nullptr : &it->second;
  };
  auto reply = [&](Path p, int s, int button) {
    const auto* r = at(s);
    if (!r || !r->IsPlayer || r->Index <= 0 || p.rows.size() > 99) return;
    p.buttons.push_back(button);
    p.shownBefore.push_back(p.rows.size());
    p.rows.push_back("player " + r->Chat);
    Walk(lines, std::move(p), s + r->Index, false, out);
  };
  if (step == 0) {  // the level's start
    const auto* first = at(1);
    if (first && !first->IsPlayer) return Walk(lines, std::move(path), 1, true, out);
    reply(path, 1, 1);
    if (const auto* second = at(2); second && second->IsPlayer) reply(path, 2, 2);
    return;
  }
  const auto* npc = at(step);
  if (!npc || npc->IsPlayer) return;
  path.rows.push_back("npc " + npc->Chat);
  if (!opening && (npc->IsLast == 1 || npc->IsLast == 2)) {
    path.won = npc->IsLast == 1;
    out.push_back(std::move(path));
    return;
  }
  reply(path, step + 1, 1);
  if (npc->Num != 1) reply(path, step + 2, 2);
}

bool Shown(const eng::Component* c) { return c && c->Object().ActiveSelf(); }

std::vector<std::string> ShownRows(ChatUIpanel& chat) {
  std::vector<std::string> rows;
  for (auto& r : chat._chatMessages) {
    if (!r) continue;
    if (r->Npc && r->Npc->ActiveSelf()) rows.push_back("npc " + r->TextNpc->Text());
    if (r->Player && r->Player->ActiveSelf()) rows.push_back("player " + r->TextPlayer->Text());
  }
  return rows;
}

bool Ended() { return UIManager::Instance().WinPanel->m_IsShowing || UIManager::Instance().FailPanel->m_IsShowing; }

// Runs in steps of 0.05 s until `done`, for at most `seconds`; false when it never came.
template <class Done>
bool RunUntil(GameRun& run, float seconds, Done done) {
  for (float t = 0; t < seconds; t += 0.05f) {
    if (done()) return true;
    run.Frame(0.05f);
  }
  return done();
}

std::vector<Path> ShippedPaths(int& levels) {
  GameRun run(1, LIECHAT_SHIPPED_CONTENT);
  const auto& lines = ChatController::Instance().sheet1_DefaultDict;
  levels = static_cast<int>(ChatController::Instance().sheet2_DefaultDict.size());
  std::vector<Path> paths;
  for (int level = 1; level <= levels; ++level) {
    Path start;
    start.level = level;
    Walk(lines, start, 0, false, paths);
  }
  return paths;
}

TEST(ShippedPaths, EveryPathPlaysThroughThePanelToItsEnding) {
  int levels = 0;
  const std::vector<Path> paths = ShippedPaths(levels);
  ASSERT_GT(paths.size(), 300u);
  std::map<int, int> won, failed;
  for (const Path& p : paths) {
    SCOPED_TRACE("level " + std::to_string(p.level) + ", buttons " + [&] {
      std::string s;
      for (int b : p.buttons) s += std::to_string(b);
      return s;
    }());
    GameRun run(p.level, LIECHAT_SHIPPED_CONTENT);
    ChatUIpanel& chat = run.Chat();
    if (p.level != 1) chat.OpenPanel();  // a returning player starts on the level select
    run.BeginChat();
    bool stuck = false;
    for (std::size_t i = 0; i < p.buttons.size(); ++i) {
      eng::Button* button = (p.buttons[i] == 1 ? chat.Btn_Select1 : chat.Btn_Select2).get();
      // The replies come a moment after the line they answer.
      bool offered = RunUntil(run, 10, [&] { return ShownRows(chat).size() >= p.shownBefore[i]; });
      RunUntil(run, 1.2f, [] { return false; });
      if (!offered || !Shown(button)) {
        ADD_FAILURE() << "offer " << i + 1 << " never came";
        stuck = true;
        break;
      }
      run.Click(*button);
    }
    if (stuck) continue;
    // The rows are read before the panel closes on the ending.
    RunUntil(run, 10, [&] { return ShownRows(chat).size() >= p.rows.size(); });
    EXPECT_EQ(ShownRows(chat), p.rows);
    ASSERT_TRUE(RunUntil(run, 10, Ended)) << "the level did not end";
    EXPECT_EQ(UIManager::Instance().WinPanel->m_IsShowing, p.won);
    EXPECT_EQ(UIManager::Instance().FailPanel->m_IsShowing, !p.won);
    ++(p.won ? won : failed)[p.level];
  }
  ASSERT_EQ(levels, 80);
  for (int level = 1; level <= levels; ++level) {
    EXPECT_GT(won[level], 0) << "level " << level << " was never won";
    EXPECT_GT(failed[level], 0) << "level " << level << " was never lost";
  }
}

}  // namespace
