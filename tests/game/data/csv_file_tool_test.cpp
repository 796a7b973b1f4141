// The editable CSV document: opening, the four indexers, row operations and
// the saved form.
#include "data/CSVFileTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "tests/support/data_env.h"

namespace {

namespace fs = std::filesystem;
using datatest::ReadBytes;
using datatest::WriteBytes;
using eng::LogLevel;
using Cells = std::vector<std::string>;

class CsvFileToolTest : public datatest::DataEnv {
 protected:
  void SetUp() override {
    DataEnv::SetUp();
    file = (Scratch() / "doc.csv").string();
  }
  std::string file;
};

TEST_F(CsvFileToolTest, OpensEveryLineEndAndSkipsTheByteOrderMark) {
  // One table in four spellings: LF, CRLF, CR alone, and mixed ends behind a byte order mark. Two
  // texts end in a line end and two do not, yet rowCount must be 2 for each, so a final line end
  // adds no row.
  const std::string texts[] = {
      "Id,A,B\n1,x,y\n2,,z\n",
      "Id,A,B\r\n1,x,y\r\n2,,z",
      "Id,A,B\r1,x,y\r2,,z\r",
      "\xEF\xBB\xBFId,A,B\n1,x,y\r\n2,,z",
  };
  for (const auto& text : texts) {
    WriteBytes(file, text);
    CSVFileTool doc(file);
    EXPECT_EQ(doc.colCount, 3) << text;
    EXPECT_EQ(doc.rowCount, 2) << text;
    EXPECT_EQ(doc.GetRow(1), (Cells{"Id", "A", "B"})) << text;
    EXPECT_EQ(doc.GetRow(3), (Cells{"2", "", "z"})) << text;
    EXPECT_EQ(doc.filePath, file);
  }
}

TEST_F(CsvFileToolTest, MissingFileFailsTheConstructor) {
  EXPECT_THROW(CSVFileTool((Scratch() / "none.csv").string()), std::exception);
}

// A non-null colName selects the by-name overload, and col is then ignored.
struct ReadCase {
  int row, col;
  const char* colName;  // nullptr: the positional form
  const char* value;    // nullptr: out of range
};

TEST_F(CsvFileToolTest, IndexersReadByPositionAndByNameOrLogOutOfRange) {
  WriteBytes(file, "Id,A,B\n1,x,y\n2,short\n");
  CSVFileTool doc(file);
  // Row 2 has two cells under a three-column header, so its column 3 is in range and blank. Names
  // match by exact case: "B" is found, "b" is not.
  const ReadCase cases[] = {
      {0, 1, nullptr, "Id"},    {0, 3, nullptr, "B"},     {1, 2, nullptr, "x"},     {2, 3, nullptr, ""},
      {2, 2, nullptr, "short"}, {0, 0, nullptr, nullptr}, {1, 4, nullptr, nullptr}, {-1, 1, nullptr, nullptr},
      {3, 1, nullptr, nullptr}, {1, 0, "B", "y"},         {0, 0, "A", "A"},         {2, 0, "B", ""},
      {1, 0, "b", nullptr},     {3, 0, "A", nullptr},     {-1, 0, "A", nullptr},    {1, 0, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "/" + (c.colName ? c.colName : std::to_string(c.col)));
    eng::LogCapture log;
    std::string got = c.colName ? doc.Item(c.row, std::string(c.colName)) : doc.Item(c.row, c.col);
    EXPECT_EQ(got, c.value ? c.value : "");
    // A blank cell and a miss both return "", so only the log tells them apart.
    if (c.value) {
      EXPECT_TRUE(log.Lines().empty());
    } else {
      ASSERT_EQ(log.Lines().size(), 1u);
      EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
      EXPECT_EQ(log.Lines()[0].text, "out of range");
    }
  }
}

TEST_F(CsvFileToolTest, WritesChangeOneCellOrLogAndChangeNothing) {
  WriteBytes(file, "Id,A,B\n1,x,y\n2\n");
  CSVFileTool doc(file);
  eng::LogCapture log;
  doc.SetItem(1, 3, "Y");
  // Row 2 holds just "2"; writing to B, the third column, first fills A with a blank cell.
  doc.SetItem(2, "B", "filled");
  EXPECT_EQ(doc.Item(1, 3), "Y");
  EXPECT_EQ(doc.GetRow(3), (Cells{"2", "", "filled"})) << "a short line grows to the cell written";
  EXPECT_TRUE(log.Lines().empty());

  // The level depends on the overload: a refused write logs Error by position but Info by name.
  struct Bad {
    int row, col;
    const char* colName;
    LogLevel level;
  };
  const Bad bad[] = {{1, 0, nullptr, LogLevel::Error}, {1, 4, nullptr, LogLevel::Error},
                     {3, 1, nullptr, LogLevel::Error}, {-1, 1, nullptr, LogLevel::Error},
                     {1, 0, "C", LogLevel::Info},      {5, 0, "A", LogLevel::Info}};
  for (const auto& b : bad) {
    // One capture serves the whole test, so it is emptied before each write to keep the count at
    // one.
    log.Clear();
    if (b.colName)
      doc.SetItem(b.row, std::string(b.colName), "changed");
    else
      doc.SetItem(b.row, b.col, "changed");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, b.level);
    EXPECT_EQ(log.Lines()[0].text, "out of range");
  }
  EXPECT_EQ(doc.GetRow(1), (Cells{"Id", "A", "B"}));
  EXPECT_EQ(doc.GetRow(2), (Cells{"1", "x", "Y"}));
  EXPECT_EQ(doc.GetRow(3), (Cells{"2", "", "filled"}));
}

TEST_F(CsvFileToolTest, RowOperationsKeepTheCountAndLeaveTheFileUntilSaved) {
  const std::string original = "Id,A\n1,x\n2,y\n";
  WriteBytes(file, original);
  CSVFileTool doc(file);
  doc.AddNewRow(Cells{"3", "z"});
  doc.AddNewRow("4", "w");
  EXPECT_EQ(doc.rowCount, 4);
  EXPECT_EQ(doc.GetRow(5), (Cells{"4", "w"}));

  doc.RemoveRow(1);
  EXPECT_EQ(doc.rowCount, 3);
  EXPECT_EQ(doc.GetRow(2), (Cells{"2", "y"}));
  // Rows 1 to 3 exist, so 4 and -1 both miss and are ignored.
  doc.RemoveRow(4);
  doc.RemoveRow(-1);
  EXPECT_EQ(doc.rowCount, 3);

  doc.DelectAllDataRow();
  EXPECT_EQ(doc.rowCount, 0);
  EXPECT_EQ(doc.GetRow(1), (Cells{"Id", "A"}));
  EXPECT_THROW(doc.GetRow(2), std::out_of_range);
  EXPECT_EQ(ReadBytes(file), original);

  doc.RemoveRow(0);
  EXPECT_THROW(doc.GetRow(1), std::out_of_range) << "row 0 is the header line";
  // Gives ClearFile a line to remove, as the document is empty by now.
  doc.AddNewRow(Cells{"Id", "A"});
  doc.ClearFile();
  EXPECT_EQ(doc.rowCount, 0);
  EXPECT_THROW(doc.GetRow(1), std::out_of_range);
  EXPECT_EQ(ReadBytes(file), original);

  eng::LogCapture log;
  EXPECT_EQ(doc.Item(0, 1), "");
  EXPECT_EQ(doc.Item(0, "Id"), "");
  EXPECT_EQ(log.Count(LogLevel::Error), 2) << "an empty document answers out of range";
}

TEST_F(CsvFileToolTest, SaveWritesByteOrderMarkHeaderWidthLinesAndNoFinalLineFeed) {
  WriteBytes(file, "Id,A,B\r\n1,x,y,extra\r\n2\r\n");
  CSVFileTool doc(file);
  doc.AddNewRow("3", "中文", "");
  const std::string target = (Scratch() / "new/folder/out.csv").string();
  doc.filePath = target;
  doc.SaveCSV();
  // The header sets the width of three: "extra" is cut and "2" is padded to "2,,". CRLF input
  // comes out as LF.
  EXPECT_EQ(ReadBytes(target), "\xEF\xBB\xBFId,A,B\n1,x,y\n2,,\n3,中文,");

  CSVFileTool again(target);
  EXPECT_EQ(again.colCount, 3);
  EXPECT_EQ(again.rowCount, 3);
  EXPECT_EQ(again.GetRow(2), (Cells{"1", "x", "y"}));
  EXPECT_EQ(again.GetRow(3), (Cells{"2", "", ""}));
  EXPECT_EQ(again.GetRow(4), (Cells{"3", "中文", ""}));
}

}  // namespace
