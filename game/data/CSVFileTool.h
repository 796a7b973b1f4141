#pragma once
// A small editable CSV document bound to a file: read once when made, changed
// in memory, written back by SaveCSV (UTF-8 with a byte-order mark, lines
// joined by line feeds, no final line feed, no quoting).
//
// Lines count from 0 (line 0 is the header line); columns count from 1. The
// cell indexers take a column by position or by its header text.
#include <string>
#include <vector>

class CSVFileTool {
 public:
  // Reads `path`; throws std::runtime_error when it cannot be read.
  explicit CSVFileTool(const std::string& path);

  int colCount = 0;      // cells of the header line at opening
  int rowCount = 0;      // lines after the header, kept up to date by the row operations
  std::string filePath;  // full path, as given

  // Outside the document ("out of range" logged at error level): empty text.
  // A line shorter than the header reads as empty text in its missing cells.
  std::string Item(int row, int col) const;
  void SetItem(int row, int col, const std::string& value);  // error log, no change when outside
  std::string Item(int row, const std::string& colName) const;
  void SetItem(int row, const std::string& colName, const std::string& value);  // info log when outside

  // The line at index - 1 (GetRow(1) is the header line); throws std::out_of_range.
  std::vector<std::string>& GetRow(int index);
  void AddNewRow(const std::vector<std::string>& newr);
  template <class... More>
  void AddNewRow(const std::string& first, const More&... more) {
    AddNewRow(std::vector<std::string>{first, std::string(more)...});
  }
  void RemoveRow(int index);  // 0 removes the header line; outside: nothing
  void DelectAllDataRow();    // keeps the header line
  void ClearFile();           // removes every line, the header too; the file waits for SaveCSV
  // Writes every line with exactly as many cells as the header line (missing
  // cells empty, extra cells dropped). Throws when the file cannot be written.
  void SaveCSV();

 protected:
  std::vector<std::vector<std::string>> dataArray;  // one inner list per line; [0] is the header

 private:
  void OpenCSV();
  bool Inside(int row) const;
  int FindColumn(const std::string& colName) const;  // 1-based, 0 when absent
};
