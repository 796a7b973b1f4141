// The player record: its first save, round trips, old and hand-made files,
// files with members the game cannot read, and files that are not a record at all.
#include "data/PlayerData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "tests/support/data_env.h"

namespace {

namespace fs = std::filesystem;
using datatest::ReadBytes;
using datatest::WriteBytes;
using eng::LogLevel;

constexpr const char* kNewPlayerSave =
    "{\"_isA\":true,\"_level\":1,\"Coin\":0,\"_TurnLevel\":false,\"_SaveLevel\":1,\"_PlayGameTotalTime\":0,"
    "\"_TotalTime\":0,\"TimeEventDict\":{},\"LevelStartOnceDict\":{},\"_isFirstPlayGameAndStart\":true,"
    "\"_isFirstPlayGameAndLoadChatPanel\":true,\"_isFirstPlayGameAndLoadWinPanel\":true,"
    "\"_isFirstPlayGameAndLoadFailPanel\":true,\"_isFirstPlayGameAndLoadResultPanel\":true}\n";

class PlayerDataTest : public datatest::DataEnv {
 protected:
  fs::path File() const { return Root() / "PlayerData"; }
  // Files kept aside beside the player file.
  std::vector<fs::path> KeptFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(Root())) {
      if (e.path().filename().string().starts_with("PlayerData.bad-")) out.push_back(e.path());
    }
    return out;
  }
};

TEST_F(PlayerDataTest, NewPlayerStartsFromDefaultsAndFirstSaveIsExact) {
  PlayerData data;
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
    data.PlayGameTotalTime();
    data.playerData.TimeEventDict["Time1m"] = "Time1m";
    data.playerData.TimeEventDict["时间_2h"] = "时间_2h";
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
  EXPECT_EQ(text.find(' '), std::string::npos) << "compact: " << text;
  EXPECT_TRUE(text.ends_with("}\n")) << text;

  PlayerData again;
  EXPECT_EQ(again.playerData, expected);
  EXPECT_EQ(again.playerData.LevelStartOnceDict.at(12), 12);
  EXPECT_EQ(again.playerData._PlayGameTotalTime, 122);
  again.SavePlayerData();
  EXPECT_EQ(ReadBytes(File()), text);
}

struct PartialCase {
  const char* what;
  const char* file;
  void (*expect)(PlayerDataParam&);  // turns the defaults into the expected record
};

class PartialFileTest : public PlayerDataTest, public ::testing::WithParamInterface<PartialCase> {};

TEST_P(PartialFileTest, AbsentMembersKeepTheirDefaults) {
  WriteBytes(File(), GetParam().file);
  eng::LogCapture log;
  PlayerData data;
  PlayerDataParam expected;
  GetParam().expect(expected);
  EXPECT_EQ(data.playerData, expected);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  EXPECT_TRUE(KeptFiles().empty());
}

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
                      r._isFirstPlayGameAndStart = r._isFirstPlayGameAndLoadChatPanel =
                          r._isFirstPlayGameAndLoadWinPanel = r._isFirstPlayGameAndLoadFailPanel = false;
                    }},
        PartialCase{"UnknownMembersIgnored", "{\"_level\":4,\"_level2\":8,\"extra\":{\"deep\":[1,2,{}]},\"coin\":99}\n",
                    [](PlayerDataParam& r) { r._level = 4; }},
        PartialCase{"MapsAddTheirEntries",
                    "{\"TimeEventDict\":{\"Time3m\":\"Time3m\"},\"LevelStartOnceDict\":{\"2\":2,\"30\":30}}",
                    [](PlayerDataParam& r) {
                      r.TimeEventDict["Time3m"] = "Time3m";
                      r.LevelStartOnceDict[2] = 2;
                      r.LevelStartOnceDict[30] = 30;
                    }},
        PartialCase{"SpacesAndLineBreaks", "{\n  \"_TurnLevel\" : true ,\n  \"_SaveLevel\" : 7\n}\n",
                    [](PlayerDataParam& r) {
                      r._TurnLevel = true;
                      r._SaveLevel = 7;
                    }},
        // A whole number is that number however it is written; a level key may carry a sign or leading zeros.
        PartialCase{"WholeNumbersWrittenAsFractionsOrWithZeros",
                    "{\"Coin\":7.0,\"_level\":1e1,\"_TotalTime\":-0.0,\"_SaveLevel\":2147483647.0,"
                    "\"LevelStartOnceDict\":{\"05\":5.0,\"+7\":7,\"-3\":-3,\"0012\":12}}",
                    [](PlayerDataParam& r) {
                      r.Coin = 7;
                      r._level = 10;
                      r._SaveLevel = 2147483647;
                      r.LevelStartOnceDict[5] = 5;
                      r.LevelStartOnceDict[7] = 7;
                      r.LevelStartOnceDict[-3] = -3;
                      r.LevelStartOnceDict[12] = 12;
                    }}),
    [](const auto& info) { return std::string(info.param.what); });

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
  EXPECT_EQ(data.playerData, PlayerDataParam{});
  EXPECT_TRUE(log.Contains(LogLevel::Error, "PlayerData")) << GetParam().what;

  auto kept = KeptFiles();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadBytes(kept[0]), bad);

  data.SavePlayerData();
  EXPECT_EQ(ReadBytes(File()), kNewPlayerSave);
  EXPECT_EQ(ReadBytes(kept[0]), bad);
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest,
                         ::testing::Values(BadCase{"Empty", ""}, BadCase{"OnlyLineFeed", "\n"},
                                           BadCase{"Truncated", std::string(kNewPlayerSave).substr(0, 57)},
                                           BadCase{"TruncatedAfterValue", "{\"_isA\":true,\"_level\":12"},
                                           BadCase{"Binary", std::string("\x00\x01\xFF\xFE\x89PNG\r\n\x1A\n", 12)},
                                           BadCase{"InvalidUtf8InText", "{\"TimeEventDict\":{\"a\":\"\xC3\x28\"}}"},
                                           BadCase{"NotAnObject", "[1,2,3]\n"}, BadCase{"Null", "null\n"},
                                           BadCase{"TwoObjects", "{}{}"},
                                           // Beyond every double: the JSON reader holds no such number.
                                           BadCase{"NumberBeyondAnyDouble", "{\"_level\":3,\"_TotalTime\":1e999}"}),
                         [](const auto& info) { return std::string(info.param.what); });

struct UnreadCase {
  const char* what;
  std::string file;
  std::vector<const char*> named;    // what the warning names
  void (*expect)(PlayerDataParam&);  // turns the defaults into the record that is kept
};

class UnreadMemberTest : public PlayerDataTest, public ::testing::WithParamInterface<UnreadCase> {};

// One member the game cannot read costs that member only: the rest of the
// progress stays, the warning says what was dropped, and the file as it was
// is copied aside before the next save rewrites it.
TEST_P(UnreadMemberTest, KeepsTheRestAndNamesWhatItDropped) {
  const UnreadCase& c = GetParam();
  WriteBytes(File(), c.file);
  eng::LogCapture log;
  PlayerData data;
  PlayerDataParam expected;
  c.expect(expected);
  EXPECT_EQ(data.playerData, expected);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  for (const char* name : c.named) EXPECT_TRUE(log.Contains(LogLevel::Warning, name)) << name;

  auto kept = KeptFiles();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadBytes(kept[0]), c.file);
  EXPECT_EQ(ReadBytes(File()), c.file) << "the file itself stays until the next save";
  data.SavePlayerData();
  EXPECT_EQ(ReadBytes(File()), PlayerData::ToJson(expected) + "\n");
  EXPECT_EQ(ReadBytes(kept[0]), c.file);
}

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A returning player's progress around the member that cannot be read.
std::string Around(const std::string& member) {
  return "{\"_level\":12,\"Coin\":40,\"_isFirstPlayGameAndStart\":false," + member + "}";
}
void Returning(PlayerDataParam& r) {
  r._level = 12;
  r.Coin = 40;
  r._isFirstPlayGameAndStart = false;
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadMemberTest,
    ::testing::Values(
        UnreadCase{"BoolAsText", Around("\"_isA\":\"true\""), {"_isA"}, Returning},
        UnreadCase{"BoolAsNumber", Around("\"_TurnLevel\":1"), {"_TurnLevel"}, Returning},
        UnreadCase{"FlagNull",
                   Around("\"_isFirstPlayGameAndLoadWinPanel\":null"),
                   {"_isFirstPlayGameAndLoadWinPanel"},
                   Returning},
        UnreadCase{"LevelAsText", "{\"_level\":\"5\",\"Coin\":9}", {"_level"}, [](PlayerDataParam& r) { r.Coin = 9; }},
        UnreadCase{
            "LevelAsFraction", "{\"_level\":5.5,\"Coin\":9}", {"_level"}, [](PlayerDataParam& r) { r.Coin = 9; }},
        UnreadCase{
            "CoinTooBig", "{\"_level\":3,\"Coin\":2147483648}", {"Coin"}, [](PlayerDataParam& r) { r._level = 3; }},
        UnreadCase{"CoinTooSmall",
                   "{\"_level\":3,\"Coin\":-2147483649.0}",
                   {"Coin"},
                   [](PlayerDataParam& r) { r._level = 3; }},
        UnreadCase{"MapAsList", Around("\"TimeEventDict\":[\"Time1m\"]"), {"TimeEventDict"}, Returning},
        UnreadCase{"DeeplyNestedMap", Around("\"TimeEventDict\":" + Nested(100000)), {"TimeEventDict"}, Returning},
        UnreadCase{"MapValueNotText",
                   Around("\"TimeEventDict\":{\"Time1m\":1,\"Time2m\":\"Time2m\"}"),
                   {"TimeEventDict entry \"Time1m\""},
                   [](PlayerDataParam& r) {
                     Returning(r);
                     r.TimeEventDict["Time2m"] = "Time2m";
                   }},
        UnreadCase{"LevelKeyNotANumber",
                   Around("\"LevelStartOnceDict\":{\"twelve\":12,\"3\":3,\" 4\":4}"),
                   {"LevelStartOnceDict entry \"twelve\"", "LevelStartOnceDict entry \" 4\""},
                   [](PlayerDataParam& r) {
                     Returning(r);
                     r.LevelStartOnceDict[3] = 3;
                   }},
        UnreadCase{"LevelKeyTooBig",
                   Around("\"LevelStartOnceDict\":{\"2147483648\":1,\"9\":9}"),
                   {"LevelStartOnceDict entry \"2147483648\""},
                   [](PlayerDataParam& r) {
                     Returning(r);
                     r.LevelStartOnceDict[9] = 9;
                   }},
        UnreadCase{"LevelValueAsText",
                   Around("\"LevelStartOnceDict\":{\"12\":\"12\"}"),
                   {"LevelStartOnceDict entry \"12\""},
                   Returning},
        UnreadCase{"SeveralAtOnce",
                   "{\"_isA\":0,\"_level\":7,\"Coin\":\"many\",\"_SaveLevel\":{}}",
                   {"_isA", "Coin", "_SaveLevel"},
                   [](PlayerDataParam& r) { r._level = 7; }}),
    [](const auto& info) { return std::string(info.param.what); });

// A hand-edited value as long as the file is quoted by its start only.
TEST_F(PlayerDataTest, AnUnreadValueIsQuotedShort) {
  WriteBytes(File(), "{\"Coin\":\"" + std::string(1 << 20, '9') + "\"}");
  eng::LogCapture log;
  PlayerData data;
  ASSERT_TRUE(log.Contains(LogLevel::Warning, "Coin"));
  for (const auto& line : log.Lines()) EXPECT_LT(line.text.size(), 400u) << line.text.substr(0, 100);
}

// A file that is not JSON: the parser's message quotes the token it stopped in, which can be the whole file.
TEST_F(PlayerDataTest, AParseErrorInAHugeTokenIsQuotedShort) {
  WriteBytes(File(), "{\"Coin\":\"" + std::string(1 << 20, '9') + "\x01\"}");
  eng::LogCapture log;
  PlayerData data;
  ASSERT_TRUE(log.Contains(LogLevel::Error, "PlayerData: not JSON"));
  for (const auto& line : log.Lines()) EXPECT_LT(line.text.size(), 1000u) << line.text.substr(0, 100);
}

TEST_F(PlayerDataTest, FileThatCannotBeReadIsKeptAside) {
  // Reading /proc/self/mem from its start fails with an I/O error, even for root.
  fs::create_symlink("/proc/self/mem", File());
  eng::LogCapture log;
  PlayerData data;
  EXPECT_EQ(data.playerData, PlayerDataParam{});
  EXPECT_GE(log.Count(LogLevel::Error), 1);
  auto kept = KeptFiles();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(fs::is_symlink(kept[0]));
  data.SavePlayerData();
  EXPECT_EQ(ReadBytes(File()), kNewPlayerSave);
}

TEST_F(PlayerDataTest, PlayTimeInMinutesIsComputedAndStoredOnEveryRead) {
  PlayerData data;
  const std::pair<int, int> cases[] = {{0, 0}, {59, 0}, {60, 1}, {119, 1}, {3599, 59}, {3600, 60}};
  for (auto [seconds, minutes] : cases) {
    data.playerData._PlayGameTotalTime = -1;
    data.SetTotalTime(seconds);
    EXPECT_EQ(data.PlayGameTotalTime(), minutes) << seconds;
    EXPECT_EQ(data.playerData._PlayGameTotalTime, minutes) << seconds;
  }
}

TEST_F(PlayerDataTest, InstanceIsMadeAndLoadedOnceOnFirstUse) {
  WriteBytes(File(), "{\"_level\":8}\n");
  PlayerData& first = PlayerData::Instance();
  EXPECT_EQ(first.CurLevel(), 8);
  first.SetCurLevel(9);
  WriteBytes(File(), "{\"_level\":50}\n");
  PlayerData& second = PlayerData::Instance();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.CurLevel(), 9) << "the record is loaded once per process";
}

}  // namespace
