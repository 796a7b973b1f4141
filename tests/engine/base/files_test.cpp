// File service and atomic writes: what the game's stores stand on.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/base/atomic_file.h"
#include "engine/base/files.h"

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("liechat-files-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void Touch(const fs::path& p, const std::string& text = "x") { std::ofstream(p) << text; }
  fs::path dir;
};

// Gives the id of a process that has ended. The wait matters: until the parent collects it, an
// ended child still holds its id and would look alive to a check by id.
pid_t DeadPid() {
  pid_t child = ::fork();
  // _exit leaves without running the exit handlers or flushing the buffers that the child
  // inherited from the test program.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(FilesTest, ASaveSweepsTheTemporariesOfDeadWritersOnly) {
  // The names follow one pattern: a dot, the target's name, ".tmp-", the writer's process id and a
  // number. The three files differ in whether the writer lives and in which file they belong to.
  std::string dead = ".PlayerData.tmp-" + std::to_string(DeadPid()) + "-3";
  std::string mine = ".PlayerData.tmp-" + std::to_string(::getpid()) + "-99";
  std::string other = ".Other.tmp-" + std::to_string(DeadPid()) + "-0";
  for (const auto& name : {dead, mine, other}) Touch(dir / name);
  // The save itself does the sweeping; no separate call asks for it.
  eng::WriteFileAtomically(dir / "PlayerData", "{}\n");
  EXPECT_FALSE(fs::exists(dir / dead));
  EXPECT_TRUE(fs::exists(dir / mine));   // this process may still be writing it
  EXPECT_TRUE(fs::exists(dir / other));  // another file's
  std::string error;
  EXPECT_EQ(eng::files::ReadBytes(dir / "PlayerData", error), "{}\n");
}

TEST_F(FilesTest, ReadFailuresSayWhy) {
  std::string error;
  EXPECT_FALSE(eng::files::ReadBytes(dir / "missing", error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  EXPECT_FALSE(eng::files::ReadBytes(dir, error));  // a folder
  EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
}

TEST_F(FilesTest, MoveAsideNeverOverwritesAnEarlierOne) {
  Touch(dir / "PlayerData", "one");
  auto first = eng::files::MoveAside(dir / "PlayerData", "bad");
  Touch(dir / "PlayerData", "two");
  // "PlayerData.bad" is taken by now, so the second file gets the suffix "-2" and the first keeps
  // its text.
  auto second = eng::files::MoveAside(dir / "PlayerData", "bad");
  EXPECT_EQ(first.filename(), "PlayerData.bad");
  EXPECT_EQ(second.filename(), "PlayerData.bad-2");
  std::string error;
  EXPECT_EQ(eng::files::ReadBytes(first, error), "one");
  EXPECT_EQ(eng::files::ReadBytes(second, error), "two");
  EXPECT_FALSE(eng::files::Exists(dir / "PlayerData"));
}

TEST_F(FilesTest, RemovalAndCopiesRefuseWhatTheyMustNotTouch) {
  fs::create_directories(dir / "sub");
  // A missing file counts as removed already, while a folder is refused even when it is empty.
  EXPECT_NO_THROW(eng::files::RemoveFile(dir / "absent"));
  EXPECT_THROW(eng::files::RemoveFile(dir / "sub"), fs::filesystem_error);
  Touch(dir / "a", "new");
  Touch(dir / "b", "old");
  // The last argument says whether an existing target may be replaced. With false the copy throws.
  EXPECT_THROW(eng::files::CopyFile(dir / "a", dir / "b", false), fs::filesystem_error);
  eng::files::CopyFile(dir / "a", dir / "b", true);
  std::string error;
  EXPECT_EQ(eng::files::ReadBytes(dir / "b", error), "new");
  Touch(dir / "sub" / "c");
  // Files go at every depth shown here, "a" and "b" as well as "sub/c", but the folder "sub"
  // itself stays.
  eng::files::RemoveFilesBelow(dir);
  EXPECT_TRUE(eng::files::Files(dir).empty());
  EXPECT_TRUE(eng::files::IsFolder(dir / "sub"));
  EXPECT_TRUE(eng::files::Files(dir / "sub").empty());
}

}  // namespace
