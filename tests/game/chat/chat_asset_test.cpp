// The game's load of the chat asset: the reader the content tool uses too, so a
// file either tool refuses is refused here with the same words.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "chat/ChatAssetReader.h"
#include "chat/Chat_DataConfig.h"
#include "engine/base/resources.h"

namespace {

namespace fs = std::filesystem;

// Writes small JSON documents into a private temporary folder, loads them through
// Chat_DataConfig::Load, and checks what a good one turns into and the exact words that refuse a
// bad one. The folder is mounted as a resource overlay, so the name "AssetConfig/Chat" finds the
// Chat.json a test has just written; Write therefore has to come before Load. The overlay list
// outlives a single test, so it is emptied on both sides of one.
class ChatAssetLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("liechat-chat-asset-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The same seed and test name give the same path, so files left by an interrupted run are
    // cleared first; a missing folder is no error here.
    fs::remove_all(root_);
    fs::create_directories(root_ / "AssetConfig");
    eng::Resources::ClearOverlays();
    eng::Resources::AddOverlay(root_);
  }
  void TearDown() override {
    eng::Resources::ClearOverlays();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // The stream is a temporary, so the file is flushed and closed before this returns and Load can
  // read it at once. The returned path is what a refusal message begins with.
  std::string Write(const std::string& text) {
    fs::path p = root_ / "AssetConfig" / "Chat.json";
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  fs::path root_;
};

// Ids come as 102, 101, 103 and Sheet2 stands before Sheet1, so sorting by Id would fail the test.
// Fields left out read as 0, false or "", and the unknown member Other is skipped although it
// holds a null.
TEST_F(ChatAssetLoad, KeepsListOrderAndDefaults) {
  Write(R"({"Sheet2_DefaultConfigList":[{"Id":2,"Tiltle":"二"},{"Id":1}],
            "Sheet1_DefaultConfigList":[{"Id":102,"Chat":"好\n的","IsPlayer":true,"Index":2,"ChatType":1},
                                        {"Id":101,"Chat":"你好","Num":1,"Other":[1,{"x":null}]},
                                        {"Id":103,"IsLast":2,"EndText":"她早就知道了。","EndTitle":"露馅了"}]})");
  auto config = Chat_DataConfig::Load("AssetConfig/Chat");
  ASSERT_TRUE(config);
  ASSERT_EQ(config->Sheet1_DefaultConfigList.size(), 3u);
  EXPECT_EQ(config->Sheet1_DefaultConfigList[0], (Sheet1_DefaultConfig{102, "好\n的", true, 0, 0, 2, 1}));
  EXPECT_EQ(config->Sheet1_DefaultConfigList[1], (Sheet1_DefaultConfig{101, "你好", false, 0, 1, 0, 0}));
  EXPECT_EQ(config->Sheet1_DefaultConfigList[2].EndTitle, "露馅了");
  EXPECT_EQ(config->Sheet1_DefaultConfigList[2].EndText, "她早就知道了。");
  ASSERT_EQ(config->Sheet2_DefaultConfigList.size(), 2u);
  EXPECT_EQ(config->Sheet2_DefaultConfigList[0], (Sheet2_DefaultConfig{2, "二", "", 0, 0}));
  EXPECT_EQ(config->Sheet2_DefaultConfigList[1].Id, 1);
}

TEST_F(ChatAssetLoad, NoAssetIsNothing) { EXPECT_FALSE(Chat_DataConfig::Load("AssetConfig/Missing")); }

struct Refused {
  const char* name;
  const char* text;
  const char* message;  // after "<file>: "
};

// ChatAssetLoad already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ChatAssetRefused : public ChatAssetLoad, public ::testing::WithParamInterface<Refused> {};

// Values the game used to take silently (a Num beyond 32 bits read as 0, a
// null read as the default, a missing list read as empty).
TEST_P(ChatAssetRefused, WithTheContentToolsMessage) {
  std::string file = Write(GetParam().text);
  try {
    Chat_DataConfig::Load("AssetConfig/Chat");
    FAIL() << "loaded: " << GetParam().text;
  } catch (const ChatAssetError& e) {
    EXPECT_EQ(std::string(e.what()), file + ": " + GetParam().message);
  }
}

// 1099511627776 is 2^40, whose low 32 bits are all zero, and -2147483649 is one below the smallest
// 32-bit integer. NotJsonBeforeABadRecord also holds a string Id, yet the syntax error must win:
// the text has to parse as a whole before a record is judged. The names become test name suffixes,
// so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, ChatAssetRefused,
    ::testing::Values(
        Refused{"NumBeyond32Bits",
                R"({"Sheet1_DefaultConfigList":[{"Id":101,"Num":1099511627776}],"Sheet2_DefaultConfigList":[]})",
                "Sheet1_DefaultConfigList[0] (Id 101): field Num: 1099511627776 does not fit a 32-bit integer"},
        Refused{
            "IndexBelow32Bits",
            R"({"Sheet1_DefaultConfigList":[{"Id":101},{"Id":102,"Index":-2147483649}],"Sheet2_DefaultConfigList":[]})",
            "Sheet1_DefaultConfigList[1] (Id 102): field Index: -2147483649 does not fit a 32-bit integer"},
        Refused{"NullMember", R"({"Sheet1_DefaultConfigList":[],"Sheet2_DefaultConfigList":[{"Id":1,"NpcIcon":null}]})",
                "Sheet2_DefaultConfigList[0] (Id 1): field NpcIcon: expected an integer, got null null"},
        Refused{"MissingList", R"({"Sheet1_DefaultConfigList":[]})", "has no Sheet2_DefaultConfigList list"},
        Refused{"NotJsonBeforeABadRecord", R"({"Sheet1_DefaultConfigList":[{"Id":"x"}],"Sheet2_DefaultConfigList":[})",
                "not valid JSON: parse error at line 1, column 70: syntax error while parsing value - unexpected '}'; "
                "expected '[', '{', or a literal"},
        Refused{"TrailingText", R"({"Sheet1_DefaultConfigList":[],"Sheet2_DefaultConfigList":[]} x)",
                "not valid JSON: parse error at line 1, column 63: syntax error while parsing value - invalid literal; "
                "last read: '\"Sheet2_DefaultConfigList\":[]} x'; expected end of input"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
