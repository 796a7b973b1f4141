// With the desktop host's ads up, on the shipped content and ad plan, every
// pixel of each reply button and of 开始 takes a tap for that button: the
// banner strip, the panels' native cards and the timed large card never lie
// over them. Each button's rectangle comes from the scenario command `where`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/ui/widgets.h"
#include "wiring/game_app.h"
#include "wiring/scenario/runner.h"
#include "wiring/scenario/scenario.h"
#include "wiring/scenario/transcript.h"

namespace {

namespace fs = std::filesystem;

class TapsReach : public ::testing::Test {
 protected:
  // A player at `level` with `hearts`, or a new player at level 0.
  void Start(int level = 0, int hearts = 0) {
    dir = fs::temp_directory_path() / ("liechat-taps-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (level > 0)
      std::ofstream(dir / "PlayerData") << R"({"_level":)" << level << R"(,"Coin":)" << hearts
                                        << R"(,"_isFirstPlayGameAndStart":false})";
    eng::Log::SetConsoleEnabled(false);
    AppOptions options;
    options.dataDir = dir.string();
    options.host = "desktop";
    options.seed = 1;
    app = std::make_unique<GameApp>(options);
    transcript = std::make_unique<scenario::Transcript>(out, app->Engine(), app->Control(), app->Audio(), dir);
    runner = std::make_unique<scenario::Runner>(*app, *transcript);
    app->Start();
  }
  ~TapsReach() override {
    runner.reset();
    transcript.reset();
    app.reset();
    eng::Log::SetConsoleEnabled(true);
    fs::remove_all(dir);
  }

  void Run(const std::string& lines) {
    std::istringstream in(lines);
    ASSERT_TRUE(runner->Run(scenario::Parse(in))) << out.str();
  }
  // The last transcript line that says what `where PATH` found.
  std::string Where(const std::string& path) {
    Run("where " + path + "\n");
    std::string text = out.str(), last;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (line.find(" where " + path + " ") != std::string::npos) last = line;
    return last.substr(last.find(" where " + path + " ") + 7 + path.size() + 1);
  }
  // Every pixel of the shown button PATH reaches it; `what` names the moment.
  void EveryPixelReaches(const std::string& path, const std::string& what) {
    std::istringstream rect(Where(path));
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(rect >> x >> y >> w >> h) << what << ": " << path << " is not shown";
    eng::Button* button = eng::ui::FindByPath(path)->GetComponent<eng::Button>();
    ASSERT_NE(button, nullptr) << path;
    ASSERT_TRUE(button->CanClick()) << what << ": " << path << " takes no clicks now";
    int missed = 0;
    std::string first;
    for (int py = y; py < y + h; ++py)
      for (int px = x; px < x + w; ++px) {
        eng::Vec2 at = eng::Input::ScreenToWorld({px + 0.5f, py + 0.5f});
        if (eng::ui::ButtonAt(at) == button) continue;
        if (missed++ == 0) {
          eng::SceneObject* hit = eng::ui::HitTest(at);
          first = std::to_string(px) + "," + std::to_string(py) + " reaches " + (hit ? hit->Path() : "nothing");
        }
      }
    EXPECT_EQ(missed, 0) << what << ": " << missed << " of " << w * h << " pixels of " << path
                         << " miss it; the first, " << first;
  }

  fs::path dir;
  std::ostringstream out;
  std::unique_ptr<GameApp> app;
  std::unique_ptr<scenario::Transcript> transcript;
  std::unique_ptr<scenario::Runner> runner;
};

// Level 1 begins: the banner strip is up from the chat's first frame.
constexpr const char* kToTheReplies = "wait 4.5\ntap\nwait 1.5\n";
// The lie of level 1 is the first reply; the fail card follows 4.3 s after it.
constexpr const char* kLoseLevel1 = "click ChatUIpanel/Btn_Select1\nwait 5\n";

TEST_F(TapsReach, TheRepliesInAChatAndAfterTryingAgain) {
  Start();
  Run(kToTheReplies);
  EveryPixelReaches("ChatUIpanel/Btn_Select1", "a new player's first chat");
  EveryPixelReaches("ChatUIpanel/Btn_Select2", "a new player's first chat");
  Run(kLoseLevel1);
  ASSERT_NE(eng::ui::FindByPath("DesktopHost/NativeAD_L"), nullptr) << "the fail card's large ad should be up";
  Run(std::string("click FailPanel/Btn\n") + kToTheReplies);  // 再试一次
  EveryPixelReaches("ChatUIpanel/Btn_Select1", "after 再试一次");
  EveryPixelReaches("ChatUIpanel/Btn_Select2", "after 再试一次");
}

TEST_F(TapsReach, TheRepliesWithTheTimedCardUp) {
  Start();
  Run(std::string(kToTheReplies) + "wait 38\n");
  ASSERT_NE(eng::ui::FindByPath("DesktopHost/NativeAD_L"), nullptr) << "the timed card should be up by 43 s";
  EveryPixelReaches("ChatUIpanel/Btn_Select1", "the timed card up");
  EveryPixelReaches("ChatUIpanel/Btn_Select2", "the timed card up");
}

TEST_F(TapsReach, TheRepliesOfAHeartPaidChallengeAndStartAfterLosingIt) {
  Start(2, 25);
  Run("wait 3.5\n");
  EveryPixelReaches("LevelPanel/Btn", "the level select");
  Run(std::string("click LevelPanel/LevelButton1\nwait 0.5\nclick TurnLevelPanel/Btn_Continue\n") + kToTheReplies);
  EveryPixelReaches("ChatUIpanel/Btn_Select1", "a challenge paid with hearts");
  EveryPixelReaches("ChatUIpanel/Btn_Select2", "a challenge paid with hearts");
  Run(std::string(kLoseLevel1) + "click FailPanel/Btn\nwait 0.5\n");
  EveryPixelReaches("LevelPanel/Btn", "after a lost challenge");
}

}  // namespace
