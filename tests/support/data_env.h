#pragma once
// A private file root for each test: a fresh temporary folder that is the
// desktop's persistent data folder, with its own preferences file and content
// overlay. Everything global the data layer reads is put back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/base/platform.h"
#include "engine/base/prefs.h"
#include "engine/base/resources.h"

namespace datatest {

std::string ReadBytes(const std::filesystem::path& file);                      // fails the test when unreadable
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);  // makes folders

class DataEnv : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The file root (RootPath() without its final '/').
  const std::filesystem::path& Root() const { return data_; }
  // A folder that is searched for resources before the built-in content.
  const std::filesystem::path& Content() const { return content_; }
  const std::filesystem::path& Scratch() const { return temp_; }

 private:
  std::filesystem::path temp_, data_, content_;
  eng::PlatformKind savedKind_{};
  std::string savedPersistent_, savedApplication_;
  std::filesystem::path savedBuiltin_;
};

}  // namespace datatest
