#include "tools/content/cli.h"

#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "test_util.h"
#include "tools/content/compiler.h"

namespace content {
namespace {

struct CliRun {
  int code;
  std::string out;
  std::string err;
};

CliRun Cli(std::vector<std::string> args) {
  // The program name goes in before the pointers are taken, because an insert moves the strings
  // and would leave earlier c_str() pointers dangling. args has to outlive the RunCli call for the
  // same reason.
  args.insert(args.begin(), "liechat-content");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  int code = RunCli(static_cast<int>(argv.size()), argv.data(), out, err);
  return {code, out.str(), err.str()};
}

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

class CliTest : public ::testing::Test {
 protected:
  // Only the level is written here. The asset and its AssetConfig folder do not exist until a test
  // compiles, which lets CompileRefuses test for the absence of the file.
  void SetUp() override {
    levels_ = dir_.path() / "levels";
    dir_.Write("levels/01-late.chat", test::kLateLevel);
    chat_ = dir_.path() / "AssetConfig" / "Chat.json";
  }
  std::string Levels() const { return levels_.string(); }
  std::string Chat() const { return chat_.string(); }

  test::TempDir dir_;
  std::filesystem::path levels_, chat_;
};

TEST_F(CliTest, CompileLintStatsCheck) {
  CliRun c = Cli({"compile", Levels(), Chat()});
  ASSERT_EQ(c.code, 0) << c.err;
  // The file must match byte for byte what the library calls produce from the same folder, so the
  // command adds nothing of its own.
  EXPECT_EQ(ReadFile(chat_), WriteChatAsset(Compile(ReadLevelDir(levels_))));

  CliRun l = Cli({"lint", Chat()});
  EXPECT_EQ(l.code, 0) << l.out;
  EXPECT_TRUE(Has(l.out, "0 errors, 0 warnings")) << l.out;
  // No ConfigData folder was made beside AssetConfig, so lint has to say which lists it fell back
  // on.
  EXPECT_TRUE(Has(l.out, "note: no sprite lists beside the asset; ranges checked against")) << l.out;

  CliRun s = Cli({"stats", Chat()});
  EXPECT_EQ(s.code, 0);
  EXPECT_TRUE(Has(s.out, "levels: 1")) << s.out;

  CliRun k = Cli({"check", Levels(), Chat()});
  EXPECT_EQ(k.code, 0) << k.err;
}

struct RefusedCase {
  const char* what;
  const char* file;  // added beside the good level
  const char* text;
  const char* said;  // in the error output, after the file's name
};

// CliTest already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class CompileRefuses : public CliTest, public ::testing::WithParamInterface<RefusedCase> {};

// What lint calls an error, the game refuses: compile writes no asset then.
TEST_P(CompileRefuses, WhatLintCallsAnError) {
  const RefusedCase& c = GetParam();
  // The bad level sits beside the good one from SetUp, so a single bad level must stop the whole
  // asset from being written.
  dir_.Write(std::string("levels/") + c.file, c.text);
  CliRun r = Cli({"compile", Levels(), Chat()});
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_TRUE(Has(r.err, std::string(c.file) + ": " + c.said)) << r.err;
  EXPECT_TRUE(Has(r.err, "not written")) << r.err;
  EXPECT_FALSE(std::filesystem::exists(chat_));
}

// In the first row the opening line of level 2 takes Id 201, and the orphan claims the same Id
// with @{id=201}. In the second the source is empty, so there is no record 201 to open with. The
// lambda turns what into the test name, which GoogleTest allows to hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompileRefuses,
    ::testing::Values(
        RefusedCase{"DuplicateId", "02-dup.chat",
                    "title: t\nnpc: n\nnpc-icon: 0\nplayer-icon: 0\n\nnpc a\n  truth b\n    npc c\n      win\n"
                    "  lie d\n    npc e\n      fail\norphans:\n  npc again @{id=201}\n",
                    "level 2 step 1: Id 201 is used by 2 records"},
        RefusedCase{"EmptySource", "02-empty.chat", "", "level 2 step 1: opening record 201 is missing"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(CliTest, CheckCatchesAStaleAsset) {
  ASSERT_EQ(Cli({"compile", Levels(), Chat()}).code, 0);
  std::string level = test::kLateLevel;
  // The ten characters are six spaces and "fail". Turning that ending into a win after the compile
  // makes the levels newer than the asset: record 105 now has IsLast 1 in the levels and still 2
  // in the asset, and the message lists them in that order.
  level.replace(level.find("      fail"), 10, "      win");
  dir_.Write("levels/01-late.chat", level);
  CliRun k = Cli({"check", Levels(), Chat()});
  EXPECT_EQ(k.code, 1);
  EXPECT_TRUE(Has(k.err, "Chat.json is stale")) << k.err;
  EXPECT_TRUE(Has(k.err, "record 105: IsLast 1 vs 2")) << k.err;
  EXPECT_TRUE(Has(k.err, "run: liechat-content compile")) << k.err;
}

TEST_F(CliTest, LintFindsTheSpritesBesideTheAssetFolder) {
  ASSERT_EQ(Cli({"compile", Levels(), Chat()}).code, 0);
  // Lint looks for this file in the folder next to the asset's own folder. With two icons the
  // valid indexes are 0 and 1, so the level's NpcIcon 3 is out of range, and the note about
  // missing lists must be gone.
  dir_.Write("ConfigData/LevelConfigData.json",
             R"({"IconList":["a","b"],"RecallList":["x","y","z"],"Buttonsprites":[]})");
  CliRun l = Cli({"lint", Chat()});
  EXPECT_EQ(l.code, 1) << l.out;  // NpcIcon 3 of the example is past two icons
  EXPECT_TRUE(Has(l.out, "level 1: NpcIcon 3 is outside IconList (2 entries) (rule: icon-range)")) << l.out;
  EXPECT_FALSE(Has(l.out, "note:")) << l.out;
}

TEST_F(CliTest, LintWithoutSpritesBesideTheAssetUsesTheShippedOnes) {
  std::string asset = ReadFile(test::Fixture("lint/clean.json"));
  auto icon = asset.find("\"NpcIcon\": 0");
  // Without this stop a changed fixture would make replace throw on npos instead of failing with a
  // clear check.
  ASSERT_NE(icon, std::string::npos);
  // Twelve characters cover the quoted name, the colon, the space and the 0. Since the fixture is
  // otherwise clean, the icon number is what makes lint fail.
  asset.replace(icon, 12, "\"NpcIcon\": 500");
  dir_.Write("elsewhere/Chat.json", asset);
  CliRun l = Cli({"lint", (dir_.path() / "elsewhere" / "Chat.json").string()});
  EXPECT_EQ(l.code, 1) << l.out;
  EXPECT_TRUE(Has(l.out, "NpcIcon 500 is outside IconList")) << l.out;
}

// /dev/zero never reaches an end, so the size limit has to take effect while reading; a reader
// that waited for the end of the file would not return.
TEST_F(CliTest, AnEndlessInputIsRefusedNotRead) {
  CliRun l = Cli({"lint", "/dev/zero"});
  EXPECT_EQ(l.code, 2);
  EXPECT_TRUE(Has(l.err, "/dev/zero: larger than 64 MiB")) << l.err;
}

// With no levels there is nothing to write, yet the folder must still be made, because check
// refuses a folder that does not exist.
TEST_F(CliTest, AnAssetWithoutLevelsDecompilesToAnEmptyFolderThatChecks) {
  dir_.Write("empty.json", R"({"Sheet1_DefaultConfigList":[],"Sheet2_DefaultConfigList":[]})");
  auto out = (dir_.path() / "none").string();
  ASSERT_EQ(Cli({"decompile", (dir_.path() / "empty.json").string(), out}).code, 0);
  EXPECT_TRUE(std::filesystem::is_directory(out));
  EXPECT_EQ(Cli({"check", out, (dir_.path() / "empty.json").string()}).code, 0);
}

TEST_F(CliTest, LintFailsOnErrors) {
  CliRun l = Cli({"lint", test::Fixture("lint/answer_exists.json").string()});
  EXPECT_EQ(l.code, 1);
  EXPECT_TRUE(Has(l.out, "level 3 step 5: reply answer 307 is missing (rule: answer-exists)")) << l.out;
}

TEST_F(CliTest, DecompileWritesLevelsAndKeepsExistingOnesUnlessForced) {
  ASSERT_EQ(Cli({"compile", Levels(), Chat()}).code, 0);
  auto out = (dir_.path() / "back").string();
  CliRun d = Cli({"decompile", Chat(), out});
  ASSERT_EQ(d.code, 0) << d.err;
  EXPECT_EQ(Cli({"check", out, Chat()}).code, 0);
  // The folder now holds level files that someone may have edited, so a second run is refused with
  // 2 unless --force is given.
  CliRun again = Cli({"decompile", Chat(), out});
  EXPECT_EQ(again.code, 2);
  EXPECT_TRUE(Has(again.err, "already holds .chat files")) << again.err;
  EXPECT_EQ(Cli({"decompile", "--force", Chat(), out}).code, 0);
}

// One refused command line. When file is null nothing is written and text is not read.
struct BadInput {
  const char* name;
  std::vector<std::string> args;  // "{dir}" is the test folder
  const char* file;               // written under {dir} first, when set
  const char* text;
  const char* err;  // the start of the message
};

void PrintTo(const BadInput& p, std::ostream* os) { *os << p.name; }

class CliBadInput : public ::testing::TestWithParam<BadInput> {};

// The folder's name is known only at run time, so {dir} is filled in both in the arguments and in
// the expected message. Only the first {dir} of a string is replaced.
TEST_P(CliBadInput, ExitsWith2AndSaysWhy) {
  test::TempDir dir;
  const BadInput& p = GetParam();
  if (p.file) dir.Write(p.file, p.text);
  std::vector<std::string> args;
  for (std::string a : p.args) {
    auto at = a.find("{dir}");
    if (at != std::string::npos) a.replace(at, 5, dir.path().string());
    args.push_back(a);
  }
  CliRun r = Cli(args);
  EXPECT_EQ(r.code, 2) << r.err;
  std::string want = p.err;
  auto at = want.find("{dir}");
  if (at != std::string::npos) want.replace(at, 5, dir.path().string());
  EXPECT_EQ(r.err.find(want), 0u) << r.err;
}

// The LevelSyntax row expects 3:3, since the misspelt word is on the third line after two spaces.
// NumBeyond32Bits includes the line end, so nothing may follow its message on that line.
// MissingSprites has a readable asset, which leaves the path given to --sprites as the cause.
// Usage expects an empty prefix, which matches any output, so that row checks the exit code alone.
INSTANTIATE_TEST_SUITE_P(
    Table, CliBadInput,
    ::testing::Values(
        BadInput{"MissingAsset", {"lint", "{dir}/nope.json"}, nullptr, nullptr, "{dir}/nope.json: no such file"},
        BadInput{"NotJson", {"stats", "{dir}/c.json"}, "c.json", "{\"Sheet1", "{dir}/c.json: not valid JSON"},
        BadInput{"WrongType",
                 {"graph", "{dir}/c.json", "1"},
                 "c.json",
                 R"({"Sheet1_DefaultConfigList":[{"Id":101,"Num":"2"}],"Sheet2_DefaultConfigList":[]})",
                 "{dir}/c.json: Sheet1_DefaultConfigList[0] (Id 101): field Num: expected an integer"},
        BadInput{"NumBeyond32Bits",
                 {"lint", "{dir}/c.json"},
                 "c.json",
                 R"({"Sheet1_DefaultConfigList":[{"Id":101,"Num":1099511627776}],"Sheet2_DefaultConfigList":[]})",
                 "{dir}/c.json: Sheet1_DefaultConfigList[0] (Id 101): field Num: 1099511627776 does not fit a 32-bit "
                 "integer\n"},
        BadInput{"NoList",
                 {"decompile", "{dir}/c.json", "{dir}/out"},
                 "c.json",
                 "{}",
                 "{dir}/c.json: has no Sheet1_DefaultConfigList list"},
        BadInput{"LevelSyntax",
                 {"compile", "{dir}/levels", "{dir}/Chat.json"},
                 "levels/01.chat",
                 "title: x\nnpc a\n  truht b\n",
                 "{dir}/levels/01.chat:3:3: unknown line 'truht'"},
        BadInput{"MissingLevels",
                 {"check", "{dir}/levels", "{dir}/Chat.json"},
                 nullptr,
                 nullptr,
                 "{dir}/levels: no such folder"},
        BadInput{"MissingSprites",
                 {"lint", "{dir}/c.json", "--sprites", "{dir}/L.json"},
                 "c.json",
                 R"({"Sheet1_DefaultConfigList":[],"Sheet2_DefaultConfigList":[]})",
                 "{dir}/L.json: no such file"},
        BadInput{"NoSuchLevel",
                 {"graph", "{dir}/c.json", "4"},
                 "c.json",
                 R"({"Sheet1_DefaultConfigList":[],"Sheet2_DefaultConfigList":[{"Id":1}]})",
                 "level 4: no such level"},
        BadInput{"Usage", {"frobnicate"}, nullptr, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, GraphSaysSoWhenDotIsMissing) {
  ASSERT_EQ(Cli({"compile", Levels(), Chat()}).code, 0);
  // The value is copied into a string because the setenv call may invalidate the pointer getenv
  // returned. RunCli runs in this process, so it sees the changed PATH, which names a folder
  // without a dot program.
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", dir_.path().c_str(), 1);
  CliRun g = Cli({"graph", Chat(), "1", "--svg", (dir_.path() / "g.svg").string()});
  ::setenv("PATH", path.c_str(), 1);
  // A missing dot is a failure, but the graph text is still printed so that it can be drawn
  // elsewhere.
  EXPECT_EQ(g.code, 1);
  EXPECT_TRUE(Has(g.out, "digraph")) << g.out;
  EXPECT_TRUE(Has(g.err, "Graphviz 'dot' is not on PATH")) << g.err;
}

}  // namespace
}  // namespace content
