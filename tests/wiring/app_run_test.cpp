// The game executable as a user starts it: ended by a signal, given a bad
// --seed, or driven by a scenario whose times the virtual clock cannot reach.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class AppRun : public ::testing::Test {
 protected:
  AppRun() {
    dir = fs::path(LIECHAT_FRONTEND_OUT) /
          ("app-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  // Starts a program; its standard error goes to the file "stderr", and
  // `fd3`, when given, becomes its descriptor 3.
  pid_t Spawn(std::vector<std::string> args, const std::vector<std::string>& env = {}, int fd3 = -1) {
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment(env);
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);  // the first of a name wins
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }
  // liechat with its data folder and transcript here; on a scenario unless it is empty.
  pid_t Start(const std::string& scenario, std::vector<std::string> extra = {},
              const std::vector<std::string>& env = {}) {
    std::vector<std::string> args = {LIECHAT_EXE, "--data-dir", (dir / "data").string(), "--transcript",
                                     (dir / "transcript").string()};
    if (!scenario.empty() || extra.empty()) {
      std::ofstream(dir / "run.scn") << scenario;
      args.insert(args.end(), {"--script", (dir / "run.scn").string()});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return Spawn(args, env);
  }
  int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
  std::string Transcript() const { return ReadText(dir / "transcript"); }
  std::string Save() const { return ReadText(dir / "data" / "PlayerData"); }
  // Sends `signo` once the game scene is loaded (the record with it, as the
  // transcript shows), then expects the quit save and the end by that signal.
  void StopWhenPlaying(pid_t pid, int signo) {
    ASSERT_GT(pid, 0);
    // A guard against a run that never gets there, not a timing check.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (Transcript().find(" scene loaded 1") == std::string::npos && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(Transcript().find(" scene loaded 1"), std::string::npos) << Transcript() << ReadText(dir / "stderr");
    EXPECT_EQ(Save(), "{}\n") << "nothing saved before the signal";
    ASSERT_EQ(kill(pid, signo), 0);
    int status = Wait(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signo) << strsignal(signo) << ": status " << status;
    EXPECT_TRUE(Save().starts_with("{\"_isA\":true,\"_level\":1,")) << strsignal(signo) << ": " << Save();
    EXPECT_NE(Transcript().find(" save PlayerData "), std::string::npos) << strsignal(signo);
  }
  void Fresh() {
    fs::remove_all(dir / "data");
    fs::remove(dir / "transcript");
  }
  fs::path dir;
};

// The scenario waits long enough to be stopped well before it ends.
TEST_F(AppRun, ASignalEndsAHeadlessRunWithTheQuitSave) {
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
    Fresh();
    StopWhenPlaying(Start("wait 100000\n"), signo);
  }
}

// The window on a display of its own (Xvfb); SDL would answer SIGINT and
// SIGTERM by itself, SIGHUP not.
TEST_F(AppRun, ASignalEndsAWindowedRunWithTheQuitSave) {
#if !LIECHAT_WINDOW
  GTEST_SKIP() << "this build has no window (SDL2 was not found)";
#endif
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t xvfb = Spawn({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "800x1400x24"}, {}, pipeFds[1]);
  close(pipeFds[1]);
  std::string display;
  char c;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') display += c;
  close(pipeFds[0]);
  if (xvfb < 0 || display.empty()) {
    if (xvfb > 0) kill(xvfb, SIGTERM), Wait(xvfb);
    GTEST_SKIP() << "no Xvfb to open a window on (scripts/deps installs it)";
  }
  for (int signo : {SIGHUP, SIGTERM, SIGINT}) {
    Fresh();
    StopWhenPlaying(Start("", {"--seed", "1"}, {"DISPLAY=:" + display, "SDL_AUDIODRIVER=dummy"}), signo);
  }
  kill(xvfb, SIGTERM);
  Wait(xvfb);
}

TEST_F(AppRun, ABadSeedIsRefusedSayingWhatASeedIs) {
  for (std::string seed : {"", "-1", "18446744073709551616", "1.5", "0x10", " 7", "seven"}) {
    int status = Wait(Start("", {"--seed", seed}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "[" << seed << "]";
    EXPECT_NE(ReadText(dir / "stderr").find("0 to 18446744073709551615"), std::string::npos) << "[" << seed << "]";
  }
  for (std::string seed : {"0", "18446744073709551615"}) {
    int status = Wait(Start("quit\n", {"--seed", seed}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seed << ": " << ReadText(dir / "stderr");
  }
}

// The parser refuses single times beyond the clock; the run refuses their sum.
TEST_F(AppRun, AScenarioThatWouldRunTheClockPastItsEndStopsAtThatLine) {
  int status = Wait(Start("frame 999999999\nframe 1\nstate\n"));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(Transcript().find("log error scenario line 2 (frame): the virtual clock would go past its end"),
            std::string::npos)
      << Transcript();
  EXPECT_EQ(Transcript().find(" state "), std::string::npos) << "the run stops there";
}

TEST_F(AppRun, AnEmptyDataDirIsAUsageError) {
  int status = Wait(Spawn({LIECHAT_EXE, "--data-dir", "", "--script", "-"}));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_NE(ReadText(dir / "stderr").find("--data-dir \"\" names no folder"), std::string::npos)
      << ReadText(dir / "stderr");
}

// Every write of the transcript fails: the run stops (a scenario of 100,000 s
// would otherwise run on), ends non-zero, and says so once, naming the file.
TEST_F(AppRun, ATranscriptThatCannotBeWrittenEndsTheRunNamingItOnce) {
  std::ofstream(dir / "run.scn") << "wait 100000\n";
  int status = Wait(Spawn({LIECHAT_EXE, "--data-dir", (dir / "data").string(), "--transcript", "/dev/full", "--script",
                           (dir / "run.scn").string()}));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  const std::string err = ReadText(dir / "stderr");
  const std::string said = "cannot write the transcript to /dev/full";
  auto at = err.find(said);
  EXPECT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find("/dev/full", at + said.size()), std::string::npos) << "named once: " << err;
}

// The record cannot be written (a folder stands in its place): each save is
// an error in the log, the game goes on, the run ends non-zero, and in a
// desktop host's window the player is told once.
TEST_F(AppRun, AFailedSaveIsAnErrorAndEndsAScriptedRunNonZero) {
  for (std::string host : {"recording", "desktop"}) {
    Fresh();
    fs::create_directories(dir / "data" / "PlayerData");
    int status = Wait(Start("wait 4\nfocus false\nfocus true\nframe\nstate\n", {"--host", host}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << host << ": " << status;
    EXPECT_NE(ReadText(dir / "stderr").find("saves failed"), std::string::npos)
        << host << ": " << ReadText(dir / "stderr");
    const std::string t = Transcript();
    std::size_t errors = 0;
    for (std::size_t at = 0; (at = t.find("log error cannot save PlayerData", at)) != std::string::npos; ++at) ++errors;
    EXPECT_EQ(errors, 3u) << host << " (the first {} and the two focus saves): " << t;
    EXPECT_NE(t.find(" panels ChatUIpanel"), std::string::npos) << host << ": the game goes on: " << t;
    const std::string toast = "desktop host: toast 进度未能保存，稍后会再试";
    auto first = t.find(toast);
    if (host == "desktop") {
      EXPECT_NE(first, std::string::npos) << t;
      EXPECT_EQ(t.find(toast, first + 1), std::string::npos) << "told once: " << t;
    } else {
      EXPECT_EQ(first, std::string::npos) << t;
    }
  }
}

}  // namespace
