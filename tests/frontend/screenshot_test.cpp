// `liechat --script` drawing pictures: the `screenshot FILE` command and
// `--screenshot FILE`, with no display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "frontend/capture.h"

namespace front {
namespace {

namespace fs = std::filesystem;

// Runs the built program as a child process on a small scenario file and judges it by its exit
// status, its transcript and the pictures it leaves. The constructor gives each test an empty
// folder, Run writes the scenario there and starts the program, and Transcript and
// ExpectDrawnScreen then read what came out, so they are of use only after Run.
class Screenshots : public ::testing::Test {
 protected:
  Screenshots() {
    dir = fs::path(LIECHAT_FRONTEND_OUT) /
          ("shots-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears pictures from an earlier run, which would otherwise pass for new ones.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // Exit status of liechat on a scenario.
  int Run(const std::string& scenario, const std::string& extra = "") {
    std::ofstream(dir / "run.scn") << scenario;
    // The command goes through the shell, hence the quotes around paths. The extra text is added
    // as it is, so callers quote their own.
    std::string cmd = "SDL_VIDEODRIVER=dummy '" + std::string(LIECHAT_EXE) + "' --script '" +
                      (dir / "run.scn").string() + "' --data-dir '" + (dir / "data").string() +
                      "' --seed 1 --transcript '" + (dir / "transcript").string() + "' " + extra;
    int status = std::system(cmd.c_str());
    // A child ended by a signal has no exit status; -1 matches neither the 0 nor the 1 the tests
    // expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Transcript() {
    std::ifstream in(dir / "transcript");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // A picture of the whole reference screen with something drawn on it.
  static void ExpectDrawnScreen(const fs::path& file) {
    ASSERT_TRUE(fs::exists(file)) << file;
    Picture p = LoadPng(file);
    EXPECT_EQ(p.width, 720);
    EXPECT_EQ(p.height, 1280);
    std::set<std::uint32_t> colours;
    // Looks at every 97th pixel, about 9500 of the 921600. A step that shares no factor with the
    // width of 720 moves across the columns from row to row.
    for (std::size_t i = 0; i < p.rgba.size(); i += std::size_t{4} * 97)
      colours.insert(p.rgba[i] | p.rgba[i + 1] << 8 | p.rgba[i + 2] << 16);
    EXPECT_GT(colours.size(), 16u) << file << " is (nearly) one colour";
  }

  fs::path dir;
};

TEST_F(Screenshots, TheCommandDrawsTheSceneAsItStandsAndRunsNoFrame) {
  ASSERT_EQ(Run("wait 0.5\nscreenshot " + (dir / "start.png").string() + "\nstate\n"), 0) << Transcript();
  ExpectDrawnScreen(dir / "start.png");
  // The state line carries the time: still that of the last frame run.
  EXPECT_NE(Transcript().find("0.500 state "), std::string::npos) << Transcript();
}

TEST_F(Screenshots, TheOptionDrawsTheSceneAfterTheScenario) {
  ASSERT_EQ(Run("wait 3.5\n", "--screenshot '" + (dir / "end.png").string() + "'"), 0) << Transcript();
  ExpectDrawnScreen(dir / "end.png");
}

TEST_F(Screenshots, AnUnwritableFileStopsTheRunNamingTheLine) {
  // The setup emptied the folder, so this parent is surely missing and the picture cannot be
  // written.
  fs::path bad = dir / "no-such-folder" / "x.png";
  EXPECT_EQ(Run("wait 0.1\nscreenshot " + bad.string() + "\nwait 1\nstate\n"), 1);
  std::string t = Transcript();
  EXPECT_NE(t.find("log error scenario line 2 (screenshot): cannot write the picture " + bad.string()),
            std::string::npos)
      << t;
  // An empty transcript would pass this check too; the one above rules that out.
  EXPECT_EQ(t.find(" state "), std::string::npos) << "the run went on after the failed line";
}

}  // namespace
}  // namespace front
