// The player record: its first save, round trips, old and hand-made files,
// and files that are not a record at all.
#include "data/PlayerData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data_env.h"
#include "engine/base/log.h"

namespace {

namespace fs = std::filesystem;
using datatest::ReadBytes;
using datatest::WriteBytes;
using eng::LogLevel;

// The exact text of a save made from defaults: member order, no spaces, one line feed at the end.
// The tests compare files with it byte by byte, so a new or reordered member in the record changes
// this text too. The "Truncated" case below keeps its first 57 characters, which end inside the
// name "_SaveLevel" (`"_Sav`).
constexpr const char* kNewPlayerSave =
    "{\"_isA\":true,\"_level\":1,\"Coin\":0,\"_TurnLevel\":false,\"_SaveLevel\":1,\"_PlayGameTotalTime\":0,"
    "\"_TotalTime\":0,\"TimeEventDict\":{},\"LevelStartOnceDict\":{},\"_isFirstPlayGameAndStart\":true,"
    "\"_isFirstPlayGameAndLoadChatPanel\":true,\"_isFirstPlayGameAndLoadWinPanel\":true,"
    "\"_isFirstPlayGameAndLoadFailPanel\":true,\"_isFirstPlayGameAndLoadResultPanel\":true}\n";

// Gives each test the player file's path under Root() and a way to find copies set aside. A test
// that needs a certain file writes it before it constructs PlayerData, because the constructor is
// what loads it.
class PlayerDataTest : public datatest::DataEnv {
 protected:
  fs::path File() const { return Root() / "PlayerData"; }
  // Files kept aside beside the player file.
  std::vector<fs::path> KeptFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(Root())) {
      // Only the prefix is matched, as the rest of the name is chosen when the file is set aside.
      // Directory order is unspecified, so callers check that there is exactly one before they use
      // kept[0].
      if (e.path().filename().string().starts_with("PlayerData.bad-")) out.push_back(e.path());
    }
    return out;
  }
};

TEST_F(PlayerDataTest, NewPlayerStartsFromDefaultsAndFirstSaveIsExact) {
  PlayerData data;
  // Construction alone already leaves an empty object on disk; the members appear there only after
  // SavePlayerData().
  EXPECT_EQ(ReadBytes(File()), "{}\n");
  EXPECT_EQ(data.CurLevel(), 1);
  EXPECT_EQ(data.CurCoin(), 0);
  EXPECT_FALSE(data.TurnLevel());
  EXPECT_EQ(data.SaveLevel(), 1);
  EXPECT_TRUE(data.IsA());
  EXPECT_TRUE(data.playerData.TimeEventDict.empty());
  EXPECT_TRUE(data.playerData.LevelStartOnceDict.empty());
  EXPECT_TRUE(data.playerData._isFirstPlayGameAndStart && data.playerData._isFirstPlayGameAndLoadChatPanel &&
              data.playerData._isFirstPlayGameAndLoadWinPanel && data.playerData._isFirstPlayGameAndLoadFailPanel &&
              data.playerData._isFirstPlayGameAndLoadResultPanel);

  data.SavePlayerData();
  EXPECT_EQ(ReadBytes(File()), kNewPlayerSave);
}

TEST_F(PlayerDataTest, SaveThenNewStartRestoresEveryField) {
  // Declared outside the inner block so that it outlives the first PlayerData, which is gone
  // before the second one loads the file.
  PlayerDataParam expected;
  {
    PlayerData data;
    // Through the properties and through the record: both reach the same fields.
    data.SetIsA(false);
    data.SetCurLevel(17);
    data.SetCurCoin(230);
    data.SetTurnLevel(true);
    data.SetSaveLevel(21);
    data.SetTotalTime(7322);
    // Called for its side effect: it stores the minutes in the record, here 7322 / 60 = 122, and
    // the saved text is checked for that number below.
    data.PlayGameTotalTime();
    data.playerData.TimeEventDict["Time1m"] = "Time1m";
    data.playerData.TimeEventDict["时间_2h"] = "时间_2h";
    // The keys go in as 12, 3, -4, which is neither numeric nor text order, so the check on the
    // saved text shows that entries are written in the order they were added.
    data.playerData.LevelStartOnceDict[12] = 12;
    data.playerData.LevelStartOnceDict[3] = 3;
    data.playerData.LevelStartOnceDict[-4] = -4;
    data.playerData._isFirstPlayGameAndStart = false;
    data.playerData._isFirstPlayGameAndLoadWinPanel = false;
    data.playerData._isFirstPlayGameAndLoadResultPanel = false;
    data.SavePlayerData();
    expected = data.playerData;
  }
  const std::string text = ReadBytes(File());
  EXPECT_NE(text.find("\"LevelStartOnceDict\":{\"12\":12,\"3\":3,\"-4\":-4}"), std::string::npos) << text;
  EXPECT_NE(text.find("\"_PlayGameTotalTime\":122,"), std::string::npos) << text;
  // No key or value above contains a space, so a space found here could only be formatting.
  EXPECT_EQ(text.find(' '), std::string::npos) << "compact: " << text;
  EXPECT_TRUE(text.ends_with("}\n")) << text;

  PlayerData again;
  EXPECT_EQ(again.playerData, expected);
  EXPECT_EQ(again.playerData.LevelStartOnceDict.at(12), 12);
  EXPECT_EQ(again.playerData._PlayGameTotalTime, 122);
  // Saving what was just loaded must give the same bytes, which also shows that the order of the
  // map entries survives loading.
  again.SavePlayerData();
  EXPECT_EQ(ReadBytes(File()), text);
}

// One file that is valid but incomplete. `what` becomes part of the test's name, so it may hold
// only letters, digits and underscores. `expect` is a plain function pointer, so the lambdas given
// for it cannot capture anything.
struct PartialCase {
  const char* what;
  const char* file;
  void (*expect)(PlayerDataParam&);  // turns the defaults into the expected record
};

class PartialFileTest : public PlayerDataTest, public ::testing::WithParamInterface<PartialCase> {};

TEST_P(PartialFileTest, AbsentMembersKeepTheirDefaults) {
  WriteBytes(File(), GetParam().file);
  // The capture starts before the load, so that an error logged by the constructor would be
  // counted.
  eng::LogCapture log;
  PlayerData data;
  PlayerDataParam expected;
  GetParam().expect(expected);
  EXPECT_EQ(data.playerData, expected);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_TRUE(KeptFiles().empty());
}

// Each case states only how the record differs from the defaults. Names must match exactly: in
// "UnknownMembersIgnored" neither "_level2" nor the lower-case "coin" may reach a field, so Coin
// stays 0 rather than 99.
INSTANTIATE_TEST_SUITE_P(
    Files, PartialFileTest,
    ::testing::Values(
        PartialCase{"EmptyObject", "{}\n", [](PlayerDataParam&) {}},
        PartialCase{"NoLineFeed", "{\"Coin\":5}", [](PlayerDataParam& r) { r.Coin = 5; }},
        PartialCase{"ByteOrderMark", "\xEF\xBB\xBF{\"Coin\":6}\n", [](PlayerDataParam& r) { r.Coin = 6; }},
        PartialCase{"WrittenBeforeTheResultPanelFlag",
                    "{\"_isA\":true,\"_level\":9,\"Coin\":40,\"_TurnLevel\":false,\"_SaveLevel\":1,"
                    "\"_PlayGameTotalTime\":3,\"_TotalTime\":200,\"TimeEventDict\":{},\"LevelStartOnceDict\":{},"
                    "\"_isFirstPlayGameAndStart\":false,\"_isFirstPlayGameAndLoadChatPanel\":false,"
                    "\"_isFirstPlayGameAndLoadWinPanel\":false,\"_isFirstPlayGameAndLoadFailPanel\":false}\n",
                    [](PlayerDataParam& r) {
                      r._level = 9;
                      r.Coin = 40;
                      r._PlayGameTotalTime = 3;
                      r._TotalTime = 200;
                      // The result panel flag is left out of this chain: the text has no such
                      // member, so its default of true must survive.
                      r._isFirstPlayGameAndStart = r._isFirstPlayGameAndLoadChatPanel =
                          r._isFirstPlayGameAndLoadWinPanel = r._isFirstPlayGameAndLoadFailPanel = false;
                    }},
        PartialCase{"UnknownMembersIgnored",
                    "{\"_level\":4,\"_level2\":8,\"extra\":{\"deep\":[1,2,{}]},\"coin\":99}\n",
                    [](PlayerDataParam& r) { r._level = 4; }},
        PartialCase{"MapsAddTheirEntries",
                    "{\"TimeEventDict\":{\"Time3m\":\"Time3m\"},\"LevelStartOnceDict\":{\"2\":2,\"30\":30}}",
                    [](PlayerDataParam& r) {
                      r.TimeEventDict["Time3m"] = "Time3m";
                      // Keys are text in the file and integers in the record: "2" becomes 2.
                      r.LevelStartOnceDict[2] = 2;
                      r.LevelStartOnceDict[30] = 30;
                    }},
        PartialCase{"SpacesAndLineBreaks", "{\n  \"_TurnLevel\" : true ,\n  \"_SaveLevel\" : 7\n}\n",
                    [](PlayerDataParam& r) {
                      r._TurnLevel = true;
                      r._SaveLevel = 7;
                    }}),
    [](const auto& info) { return std::string(info.param.what); });

// `file` is a std::string and not a C string because the "Binary" case starts with a zero byte,
// which would end a C string at once. Its length is given as 12 for the same reason.
struct BadCase {
  const char* what;
  std::string file;
};

class BadFileTest : public PlayerDataTest, public ::testing::WithParamInterface<BadCase> {};

// Whatever is wrong with the file, the game starts as a new player, says so,
// and keeps the file so that the progress in it is not lost.
TEST_P(BadFileTest, StartsFromDefaultsLogsAndKeepsTheFileAside) {
  const std::string bad = GetParam().file;
  WriteBytes(File(), bad);
  eng::LogCapture log;
  PlayerData data;
  // The whole record is compared, so members that were read correctly before the bad spot must not
  // show through: "TruncatedAfterValue" holds level 12, yet the level must be 1.
  EXPECT_EQ(data.playerData, PlayerDataParam{});
  EXPECT_TRUE(log.Contains(LogLevel::Error, "PlayerData")) << GetParam().what;

  auto kept = KeptFiles();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadBytes(kept[0]), bad);

  // A save after the failed load writes a fresh player file and must leave the kept copy as it
  // was.
  data.SavePlayerData();
  EXPECT_EQ(ReadBytes(File()), kNewPlayerSave);
  EXPECT_EQ(ReadBytes(kept[0]), bad);
}

// Nested(2) gives {"TimeEventDict":[[]]}. The brackets balance at any depth, so the text is
// well-formed JSON; a depth of 100000 is there to show that loading reports an error instead of
// running out of stack.
std::string Nested(int depth) { return "{\"TimeEventDict\":" + std::string(depth, '[') + std::string(depth, ']') + "}"; }

// The two Coin cases lie one step outside a 32-bit int, whose range is -2147483648 to 2147483647.
// The key "012" is refused although it reads as 12, since it would not be written back the same
// way. In "InvalidUtf8InText" the byte C3 must be followed by a continuation byte, and 28 is not
// one.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(
        BadCase{"Empty", ""}, BadCase{"OnlyLineFeed", "\n"},
        BadCase{"Truncated", std::string(kNewPlayerSave).substr(0, 57)},
        BadCase{"TruncatedAfterValue", "{\"_isA\":true,\"_level\":12"},
        BadCase{"Binary", std::string("\x00\x01\xFF\xFE\x89PNG\r\n\x1A\n", 12)},
        BadCase{"InvalidUtf8InText", "{\"TimeEventDict\":{\"a\":\"\xC3\x28\"}}"},
        BadCase{"DeeplyNested", Nested(100000)}, BadCase{"NotAnObject", "[1,2,3]\n"},
        BadCase{"Null", "null\n"}, BadCase{"TwoObjects", "{}{}"},
        BadCase{"BoolAsText", "{\"_isA\":\"true\"}"}, BadCase{"BoolAsNumber", "{\"_TurnLevel\":1}"},
        BadCase{"LevelAsText", "{\"_level\":\"5\"}"}, BadCase{"LevelAsFraction", "{\"_level\":5.5}"},
        BadCase{"CoinTooBig", "{\"Coin\":2147483648}"}, BadCase{"CoinTooSmall", "{\"Coin\":-2147483649}"},
        BadCase{"MapAsList", "{\"TimeEventDict\":[\"Time1m\"]}"},
        BadCase{"MapValueNotText", "{\"TimeEventDict\":{\"Time1m\":1}}"},
        BadCase{"LevelKeyNotANumber", "{\"LevelStartOnceDict\":{\"twelve\":12}}"},
        BadCase{"LevelKeyWithLeadingZero", "{\"LevelStartOnceDict\":{\"012\":12}}"},
        BadCase{"LevelValueAsText", "{\"LevelStartOnceDict\":{\"12\":\"12\"}}"},
        BadCase{"FlagNull", "{\"_isFirstPlayGameAndStart\":null}"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PlayerDataTest, FileThatCannotBeReadIsKeptAside) {
  // Reading /proc/self/mem from its start fails with an I/O error, even for root.
  fs::create_symlink("/proc/self/mem", File());
  eng::LogCapture log;
  PlayerData data;
  EXPECT_EQ(data.playerData, PlayerDataParam{});
  EXPECT_GE(log.Count(LogLevel::Error), 1);
  auto kept = KeptFiles();
  ASSERT_EQ(kept.size(), 1u);
  // is_symlink() does not follow the link, so this shows that the link itself was moved aside, not
  // a copy of what it points to.
  EXPECT_TRUE(fs::is_symlink(kept[0]));
  data.SavePlayerData();
  EXPECT_EQ(ReadBytes(File()), kNewPlayerSave);
}

// Seconds are divided by 60 and the remainder is dropped: 119 gives 1 and 3599 gives 59.
TEST_F(PlayerDataTest, PlayTimeInMinutesIsComputedAndStoredOnEveryRead) {
  PlayerData data;
  const std::pair<int, int> cases[] = {{0, 0}, {59, 0}, {60, 1}, {119, 1}, {3599, 59}, {3600, 60}};
  for (auto [seconds, minutes] : cases) {
    // A value no case expects, so that a result left over from the round before, or the default 0,
    // cannot pass for a stored one.
    data.playerData._PlayGameTotalTime = -1;
    data.SetTotalTime(seconds);
    EXPECT_EQ(data.PlayGameTotalTime(), minutes) << seconds;
    EXPECT_EQ(data.playerData._PlayGameTotalTime, minutes) << seconds;
  }
}

// The instance lasts as long as the process, so the file has to be in place before the first
// Instance() call. Another test in the same process that called Instance() earlier would break the
// first check.
TEST_F(PlayerDataTest, InstanceIsMadeAndLoadedOnceOnFirstUse) {
  WriteBytes(File(), "{\"_level\":8}\n");
  PlayerData& first = PlayerData::Instance();
  EXPECT_EQ(first.CurLevel(), 8);
  first.SetCurLevel(9);
  // Neither a reload nor a second object may happen: memory holds 9, unsaved, while the file now
  // says 50, so reading the file again would show up as 50.
  WriteBytes(File(), "{\"_level\":50}\n");
  PlayerData& second = PlayerData::Instance();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.CurLevel(), 9) << "the record is loaded once per process";
}

}  // namespace
