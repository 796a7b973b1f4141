// The CSV table: the holder's loader and typed getters, and the editable CSV
// document over the same bytes.
#include <cstdint>

#include "data/CSVFileTool.h"
#include "data/ICSVData.h"
#include "fuzz_env.h"

namespace {

class Table : public ICSVData<Table> {
 public:
  Table() { InitData("Fuzz"); }
  const std::vector<std::vector<std::string>>& Lines() const { return levelArray; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzzenv::Content() / "Data/CSV/Fuzz.csv";
  // Must come before Table is built, because its constructor does the loading.
  fuzzenv::Write(file, fuzzenv::Text(data, size));

  Table table;
  const auto& lines = table.Lines();
  const std::vector<std::string> header = lines.empty() ? std::vector<std::string>{} : lines[0];
  // Walks a copy of the ids, so nothing the getters do to the table can upset the loop.
  for (const std::string& id : std::vector<std::string>(table.GetIDList())) {
    for (std::size_t j = 0; j < header.size() && j < 8; ++j) {
      table.GetProperty(header[j], id);
      table.GetPropertyToInt(header[j], id);
      table.GetPropertyToFloat(header[j], id);
      table.GetPropertyToBool(header[j], id);
    }
  }

  CSVFileTool doc(file.string());
  // Starts one row before the first and runs past the counts to reach out-of-range cells too; the
  // caps of 16 bound the time spent on a large table.
  for (int row = -1; row <= doc.rowCount + 1 && row < 16; ++row) {
    for (int col = 0; col <= doc.colCount + 1 && col < 16; ++col) doc.Item(row, col);
    // Looks the column up by the text of row 1's first cell instead of by number.
    if (doc.colCount > 0 && row >= 0 && row <= doc.rowCount) doc.Item(row, doc.GetRow(1)[0]);
  }
  doc.SetItem(doc.rowCount, doc.colCount, "x");
  doc.AddNewRow("a", "b");
  doc.RemoveRow(1);
  doc.SaveCSV();
  // Reads back what SaveCSV wrote after the edits.
  CSVFileTool again(file.string());
  return 0;
}
