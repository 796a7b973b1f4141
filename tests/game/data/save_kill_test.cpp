// A process killed at any moment of a save leaves a player file that is one
// of the records it was writing, never a mix or a torn file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/PlayerData.h"
#include "tests/support/data_env.h"

namespace {

using datatest::ReadBytes;

// Records of very different sizes, so that a file cut short or mixed from
// two writes cannot pass for any of them.
PlayerDataParam Variant(int k) {
  PlayerDataParam r;
  r._level = 100 + k;
  r.Coin = k * 1000;
  r._TotalTime = k * 61;
  r._isA = k % 2 == 0;
  for (int i = 0; i < k * 40; ++i) {
    r.TimeEventDict["Milestone_" + std::to_string(k) + "_" + std::to_string(i)] =
        "Milestone_" + std::to_string(k) + "_" + std::to_string(i);
    r.LevelStartOnceDict[i] = i;
  }
  return r;
}

constexpr int kVariants = 5;

[[noreturn]] void SaveForever(int readyFd) {
  PlayerData data;
  for (long n = 0;; ++n) {
    data.playerData = Variant(static_cast<int>(n % kVariants));
    data.SavePlayerData();
    if (n == kVariants) {
      char one = 1;
      if (write(readyFd, &one, 1) != 1) _exit(3);
    }
  }
}

class SaveKillTest : public datatest::DataEnv {};

TEST_F(SaveKillTest, KilledWhileSavingLeavesOneOfTheWrittenRecords) {
  eng::Log::SetConsoleEnabled(false);
  std::vector<std::string> written;
  for (int k = 0; k < kVariants; ++k) written.push_back(PlayerData::ToJson(Variant(k)) + "\n");

  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> pause(0, 4000);  // microseconds after the child is saving
  const auto file = Root() / "PlayerData";
  const int kRuns = 150;
  for (int run = 0; run < kRuns; ++run) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      SaveForever(pipeFds[1]);
    }
    close(pipeFds[1]);
    char ready = 0;
    ASSERT_EQ(read(pipeFds[0], &ready, 1), 1) << "the saving process did not start";
    close(pipeFds[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "run " << run;

    const std::string left = ReadBytes(file);
    bool known = false;
    for (const auto& w : written) known = known || left == w;
    ASSERT_TRUE(known) << "run " << run << ": the file holds " << left.size() << " bytes that no save wrote";
    PlayerDataParam decoded;
    std::string why;
    ASSERT_TRUE(PlayerData::FromJson(left, decoded, why)) << why;
  }
  eng::Log::SetConsoleEnabled(true);
}

}  // namespace
