// CSV table holders: line splitting, skipped rows, ids, lookups, typed
// getters, tables that cannot be built, and the shipped ad plan.
#include "data/ICSVData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "platform/AdConfigData.h"
#include "tests/support/data_env.h"

namespace {

namespace fs = std::filesystem;
using datatest::ReadBytes;
using datatest::WriteBytes;
using eng::LogLevel;
using Ids = std::vector<std::string>;

// Checks how a table is built from CSV text and then queried by column name and row id. Put writes
// the file, and InitData, called by the constructor and again by Reload, loads it by its bare
// name. A load gives rows, or an empty table with one warning when there are no rows to read, or
// an empty table with one error naming the offending line. Lookups that find nothing answer an
// empty string, zero or false without logging. Messages about a load appear during construction,
// so tests that check them start the log capture before making the table.
class Table : public ICSVData<Table> {
 public:
  explicit Table(const std::string& name) { InitData(name); }
  void Reload(const std::string& name) { InitData(name); }
  const std::vector<std::vector<std::string>>& Lines() const { return levelArray; }
};

class CsvTableTest : public datatest::DataEnv {
 protected:
  // Adds the folder and the .csv ending, so a test passes the same bare name here and to Table. A
  // table made earlier keeps its old rows until Reload.
  void Put(const std::string& name, const std::string& text) {
    WriteBytes(Content() / "Data/CSV" / (name + ".csv"), text);
  }
};

// The what field becomes the end of the test name, where GoogleTest accepts only letters, digits
// and underscores.
struct SplitCase {
  const char* what;
  std::string text;
};

class LineSplitTest : public CsvTableTest, public ::testing::WithParamInterface<SplitCase> {};

// The same small table written every way a file can come: the rows, ids and
// cells must come out the same.
TEST_P(LineSplitTest, EveryLineEndGivesTheSameRows) {
  Put("T", GetParam().text);
  eng::LogCapture log;
  Table t("T");
  EXPECT_EQ(t.GetIDList(), (Ids{"GetCoin", "WinPanel", "7"}));
  // Counts rows that received an id; the header and the description row are left out.
  EXPECT_EQ(t.GetDataRow(), 3);
  EXPECT_EQ(t.GetProperty("VIVO", "GetCoin"), "RewardVideoAD");
  // The WinPanel line ends in a comma, which still makes a third, empty cell. Without that comma
  // the row would be too short and the whole table would be rejected.
  EXPECT_EQ(t.GetProperty("OPPO", "WinPanel"), "");
  EXPECT_EQ(t.GetProperty("OPPO", "7"), "InsertAD");
  // Blank lines, lines of commas and the description row must be skipped silently.
  EXPECT_EQ(log.Count(LogLevel::Error) + log.Count(LogLevel::Warning), 0);
}

// The first row names the columns. The second is a description, skipped because its id cell holds
// Chinese characters.
const std::string kRows[] = {"ADSpot,VIVO,OPPO", "广告位,VIVO渠道,OPPO渠道", "GetCoin,RewardVideoAD,RewardVideoAD",
                             "WinPanel,NativeAD_L,", "7,NativeAD_S,InsertAD"};
// Puts the end between rows and, when finalEnd is set, after the last one too. A doubled end such
// as "\n\n" therefore leaves a blank line after each row it follows.
std::string Join(const std::string& end, bool finalEnd) {
  std::string out;
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    out += kRows[i];
    if (i + 1 < std::size(kRows) || finalEnd) out += end;
  }
  return out;
}

// The last two cases go beyond line ends: a line of commas has only empty cells and must not
// become a row with an empty id, and data may start directly below the header when there is no
// description row.
INSTANTIATE_TEST_SUITE_P(
    Texts, LineSplitTest,
    ::testing::Values(SplitCase{"CrLf", Join("\r\n", false)}, SplitCase{"CrLfFinal", Join("\r\n", true)},
                      SplitCase{"Lf", Join("\n", false)}, SplitCase{"LfFinal", Join("\n", true)},
                      SplitCase{"Cr", Join("\r", false)}, SplitCase{"CrFinal", Join("\r", true)},
                      SplitCase{"ByteOrderMark", "\xEF\xBB\xBF" + Join("\r\n", true)},
                      SplitCase{"BlankLinesCrLf", Join("\r\n\r\n", true) + "\r\n\r\n"},
                      SplitCase{"BlankLinesLf", Join("\n\n", true) + "\n\n"},
                      SplitCase{"EmptyCellsLine", Join("\n", true) + ",,,\n"},
                      SplitCase{"NoDescriptionRow",
                                "ADSpot,VIVO,OPPO\nGetCoin,RewardVideoAD,RewardVideoAD\nWinPanel,NativeAD_L,\n"
                                "7,NativeAD_S,InsertAD"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(CsvTableTest, CrLfTableKeepsTheLineFeedsOnlyInItsLinesNotInIds) {
  Put("T", "Id,A\r\n1,x\r\n2,y\r\n");
  Table t("T");
  // The text is cut at each CR and the LF stays at the front of the next piece: "Id,A", "\n1,x",
  // "\n2,y" and a last "\n". Trimming then turns the id cell "\n1" into "1", and the lone "\n"
  // counts as a blank line.
  ASSERT_EQ(t.Lines().size(), 4u);
  EXPECT_EQ(t.Lines()[1][0], "\n1");
  EXPECT_EQ(t.Lines()[3], Ids{"\n"});
  EXPECT_EQ(t.GetIDList(), (Ids{"1", "2"}));
  EXPECT_EQ(t.GetDataRow(), 2);
  EXPECT_EQ(t.GetProperty("A", 2), "y");
}

TEST_F(CsvTableTest, RowsIdsAndCells) {
  // A row is skipped when its id holds a character from the Chinese range ending at U+9FA5, even
  // after a Latin letter as in the fifth line. The fullwidth digit and U+9FA6 lie outside that
  // range, so their rows stay.
  Put("T",
      "Id,Name,Note,\n"
      "说明,名字,备注,\n"
      "  7  , spaced value ,n7,extra,cells\n"
      "\tAbc9\t,b,,\n"
      "a中,skipped,skipped,\n"
      "１,fullwidth digit,x,\n"
      "\xE9\xBE\xA5,last ideograph of the range,,\n"
      "\xE9\xBE\xA6,just past the range,,\n");
  eng::LogCapture log;
  Table t("T");
  EXPECT_EQ(t.GetIDList(), (Ids{"7", "Abc9", "１", "\xE9\xBE\xA6"}));
  EXPECT_EQ(t.GetDataRow(), 4);
  // Only ids are trimmed; cells keep their spaces. The whole-number overload below finds the same
  // row as the text "7".
  EXPECT_EQ(t.GetProperty("Name", "7"), " spaced value ");
  EXPECT_EQ(t.GetProperty("Name", 7), t.GetProperty("Name", "7"));
  EXPECT_EQ(t.GetProperty("Note", "Abc9"), "");
  EXPECT_EQ(t.GetProperty("Name", "  7  "), "") << "lookups use the trimmed id";
  // The header has four columns, the last with an empty name. Row 7 has five cells, so "extra"
  // lands in that column and "cells" has none.
  EXPECT_EQ(t.GetProperty("", "7"), "extra") << "the trailing comma names an empty column; later cells are dropped";
  EXPECT_EQ(t.GetProperty("", "Abc9"), "");
  EXPECT_EQ(t.GetProperty("Name", "a中"), "");
  EXPECT_EQ(t.GetProperty("Nope", "7"), "");
  EXPECT_EQ(t.GetProperty("Name", "8"), "");
  // Eight lines were written, and the final line feed leaves an empty ninth piece.
  EXPECT_EQ(t.Lines().size(), 9u) << "skipped lines stay in the split text";
  EXPECT_EQ(log.Lines().size(), 0u);
}

// Zero and false are also the answers for text that does not parse, so the warning flags are what
// separate a real 0 from a refused cell.
struct GetterCase {
  std::string cell;
  int asInt;
  float asFloat;
  bool asBool;
  bool intWarns, floatWarns, boolWarns;
};

TEST_F(CsvTableTest, TypedGettersParseOrWarnAndAnswerZero) {
  // An empty cell is quiet for all three getters. 2147483648 is one more than a 32-bit int can
  // hold, so the int getter warns and gives 0 while the float getter accepts it. "1e3" is a float
  // but not an int, and "1" is not a bool. Spaces around a value and the case of true and false do
  // not matter.
  const GetterCase cases[] = {
      {"", 0, 0, false, false, false, false},
      {"42", 42, 42, false, false, false, true},
      {" -7 ", -7, -7, false, false, false, true},
      {"+3", 3, 3, false, false, false, true},
      {"2147483647", 2147483647, 2147483647.0f, false, false, false, true},
      {"2147483648", 0, 2147483648.0f, false, true, false, true},
      {"1.5", 0, 1.5f, false, true, false, true},
      {"-0.25", 0, -0.25f, false, true, false, true},
      {"true", 0, 0, true, true, true, false},
      {" FALSE ", 0, 0, false, true, true, false},
      {"True", 0, 0, true, true, true, false},
      {"yes", 0, 0, false, true, true, true},
      {"1", 1, 1, false, false, false, true},
      {"12abc", 0, 0, false, true, true, true},
      {"--1", 0, 0, false, true, true, true},
      {"1e3", 0, 1000, false, true, false, true},
      {"nan", 0, 0, false, true, true, true},
  };
  std::string text = "Id,V\n";
  // Row ids are r0, r1 and so on, in the order of the cases. The empty cell still gives "r0," with
  // two cells, so the row is not too short.
  for (std::size_t i = 0; i < std::size(cases); ++i) text += "r" + std::to_string(i) + "," + cases[i].cell + "\n";
  Put("Typed", text);
  Table t("Typed");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const std::string id = "r" + std::to_string(i);
    SCOPED_TRACE("cell \"" + c.cell + "\"");
    // Starts after the table is built and is cleared between getters, so each count belongs to one
    // call.
    eng::LogCapture log;
    EXPECT_EQ(t.GetPropertyToInt("V", id), c.asInt);
    EXPECT_EQ(log.Count(LogLevel::Warning), c.intWarns ? 1 : 0);
    log.Clear();
    EXPECT_FLOAT_EQ(t.GetPropertyToFloat("V", id), c.asFloat);
    EXPECT_EQ(log.Count(LogLevel::Warning), c.floatWarns ? 1 : 0);
    log.Clear();
    EXPECT_EQ(t.GetPropertyToBool("V", id), c.asBool);
    EXPECT_EQ(log.Count(LogLevel::Warning), c.boolWarns ? 1 : 0);
    if (c.boolWarns) {
      EXPECT_TRUE(log.Contains(LogLevel::Warning, "Typed")) << "names the table";
      EXPECT_TRUE(log.Contains(LogLevel::Warning, "column V")) << "names the column";
      EXPECT_TRUE(log.Contains(LogLevel::Warning, "id " + id)) << "names the id";
    }
  }
  // Missing cells answer as empty ones, quietly; the whole-number id form too.
  eng::LogCapture log;
  // No id is "99", no column is "Other" and no id is "none": one miss for each getter.
  EXPECT_EQ(t.GetPropertyToInt("V", 99), 0);
  EXPECT_EQ(t.GetPropertyToFloat("Other", "r1"), 0.0f);
  EXPECT_FALSE(t.GetPropertyToBool("V", "none"));
  EXPECT_EQ(log.Lines().size(), 0u);
}

struct RejectCase {
  const char* what;
  const char* text;
  int line;
};

class RejectTest : public CsvTableTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(RejectTest, TableThatCannotBeBuiltIsRejectedWithTheLine) {
  Put("Broken", GetParam().text);
  eng::LogCapture log;
  Table t("Broken");
  // Must stop the test on failure, because the messages below read the first log line. One bad
  // line rejects the table as a whole: in ShortRow the good row "1,x,y" is gone as well.
  ASSERT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Broken")) << log.Lines()[0].text;
  EXPECT_TRUE(log.Contains(LogLevel::Error, "line " + std::to_string(GetParam().line))) << log.Lines()[0].text;
  EXPECT_TRUE(t.GetIDList().empty());
  EXPECT_EQ(t.GetDataRow(), 0);
  EXPECT_EQ(t.GetProperty("A", "1"), "");
  EXPECT_EQ(t.GetPropertyToInt("A", "1"), 0);
}

INSTANTIATE_TEST_SUITE_P(Tables, RejectTest,
                         ::testing::Values(RejectCase{"ShortRow", "Id,A,B\n1,x,y\n2,x\n", 3},
                                           RejectCase{"IdOnly", "Id,A\r\n1,x\r\n2\r\n", 3},
                                           RejectCase{"WhitespaceOnlyLine", "Id,A\n1,x\n   \n", 3},
                                           RejectCase{"SameIdTwice", "Id,A\n1,x\n 1 ,y\n", 3},
                                           RejectCase{"SameColumnTwice", "Id,A,A\n1,x,y\n", 2},
                                           RejectCase{"KeysMeetAcrossTheUnderscore", "Id,A,A_b\nb_c,x,y\nc,z,w\n", 3}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(CsvTableTest, MissingTableIsEmptyWithOneWarningNamingIt) {
  eng::LogCapture log;
  Table t("NoSuchTable");
  EXPECT_TRUE(t.GetIDList().empty());
  EXPECT_EQ(t.GetProperty("A", "1"), "");
  EXPECT_EQ(t.GetPropertyToFloat("A", 1), 0.0f);
  // Counted after the lookups, which shows that the load alone warned.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
  EXPECT_NE(log.Lines()[0].text.find("Data/CSV/NoSuchTable.csv"), std::string::npos) << log.Lines()[0].text;
}

TEST_F(CsvTableTest, ReloadReplacesEverythingAndAMissingResourceEmptiesTheMap) {
  Put("T", "Id,A\n1,one\n2,two\n");
  Table t("T");
  Put("T", "Id,A\n3,three\n");
  t.Reload("T");
  EXPECT_EQ(t.GetIDList(), Ids{"3"});
  EXPECT_EQ(t.GetDataRow(), 1);
  // Id 1 must leave the cell map as well as the id list, or a lookup would still find the old
  // value.
  EXPECT_EQ(t.GetProperty("A", "1"), "");
  EXPECT_EQ(t.GetProperty("A", "3"), "three");

  t.Reload("Gone");
  EXPECT_TRUE(t.GetIDList().empty());
  EXPECT_EQ(t.GetProperty("A", "3"), "");
}

TEST_F(CsvTableTest, EmptyOrHeaderOnlyTextHasNoRowsAndOneWarningNamingTheFile) {
  // Nothing at all, a header with and without a line end, a bare byte order mark, a lone line end,
  // and a header followed by its description row.
  for (const char* text : {"", "Id,A", "Id,A\n", "\xEF\xBB\xBF", "\r\n", "Id,A\n说明,说明\n"}) {
    Put("T", text);
    eng::LogCapture log;
    Table t("T");
    EXPECT_TRUE(t.GetIDList().empty()) << text;
    EXPECT_EQ(t.GetDataRow(), 0) << text;
    ASSERT_EQ(log.Lines().size(), 1u) << text;
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.Lines()[0].text.find((Content() / "Data/CSV/T.csv").string() + " has no data rows"),
              std::string::npos)
        << log.Lines()[0].text;
  }
}

// A cell as long as a file is quoted by its first bytes only.
TEST_F(CsvTableTest, AHugeCellIsCutInItsWarning) {
  // NOLINTNEXTLINE(bugprone-string-constructor): the cell is meant to be this large
  Put("T", "Id,N\n1," + std::string(30'000'000, '9') + "x\n");
  eng::LogCapture log;
  Table t("T");
  EXPECT_EQ(t.GetPropertyToInt("N", 1), 0);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_LT(log.Lines()[0].text.size(), 400u);
  EXPECT_NE(log.Lines()[0].text.find("(30000001 bytes)"), std::string::npos) << log.Lines()[0].text;
}

TEST_F(CsvTableTest, PlaceholderFileIsCreatedEmptyUnderTheRootAndNeverOverwritten) {
  Put("T", "Id,A\n1,x\n");
  const fs::path placeholder = Root() / "Assets/Resources/Data/CSV/T.csv";
  Table t("T");
  ASSERT_TRUE(fs::is_regular_file(placeholder));
  // Zero bytes although the resource has content: loading creates the placeholder but copies
  // nothing into it.
  EXPECT_EQ(fs::file_size(placeholder), 0u);

  // This text has no id 1, so reading it as the table would make the last check fail.
  WriteBytes(placeholder, "the editor's own table");
  t.Reload("T");
  EXPECT_EQ(ReadBytes(placeholder), "the editor's own table");
  EXPECT_EQ(t.GetProperty("A", "1"), "x") << "the table is read from the resource, not the placeholder";
}

TEST_F(CsvTableTest, ShippedAdPlanLoadsThroughTheTableHolder) {
  eng::Resources::ClearOverlays();  // the built-in content only
  ASSERT_FALSE(eng::Resources::BuiltinRoot().empty());
  eng::LogCapture log;
  AdConfigData& plan = AdConfigData::Instance();
  EXPECT_EQ(plan.GetIDList(), (Ids{"GetCoin", "WinPanel", "FailPanel", "ResultPanel", "TurnPanelEnough", "TurnButton",
                                   "TurnPanelNoEnough", "Banner", "LoopNativeL"}));
  EXPECT_EQ(plan.GetDataRow(), 9);
  // The spot comes first and the channel second, the reverse of GetProperty, which takes the
  // column and then the id.
  EXPECT_EQ(plan.GetADTypeName("WinPanel", "VIVO"), "NativeAD_L");
  EXPECT_EQ(plan.GetADTypeName("GetCoin", "XIAOMI"), "RewardVideoAD");
  EXPECT_EQ(plan.GetADTypeName("ResultPanel", "DOUYIN"), "NoAd");
  // An unknown channel has no column, yet the answer is "NoAd" and not the empty string
  // GetProperty gives for a miss.
  EXPECT_EQ(plan.GetADTypeName("Banner", "NOSUCHCHANNEL"), "NoAd");
  // Every planned kind is an ad type name, spelled exactly.
  const std::string kinds[] = {"NoAd",        "RewardVideoAD", "SceneVideoAD",   "CPAD",           "NativeStartAD",
                               "NativeEndAD", "BannerStartAD", "BannerEndAD",    "NativeAD_L",     "InsertAD",
                               "NativeAD_M",  "NativeAD_S",    "NativeAD_L_End", "NativeAD_M_End", "NativeAD_S_End"};
  // Nine spots by four channels make 36 lookups; a misspelt kind fails with its spot and channel
  // in the message.
  for (const auto& spot : plan.GetIDList()) {
    for (const char* channel : {"VIVO", "OPPO", "DOUYIN", "XIAOMI"}) {
      std::string kind = plan.GetADTypeName(spot, channel);
      EXPECT_NE(std::find(std::begin(kinds), std::end(kinds), kind), std::end(kinds)) << spot << "/" << channel;
    }
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
