// The device identifier: stable per data folder, never lost to a bad file.
#include "engine/base/platform.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class DeviceId : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("liechat-device-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Loading sets the identifier for the whole process and Device() reports it, so each call here
  // replaces the result of the one before.
  std::string Load(const fs::path& folder) {
    eng::Platform::LoadDeviceIdentifier(folder);
    return eng::Platform::Device().uniqueIdentifier;
  }
  std::string Saved() {
    std::string line;
    // A missing file leaves the line empty, which then differs from any identifier of 32
    // characters.
    std::getline(std::ifstream(dir / "device-id"), line);
    return line;
  }
  fs::path dir;
};

TEST_F(DeviceId, MadeOnceThenReadBack) {
  std::string first = Load(dir);
  ASSERT_EQ(first.size(), 32u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(Saved(), first);
  // The second load has to take the identifier from the file; making a new one would give a
  // different value.
  EXPECT_EQ(Load(dir), first);

  fs::path other = dir / "other";
  fs::create_directories(other);
  EXPECT_NE(Load(other), first) << "another data folder is another device";
}

TEST_F(DeviceId, AFileThatHoldsNoIdIsReplaced) {
  // No text, too few characters, letters that are not hexadecimal digits, and 40 digits where 32
  // are wanted.
  const std::string cases[] = {"", "short", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ", std::string(40, 'a')};
  for (const std::string& bad : cases) {
    std::ofstream(dir / "device-id") << bad;
    std::string id = Load(dir);
    EXPECT_EQ(id.size(), 32u) << bad;
    EXPECT_EQ(Saved(), id) << bad;
  }
}

TEST_F(DeviceId, AFolderThatCannotBeMadeStillGivesAnIdForThisRun) {
  std::ofstream(dir / "plain-file") << "x";  // not even root makes a folder below a file
  // The path runs through a regular file, so nothing can be saved there. The identifier then lives
  // in memory only, and Device() must report the one just made.
  std::string id = Load(dir / "plain-file");
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(eng::Platform::Device().uniqueIdentifier, id);
}

}  // namespace
