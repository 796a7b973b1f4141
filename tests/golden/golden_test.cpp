// Golden pictures: each case plays a short scenario on its own small content
// (content/, one level of its own) and draws the screen it reaches; the
// picture, at half size, must match pictures/NAME.png within a small
// tolerance. On a mismatch NAME-actual.png and NAME-diff.png (bright where
// they differ) are written to the build folder and named in the failure.
//
// After a deliberate change to a screen, look at the new pictures and write
// them with scripts/update-goldens (LIECHAT_UPDATE_GOLDEN=1).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/capture.h"
#include "tests/support/golden.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDir = LIECHAT_GOLDEN_DIR;
const fs::path kOut = LIECHAT_GOLDEN_OUT;
// A pixel is off when one of its channels is off by more than this...
constexpr int kChannelTolerance = 24;
// ...and a picture when more than this share of its pixels are (glyph edges
// may come out a little differently from another FreeType build).
constexpr double kOutlierShare = 0.002;

struct Golden {
  std::string name;
  std::string host;        // "recording": the game alone; "desktop": with the host's ads and screens
  std::string playerData;  // the save the run starts from; empty: a new player
  std::string scenario;    // ends where the picture is taken
};

// A player on that level with that many hearts.
std::string Level(int level, int coin) {
  return R"({"_isA":true,"_level":)" + std::to_string(level) + R"(,"Coin":)" + std::to_string(coin) +
         R"(,"_TurnLevel":false,"_SaveLevel":1,"_PlayGameTotalTime":5,"_TotalTime":300,"TimeEventDict":{},)"
         R"("LevelStartOnceDict":{},"_isFirstPlayGameAndStart":false,"_isFirstPlayGameAndLoadChatPanel":false,)"
         R"("_isFirstPlayGameAndLoadWinPanel":false,"_isFirstPlayGameAndLoadFailPanel":false,)"
         R"("_isFirstPlayGameAndLoadResultPanel":false})";
}

const std::string kRich = Level(9, 25), kPoor = Level(9, 5);

// The fixture level up to its choice: three one-button replies, then two buttons.
constexpr const char* kToTheChoice =
    "wait 4.5\ntap\nwait 1\n"
    "click ChatUIpanel/Btn_Select1\nwait 3.5\n"
    "click ChatUIpanel/Btn_Select1\nwait 3.5\n"
    "click ChatUIpanel/Btn_Select1\nwait 3.5\n";
const std::string kWon = std::string(kToTheChoice) + "click ChatUIpanel/Btn_Select1\nwait 4.5\n";

const Golden kGoldens[] = {
    {"start", "recording", "", "wait 0.5\n"},
    {"chat_tip", "recording", "", "wait 4.5\n"},
    {"chat_rows", "recording", "", kToTheChoice},
    // The NPC typing its answer: the indicator under the reply just sent.
    {"chat_typing", "recording", "", "wait 4.5\ntap\nwait 1\nclick ChatUIpanel/Btn_Select1\nwait 1\n"},
    {"level_select_9", "recording", kRich, "wait 3.5\n"},
    // A page back from level 45: passed levels, each with who its chat is with.
    {"level_select_page", "recording", Level(45, 25), "wait 3.5\nclick LevelPanel/PagePrev\n"},
    // 开始 held down: the picture is taken between the press and the release.
    {"button_held", "recording", kRich, "wait 3.5\ntap 360 1110\n"},
    {"win_panel", "desktop", "", kWon},
    {"result_hearts_flying", "recording", "", kWon + "click WinPanel/Btn\nwait 1\nclick ResultPanel/Btn\nwait 0.6\n"},
    {"challenge_hearts", "desktop", kRich, "wait 3.5\nclick LevelPanel/LevelButton1\nwait 0.5\n"},
    {"challenge_video", "desktop", kPoor, "wait 3.5\nclick LevelPanel/LevelButton1\nwait 0.5\n"},
    {"rewarded_video", "desktop", kPoor,
     "wait 3.5\nclick LevelPanel/LevelButton1\nclick TurnLevelPanel/Btn_Continue\nwait 5\n"},
    {"exit_dialog", "desktop", kRich, "wait 3.5\nkey back\nwait 0.5\n"},
    // The timed large native card over the chat: at the top, the replies free.
    {"chat_loop_native", "desktop", "", std::string(kToTheChoice) + "wait 28\n"},
};

// Half size, each pixel the mean of four: small files, and a little
// forgiving of single-pixel edges.
front::Picture Half(const front::Picture& p) {
  front::Picture h{p.width / 2, p.height / 2, {}};
  h.rgba.resize(static_cast<std::size_t>(h.width) * h.height * 4);
  for (int y = 0; y < h.height; ++y)
    for (int x = 0; x < h.width; ++x)
      for (int k = 0; k < 4; ++k) {
        int sum = p.At(2 * x, 2 * y)[k] + p.At(2 * x + 1, 2 * y)[k] + p.At(2 * x, 2 * y + 1)[k] +
                  p.At(2 * x + 1, 2 * y + 1)[k];
        h.rgba[(static_cast<std::size_t>(y) * h.width + x) * 4 + k] = static_cast<std::uint8_t>((sum + 2) / 4);
      }
  return h;
}

class Goldens : public ::testing::TestWithParam<Golden> {};

TEST_P(Goldens, MatchTheirPicture) {
  const Golden& g = GetParam();
  fs::path run = kOut / ("run-" + g.name);
  fs::remove_all(run);
  fs::create_directories(run / "data");
  if (!g.playerData.empty()) std::ofstream(run / "data" / "PlayerData") << g.playerData;
  fs::path shot = run / "shot.png";
  std::ofstream(run / "run.scn") << g.scenario << "screenshot " << shot.string() << "\n";
  std::string cmd = std::string("'") + LIECHAT_EXE + "' --script '" + (run / "run.scn").string() + "' --data-dir '" +
                    (run / "data").string() + "' --content '" + (kDir / "content").string() + "' --host " + g.host +
                    " --seed 1 --transcript '" + (run / "transcript").string() + "' 2>'" + (run / "stderr").string() +
                    "'";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << "\nsee " << run;
  front::Picture got = Half(front::LoadPng(shot));

  goldentest::ExpectMatches(got, kDir / "pictures" / (g.name + ".png"), kOut, g.name,
                            {kChannelTolerance, kOutlierShare}, "run scripts/update-goldens " + g.name);
}

INSTANTIATE_TEST_SUITE_P(Screens, Goldens, ::testing::ValuesIn(kGoldens),
                         [](const auto& info) { return info.param.name; });

}  // namespace
