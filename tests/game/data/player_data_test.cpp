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

// Checks how a player file becomes a record in memory and goes back to disk. Most tests write the
// file first, then construct a PlayerData, which loads it at once, and compare playerData with a
// default PlayerDataParam changed by the case's own function. A file that cannot be parsed costs
// the whole record, an unreadable member costs itself alone, and an unknown member is carried
// along. Where something would be lost, a copy of the old file must turn up beside it. The text
// below is the exact save of a default record, so a new field or a changed order must be reflected
// here.
constexpr const char* kNewPlayerSave =
    "{\"_isA\":true,\"_level\":1,\"Coin\":0,\"_TurnLevel\":false,\"_SaveLevel\":1,\"_PlayGameTotalTime\":0,"
    "\"_TotalTime\":0,\"TimeEventDict\":{},\"LevelStartOnceDict\":{},\"_isFirstPlayGameAndStart\":true,"
    "\"_isFirstPlayGameAndLoadChatPanel\":true,\"_isFirstPlayGameAndLoadWinPanel\":true,"
    "\"_isFirstPlayGameAndLoadFailPanel\":true,\"_isFirstPlayGameAndLoadResultPanel\":true}\n";

// Base of the plain tests and of the parameterised suites below, which inherit its helpers. Each
// test works in the folder that DataEnv answers as Root().
class PlayerDataTest : public datatest::DataEnv {
 protected:
  // PlayerData's constructor takes no path, so this name has to match the one it opens by itself.
  fs::path File() const { return Root() / "PlayerData"; }
  // Files kept aside beside the player file.
  std::vector<fs::path> KeptFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(Root())) {
      // Matches by prefix, leaving the rest of the name open. The folder's order is unspecified,
      // which does no harm while callers require exactly one kept file before they use kept[0].
      if (e.path().filename().string().starts_with("PlayerData.bad-")) out.push_back(e.path());
    }
    return out;
  }
  // Checks the record read as the defaults changed by `expect`, and returns that record.
  static PlayerDataParam ExpectReadAs(const PlayerData& data, void (*expect)(PlayerDataParam&)) {
    // Starting from the defaults means that a field a case does not mention is checked too: it
    // must still hold its default.
    PlayerDataParam expected;
    expect(expected);
    EXPECT_EQ(data.playerData, expected);
    // Callers build the expected save from this record rather than from the loaded one, so a
    // loading mistake cannot hide in both sides of the comparison.
    return expected;
  }
};

TEST_F(PlayerDataTest, NewPlayerStartsFromDefaultsAndFirstSaveIsExact) {
  PlayerData data;
  // Construction alone has already created the file, holding an empty object. The full record
  // appears with the first SavePlayerData.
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
    // Called for its side effect: it stores 7322 / 60 = 122 in _PlayGameTotalTime. Without this
    // call the search for 122 in the saved text would fail.
    data.PlayGameTotalTime();
    data.playerData.TimeEventDict["Time1m"] = "Time1m";
    data.playerData.TimeEventDict["时间_2h"] = "时间_2h";
    // Added as 12, 3, -4, an order that is neither numeric nor alphabetical, so the saved text
    // checked below shows that entries keep the order in which they were added.
    data.playerData.LevelStartOnceDict[12] = 12;
    data.playerData.LevelStartOnceDict[3] = 3;
    data.playerData.LevelStartOnceDict[-4] = -4;
    data.playerData._isFirstPlayGameAndStart = false;
    data.playerData._isFirstPlayGameAndLoadWinPanel = false;
    data.playerData._isFirstPlayGameAndLoadResultPanel = false;
    data.SavePlayerData();
    // Copied while the first PlayerData still exists; the block then ends it, so the second one
    // can take its values only from the file.
    expected = data.playerData;
  }
  const std::string text = ReadBytes(File());
  EXPECT_NE(text.find("\"LevelStartOnceDict\":{\"12\":12,\"3\":3,\"-4\":-4}"), std::string::npos) << text;
  EXPECT_NE(text.find("\"_PlayGameTotalTime\":122,"), std::string::npos) << text;
  // No key or value set above contains a space, so one found here could come only from formatting.
  EXPECT_EQ(text.find(' '), std::string::npos) << "compact: " << text;
  EXPECT_TRUE(text.ends_with("}\n")) << text;

  PlayerData again;
  EXPECT_EQ(again.playerData, expected);
  EXPECT_EQ(again.playerData.LevelStartOnceDict.at(12), 12);
  EXPECT_EQ(again.playerData._PlayGameTotalTime, 122);
  // Saving what was just read must give the same bytes, otherwise a file would drift a little with
  // every start of the game.
  again.SavePlayerData();
  EXPECT_EQ(ReadBytes(File()), text);
}

// One file that reads without loss. The text in what becomes part of the test's name, so it must
// be unique within the suite and made of letters, digits or underscores.
struct PartialCase {
  const char* what;
  const char* file;
  void (*expect)(PlayerDataParam&);  // turns the defaults into the expected record
};

class PartialFileTest : public PlayerDataTest, public ::testing::WithParamInterface<PartialCase> {};

TEST_P(PartialFileTest, AbsentMembersKeepTheirDefaults) {
  WriteBytes(File(), GetParam().file);
  // The capture has to exist before the PlayerData, because loading, and any logging it does,
  // happens in the constructor. The other tests that check the log keep the same order.
  eng::LogCapture log;
  PlayerData data;
  PlayerDataParam expected;
  GetParam().expect(expected);
  EXPECT_EQ(data.playerData, expected);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // Nothing was lost in reading, so no copy may be put aside. A file from an older version must
  // load quietly.
  EXPECT_TRUE(KeptFiles().empty());
}

// Each function sets only what its file changes. The functions capture nothing, which is what lets
// them convert to the plain function pointer in PartialCase.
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
                      // The file's _isA, _TurnLevel and _SaveLevel equal the defaults and need no
                      // line here. The result panel flag is absent from the file and so stays
                      // true, while the four flags written as false change.
                      r._level = 9;
                      r.Coin = 40;
                      r._PlayGameTotalTime = 3;
                      r._TotalTime = 200;
                      r._isFirstPlayGameAndStart = r._isFirstPlayGameAndLoadChatPanel =
                          r._isFirstPlayGameAndLoadWinPanel = r._isFirstPlayGameAndLoadFailPanel = false;
                    }},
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
                      // _TotalTime is written as -0.0 and reads as 0, its default, so it has no
                      // line here. 7.0 reads as 7 and 1e1 as 10.
                      r.Coin = 7;
                      r._level = 10;
                      // The largest int, written with a fraction part: the range check must still
                      // accept it.
                      r._SaveLevel = 2147483647;
                      // Keys are compared as numbers after reading: "05" becomes 5, "+7" becomes 7
                      // and "0012" becomes 12.
                      r.LevelStartOnceDict[5] = 5;
                      r.LevelStartOnceDict[7] = 7;
                      r.LevelStartOnceDict[-3] = -3;
                      r.LevelStartOnceDict[12] = 12;
                    }}),
    [](const auto& info) { return std::string(info.param.what); });

struct BadCase {
  const char* what;
  // A std::string rather than a char pointer, because the Binary case starts with a zero byte,
  // where a C string would already end. Its length of 12 is therefore passed explicitly.
  std::string file;
};

// Runs for files that give no record at all, as opposed to UnreadMemberTest, where the rest of the
// record survives.
class BadFileTest : public PlayerDataTest, public ::testing::WithParamInterface<BadCase> {};

// Whatever is wrong with the file, the game starts as a new player, says so,
// and keeps the file so that the progress in it is not lost.
TEST_P(BadFileTest, StartsFromDefaultsLogsAndKeepsTheFileAside) {
  const std::string bad = GetParam().file;
  WriteBytes(File(), bad);
  eng::LogCapture log;
  PlayerData data;
  EXPECT_EQ(data.playerData, PlayerDataParam{});
  // Matches on the file's name alone, because the wording differs with what is wrong.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "PlayerData")) << GetParam().what;

  auto kept = KeptFiles();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadBytes(kept[0]), bad);

  data.SavePlayerData();
  EXPECT_EQ(ReadBytes(File()), kNewPlayerSave);
  // The save must go to a fresh player file and leave the kept one alone, or the old progress
  // would be lost after all.
  EXPECT_EQ(ReadBytes(kept[0]), bad);
}

// The first 57 characters of a new player's save end inside the name _SaveLevel, after "_Sav".
// Four complete members stand before the cut, yet none of them is used. The last case loses its
// readable _level of 3 the same way, since the parser gives up on the whole text.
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
  // A case may name several members or map entries, and each of them has to appear in a warning.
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
  // Captured before loading. A dropped member is reported as a warning; an error is reserved for a
  // file that is lost as a whole.
  eng::LogCapture log;
  PlayerData data;
  const PlayerDataParam expected = ExpectReadAs(data, c.expect);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  for (const char* name : c.named) EXPECT_TRUE(log.Contains(LogLevel::Warning, name)) << name;

  auto kept = KeptFiles();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadBytes(kept[0]), c.file);
  // Here the file is copied, not moved: the copy and the original both hold the old bytes until
  // SavePlayerData replaces the original.
  EXPECT_EQ(ReadBytes(File()), c.file) << "the file itself stays until the next save";
  data.SavePlayerData();
  // The dropped member is saved with its default value, not with the text that could not be read.
  // ToJson gives no line feed, so the one that the store writes is added here.
  EXPECT_EQ(ReadBytes(File()), PlayerData::ToJson(expected) + "\n");
  EXPECT_EQ(ReadBytes(kept[0]), c.file);
}

// Nested(2) gives [[]]. With a depth of 100000 the value is 200000 brackets long, and a reader
// that called itself once for each level could run out of stack.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A returning player's progress around the member that cannot be read.
std::string Around(const std::string& member) {
  // The member must be a complete "name":value pair and should not repeat one of the three names
  // before it, or the case would test duplicates instead. Cases about _level or Coin therefore
  // write out their own file.
  return "{\"_level\":12,\"Coin\":40,\"_isFirstPlayGameAndStart\":false," + member + "}";
}
// Mirrors the three members that Around writes, so the two have to change together.
void Returning(PlayerDataParam& r) {
  r._level = 12;
  r.Coin = 40;
  r._isFirstPlayGameAndStart = false;
}

// Values are not converted from one type to another: 1 is not true, "5" is not 5, and 5.5 is not
// cut down to 5. A null is not taken for an absent member either; it keeps the default but brings
// a warning. The two Coin limits lie one step outside the range of int, at 2147483648 and
// -2147483649.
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
                     // Only the entry whose value is a number goes; its neighbour in the same map
                     // stays.
                     Returning(r);
                     r.TimeEventDict["Time2m"] = "Time2m";
                   }},
        UnreadCase{"LevelKeyNotANumber",
                   Around("\"LevelStartOnceDict\":{\"twelve\":12,\"3\":3,\" 4\":4}"),
                   {"LevelStartOnceDict entry \"twelve\"", "LevelStartOnceDict entry \" 4\""},
                   [](PlayerDataParam& r) {
                     Returning(r);
                     // A leading space makes " 4" unreadable as a key, although a sign or leading
                     // zeros are accepted. The good entry stands between two bad ones, so reading
                     // has to go on after the first.
                     r.LevelStartOnceDict[3] = 3;
                   }},
        UnreadCase{"LevelKeyTooBig",
                   Around("\"LevelStartOnceDict\":{\"2147483648\":1,\"9\":9}"),
                   {"LevelStartOnceDict entry \"2147483648\""},
                   [](PlayerDataParam& r) {
                     Returning(r);
                     // 2147483648 is one more than an int can hold. It must be refused rather than
                     // wrap round to a negative level.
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

// Members this version does not know (a newer version's, a hand edit's
// misspelling) are named once and written back unchanged on every save, after
// the record's own, in file order, in the compact form.
TEST_F(PlayerDataTest, UnknownMembersAreKeptAndSavedBackUnchanged) {
  // _Level differs from _level only by its capital letter, so it counts as unknown and its 7 must
  // not replace the 4.
  WriteBytes(File(),
             "{\"_Level\":7,\"_level\":4,\"extra\": {\"deep\" : [1, 2.50, {}], \"t\":\"a b\\u00e9\"},"
             "\"Coin\":3,\"\\u6c34\":null}\n");
  eng::LogCapture log;
  {
    PlayerData data;
    EXPECT_EQ(data.CurLevel(), 4);
    EXPECT_EQ(data.CurCoin(), 3);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);
    EXPECT_EQ(log.Lines()[0].text,
              "PlayerData: 3 members this version does not know are kept and saved as they are: _Level; extra; 水");
    // Unknown members are written back by the next save, so nothing is lost and no copy is needed.
    EXPECT_TRUE(KeptFiles().empty());
    data.SetCurLevel(5);
    data.SavePlayerData();
  }
  const std::string saved = ReadBytes(File());
  EXPECT_TRUE(saved.starts_with("{\"_isA\":true,\"_level\":5,\"Coin\":3,")) << saved;
  EXPECT_TRUE(
      saved.ends_with("\"_isFirstPlayGameAndLoadResultPanel\":true,\"_Level\":7,"
                      "\"extra\":{\"deep\":[1,2.50,{}],\"t\":\"a b\\u00e9\"},\"水\":null}\n"))
      << saved;
  PlayerData again;  // and once more: what was kept stays
  again.SavePlayerData();
  EXPECT_EQ(ReadBytes(File()), saved);
}

struct CorrectedCase {
  const char* what;
  const char* file;
  // The message is matched with its numbers, so it has to quote the value as it stood in the file.
  const char* warning;
  void (*expect)(PlayerDataParam&);
};

class CorrectedValueTest : public PlayerDataTest, public ::testing::WithParamInterface<CorrectedCase> {};

// A level below 1 would leave the chat panel with no level to show, and
// negative hearts would never pay for a challenge: each reads as the least
// sound value, with a warning naming the member.
TEST_P(CorrectedValueTest, ReadsAsTheLeastSoundValueWithAWarning) {
  const CorrectedCase& c = GetParam();
  WriteBytes(File(), c.file);
  eng::LogCapture log;
  PlayerData data;
  ExpectReadAs(data, c.expect);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning)) << c.what;
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Several corrected values equal the defaults, so those functions leave them out: _level and
// _SaveLevel read as 1 and Coin as 0. The lowest int, -2147483648, still fits the type, so it is
// corrected here, whereas a number one lower would be dropped as unreadable.
INSTANTIATE_TEST_SUITE_P(Files, CorrectedValueTest,
                         ::testing::Values(CorrectedCase{"LevelZero", "{\"_level\":0,\"Coin\":4}",
                                                         "PlayerData: _level is 0, below 1; it reads as 1",
                                                         [](PlayerDataParam& r) { r.Coin = 4; }},
                                           CorrectedCase{"LevelNegative", "{\"_level\":-2147483648}",
                                                         "PlayerData: _level is -2147483648, below 1; it reads as 1",
                                                         [](PlayerDataParam&) {}},
                                           CorrectedCase{"ParkedLevelZero",
                                                         "{\"_TurnLevel\":true,\"_level\":3,\"_SaveLevel\":0}",
                                                         "PlayerData: _SaveLevel is 0, below 1; it reads as 1",
                                                         [](PlayerDataParam& r) {
                                                           // _SaveLevel is corrected by itself; the flag and
                                                           // the current level beside it keep what the file
                                                           // says.
                                                           r._TurnLevel = true;
                                                           r._level = 3;
                                                         }},
                                           CorrectedCase{"HeartsNegative", "{\"_level\":6,\"Coin\":-20}",
                                                         "PlayerData: Coin is -20, below 0; it reads as 0",
                                                         [](PlayerDataParam& r) { r._level = 6; }}),
                         [](const auto& info) { return std::string(info.param.what); });

// A name written twice: the last value counts, as JSON readers take it, the
// warning names it, and the file as it was is copied aside first.
TEST_F(PlayerDataTest, ADuplicateNameIsNamedAndTheLastOneCounts) {
  // _level is written as 3, 9 and 12, so 12 counts, and the warning names it once although it
  // repeats twice. Duplicates are also looked for among unknown members and inside both maps.
  const std::string file =
      "{\"_level\":3,\"Coin\":8,\"_level\":9,\"_level\":12,\"x\":1,\"x\":2,"
      "\"TimeEventDict\":{\"Time1m\":\"Time1m\",\"Time1m\":\"Time1m\"},\"LevelStartOnceDict\":{\"4\":4,\"04\":4}}";
  WriteBytes(File(), file);
  eng::LogCapture log;
  PlayerData data;
  EXPECT_EQ(data.CurLevel(), 12);
  EXPECT_EQ(data.CurCoin(), 8);
  // Unknown members are held as pairs of a name and the JSON text of the value, so the 2 is a
  // string here.
  EXPECT_EQ(data.playerData.otherMembers, (std::vector<std::pair<std::string, std::string>>{{"x", "2"}}));
  EXPECT_EQ(data.playerData.TimeEventDict.size(), 1u);
  // "4" and "04" are different texts but the same level, so they collide only once the keys are
  // numbers. The warning quotes the later spelling.
  EXPECT_EQ(data.playerData.LevelStartOnceDict.size(), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning,
                           "PlayerData: written more than once, the last one counts: _level; x; TimeEventDict entry "
                           "\"Time1m\"; LevelStartOnceDict entry \"04\""));
  auto kept = KeptFiles();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadBytes(kept[0]), file);
}

// A record of a hundred thousand members, in the record's maps or beside them,
// reads whole and saves back whole.
TEST_F(PlayerDataTest, ARecordOfManyMembersReadsAndSavesWhole) {
  // Large enough to show a slow lookup: scanning a list of 100000 names once for each new member
  // would take about five billion comparisons.
  constexpr int kMany = 100000;
  std::string file = "{\"_level\":2,\"TimeEventDict\":{";
  // The first entry gets no comma before it, so the text runs "t0":"t0","t1":"t1" and so on.
  for (int i = 0; i < kMany; ++i)
    file += (i ? ",\"t" : "\"t") + std::to_string(i) + "\":\"t" + std::to_string(i) + "\"";
  file += "},\"LevelStartOnceDict\":{";
  for (int i = 0; i < kMany; ++i) file += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i);
  file += "}";
  // A comma comes first every time here, because these members follow the two maps in the same
  // object.
  for (int i = 0; i < kMany; ++i) file += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
  file += "}";
  WriteBytes(File(), file);
  PlayerData data;
  EXPECT_EQ(data.CurLevel(), 2);
  ASSERT_EQ(data.playerData.TimeEventDict.size(), static_cast<std::size_t>(kMany));
  EXPECT_EQ(data.playerData.TimeEventDict.at("t99999"), "t99999");
  EXPECT_EQ(data.playerData.LevelStartOnceDict.at(54321), 54321);
  // Stops the test if the size is wrong, since calling back() on an empty list is undefined.
  ASSERT_EQ(data.playerData.otherMembers.size(), static_cast<std::size_t>(kMany));
  EXPECT_EQ(data.playerData.otherMembers.back(), (std::pair<std::string, std::string>{"k99999", "99999"}));
  data.SavePlayerData();
  PlayerData again;
  EXPECT_EQ(again.playerData, data.playerData);
}

// A hand-edited value as long as the file is quoted by its start only.
TEST_F(PlayerDataTest, AnUnreadValueIsQuotedShort) {
  // About a million digits in quotes: valid JSON, but text where a number belongs, so only this
  // member is dropped.
  WriteBytes(File(), "{\"Coin\":\"" + std::string(1 << 20, '9') + "\"}");
  eng::LogCapture log;
  PlayerData data;
  // Must come first and stop the test: with an empty log the loop below would pass without
  // checking a single line.
  ASSERT_TRUE(log.Contains(LogLevel::Warning, "Coin"));
  for (const auto& line : log.Lines()) EXPECT_LT(line.text.size(), 400u) << line.text.substr(0, 100);
}

// A file that is not JSON: the parser's message quotes the token it stopped in, which can be the whole file.
TEST_F(PlayerDataTest, AParseErrorInAHugeTokenIsQuotedShort) {
  // A raw control character is not allowed inside a JSON string, so parsing fails at the far end
  // of a token of about a million characters.
  WriteBytes(File(), "{\"Coin\":\"" + std::string(1 << 20, '9') + "\x01\"}");
  eng::LogCapture log;
  PlayerData data;
  ASSERT_TRUE(log.Contains(LogLevel::Error, "PlayerData: not JSON"));
  // The bound is wider than for an unread value, since this line also carries the parser's own
  // message.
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
  // The link itself was put aside, not a copy of what it points to; the content could not be read
  // and so could not be copied.
  EXPECT_TRUE(fs::is_symlink(kept[0]));
  data.SavePlayerData();
  // With the link out of the way, the save creates an ordinary file under the old name.
  EXPECT_EQ(ReadBytes(File()), kNewPlayerSave);
}

TEST_F(PlayerDataTest, PlayTimeInMinutesIsComputedAndStoredOnEveryRead) {
  PlayerData data;
  // Pairs on both sides of a minute's edge: 59 seconds give 0 and 60 give 1, so the division
  // rounds down.
  const std::pair<int, int> cases[] = {{0, 0}, {59, 0}, {60, 1}, {119, 1}, {3599, 59}, {3600, 60}};
  for (auto [seconds, minutes] : cases) {
    // A value that no case expects, so the stored result checked below must come from this call
    // and not from the round before.
    data.playerData._PlayGameTotalTime = -1;
    data.SetTotalTime(seconds);
    EXPECT_EQ(data.PlayGameTotalTime(), minutes) << seconds;
    EXPECT_EQ(data.playerData._PlayGameTotalTime, minutes) << seconds;
  }
}

TEST_F(PlayerDataTest, InstanceIsMadeAndLoadedOnceOnFirstUse) {
  WriteBytes(File(), "{\"_level\":8}\n");
  // The instance lasts for the whole process, so this has to be its first use there; an earlier
  // call would have loaded some other file, and the level would not be 8.
  PlayerData& first = PlayerData::Instance();
  EXPECT_EQ(first.CurLevel(), 8);
  first.SetCurLevel(9);
  // If the second call read the file again, the level would be 50. The 9 was set in memory and not
  // saved, so finding it shows that the same record is still in use.
  WriteBytes(File(), "{\"_level\":50}\n");
  PlayerData& second = PlayerData::Instance();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.CurLevel(), 9) << "the record is loaded once per process";
}

}  // namespace
