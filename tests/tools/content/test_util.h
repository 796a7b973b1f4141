// Helpers shared by the content tool tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tools/content/asset.h"

namespace content::test {

// Supplies the content tests with input: fixtures from the folder that CONTENT_FIXTURES names, a
// small level as text, and a scratch folder that lives as long as its TempDir.
inline std::filesystem::path Fixture(const std::string& name) { return std::filesystem::path(CONTENT_FIXTURES) / name; }

inline ChatAsset LoadFixture(const std::string& name) {
  auto p = Fixture(name);
  return ParseChatAsset(ReadFile(p), p.string());
}

// A fresh folder under the system temp folder, removed with the object.
class TempDir {
 public:
  // Needs a running test, whose suite and name form the folder name. Two objects in one test would
  // share the folder, and the second would empty it.
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("liechat-content-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor, which would end
    // the process.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path Write(const std::string& rel, const std::string& text) const {
    auto p = path_ / rel;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

 private:
  std::filesystem::path path_;
};

// The format's own example level.
inline const char* kLateLevel = R"(# A line whose first non-blank character is '#' is a comment.
title: 迟到的理由
npc: 王经理
npc-icon: 3
player-icon: 0

npc 小李，你怎么又迟到了？
  truth 我睡过头了，对不起。
    npc 诚实是好事。下不为例。
      win
  lie 地铁出故障了。
    npc 巧了，我今天也坐地铁，一路顺畅。
      fail
)";

}  // namespace content::test
