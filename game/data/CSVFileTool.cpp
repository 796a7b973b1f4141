/*
 * Parses a whole CSV file into a list of lines, each a list of cells, and lets callers edit it in
 * memory until SaveCSV writes it back to the same path. The constructor loads through OpenCSV, and
 * everything else works on dataArray. The first line acts as the header: its current cell count
 * bounds the columns that Item and SetItem accept and sets the width SaveCSV writes. Lines may be
 * shorter or longer than the header while in memory.
 */
#include "data/CSVFileTool.h"

#include <stdexcept>

#include "engine/base/atomic_file.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"

CSVFileTool::CSVFileTool(const std::string& path) : filePath(path) { OpenCSV(); }

void CSVFileTool::OpenCSV() {
  auto text = eng::files::IsFile(filePath) ? eng::ReadWholeFile(filePath) : std::nullopt;
  if (!text) throw std::runtime_error("cannot open CSV file " + filePath);
  if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
  rowCount = 0;
  const std::string& t = *text;
  std::size_t pos = 0;
  while (pos < t.size()) {
    std::size_t end = t.find_first_of("\r\n", pos);
    std::string line = t.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    std::vector<std::string> cells;
    std::size_t start = 0;
    // Cuts at each comma, so "1,,3" gives "1", "" and "3"; the text after the last comma is added
    // below the loop, which keeps a trailing empty cell.
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1) {
      cells.push_back(line.substr(start, comma - start));
    }
    cells.push_back(line.substr(start));
    if (dataArray.empty())
      colCount = static_cast<int>(cells.size());
    else
      ++rowCount;
    dataArray.push_back(std::move(cells));
    if (end == std::string::npos) break;
    // Steps over CR LF as one line end, since taking the two characters singly would add an empty
    // line after each real one. For "a,b\r\n1,2\r\n" pos reaches the size, 10, after the second
    // line, so the final line end adds no row.
    pos = end + ((t[end] == '\r' && end + 1 < t.size() && t[end + 1] == '\n') ? 2 : 1);
  }
}

bool CSVFileTool::Inside(int row) const {
  return !dataArray.empty() && row >= 0 && row < static_cast<int>(dataArray.size());
}

// When two columns share a header text, the first one is found.
int CSVFileTool::FindColumn(const std::string& colName) const {
  if (dataArray.empty()) return 0;
  const auto& header = dataArray[0];
  for (std::size_t j = 0; j < header.size(); ++j) {
    if (header[j] == colName) return static_cast<int>(j) + 1;
  }
  return 0;
}

std::string CSVFileTool::Item(int row, int col) const {
  if (col < 1 || !Inside(row) || col > static_cast<int>(dataArray[0].size())) {
    eng::Log::Error("out of range");
    return {};
  }
  const auto& line = dataArray[static_cast<std::size_t>(row)];
  return col <= static_cast<int>(line.size()) ? line[static_cast<std::size_t>(col - 1)] : std::string();
}

void CSVFileTool::SetItem(int row, int col, const std::string& value) {
  // The limit is the header line's size now, not colCount, which is not updated after opening.
  if (col < 1 || !Inside(row) || col > static_cast<int>(dataArray[0].size())) {
    eng::Log::Error("out of range");
    return;
  }
  auto& line = dataArray[static_cast<std::size_t>(row)];
  // A short line grows with empty cells up to the column being set.
  if (static_cast<int>(line.size()) < col) line.resize(static_cast<std::size_t>(col));
  line[static_cast<std::size_t>(col - 1)] = value;
}

std::string CSVFileTool::Item(int row, const std::string& colName) const {
  int col = FindColumn(colName);
  if (!Inside(row) || col == 0) {
    eng::Log::Error("out of range");
    return {};
  }
  return Item(row, col);
}

void CSVFileTool::SetItem(int row, const std::string& colName, const std::string& value) {
  int col = FindColumn(colName);
  if (!Inside(row) || col == 0) {
    eng::Log::Info("out of range");
    return;
  }
  SetItem(row, col, value);
}

// Counts from 1, unlike Item: GetRow(2) is the line that Item reads as row 1. The reference gives
// direct write access and is invalid once lines are added before a reallocation or removed at or
// before it, so don't keep it across such calls.
std::vector<std::string>& CSVFileTool::GetRow(int index) {
  if (index < 1 || index > static_cast<int>(dataArray.size())) {
    throw std::out_of_range("CSVFileTool::GetRow(" + std::to_string(index) + "): the document has " +
                            std::to_string(dataArray.size()) + " lines");
  }
  return dataArray[static_cast<std::size_t>(index - 1)];
}

void CSVFileTool::AddNewRow(const std::vector<std::string>& newr) {
  dataArray.push_back(newr);
  ++rowCount;
}

void CSVFileTool::RemoveRow(int index) {
  if (index < 0 || index >= static_cast<int>(dataArray.size())) return;
  dataArray.erase(dataArray.begin() + index);
  --rowCount;
}

void CSVFileTool::DelectAllDataRow() {
  if (dataArray.size() > 1) dataArray.resize(1);
  rowCount = 0;
}

void CSVFileTool::ClearFile() {
  dataArray.clear();
  rowCount = 0;
}

// Cells are written as they stand, so a value must hold no comma or line break or it will split
// when the file is reopened. With a three-column header, a line of "x" and "y" is written as
// "x,y,".
void CSVFileTool::SaveCSV() {
  std::string out = "\xEF\xBB\xBF";
  const std::size_t columns = dataArray.empty() ? 0 : dataArray[0].size();
  for (std::size_t i = 0; i < dataArray.size(); ++i) {
    const auto& line = dataArray[i];
    for (std::size_t j = 0; j < columns; ++j) {
      if (j < line.size()) out += line[j];
      if (j + 1 < columns) out += ',';
    }
    if (i + 1 < dataArray.size()) out += '\n';
  }
  eng::WriteFileAtomically(filePath, out);
}
