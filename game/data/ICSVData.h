#pragma once
// Base of a read-only, singleton table holder loaded from a packaged CSV text
// resource ("Data/CSV/<name>.csv"). Every data cell is kept under the key
// <column name>_<row id>.
//
// Text format: lines end at carriage returns (or, when the text has none, at
// line feeds); cells are split at every comma, no quoting. Line 1 is the
// header; a line whose id cell is empty, a lone line feed, or holds a CJK
// ideograph (U+4E00..U+9FA5) is a description or blank line and is skipped.
// Ids are trimmed; column names and values are kept as written.
//
// A table with a data row shorter than its header, or with two cells under one
// key, cannot be built: it is rejected with an error naming the table and the
// line, and every lookup then answers as for a missing table.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/FileTool.h"
#include "data/LogText.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/base/std_compat.h"
#include "frame/SingletonBase.h"

template <class T>
class ICSVData : public SingletonBase<T> {
 public:
  // Forces the holder to exist (and so to load) through Instance().
  void JustInit() {}

  virtual int GetDataRow() { return DataRow; }
  virtual std::vector<std::string>& GetIDList() { return idList; }
  // The cell of column `name` in row `id`, or empty text when there is none.
  virtual std::string GetProperty(const std::string& name, int id) { return GetProperty(name, std::to_string(id)); }
  virtual std::string GetProperty(const std::string& name, const std::string& id) {
    keysb.clear();
    keysb.append(name).append("_").append(id);
    auto it = DataTable.find(keysb);
    return it == DataTable.end() ? std::string() : it->second;
  }
  std::string GetProperty(const std::string& name, const char* id) { return GetProperty(name, std::string(id)); }

  // Empty or missing cells give 0, 0.0 and false. A cell that does not parse
  // logs a warning naming the table, column and id, and gives the same.
  int GetPropertyToInt(const std::string& name, int id) { return GetPropertyToInt(name, std::to_string(id)); }
  int GetPropertyToInt(const std::string& name, const std::string& id) {
    std::string cell = GetProperty(name, id);
    if (cell.empty()) return 0;
    std::string text = Trim(cell);
    std::string_view digits = text;
    bool plus = digits.starts_with('+');
    if (plus) digits.remove_prefix(1);
    std::int32_t value = 0;
    if (!digits.empty() && !(plus && digits.front() == '-')) {
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      if (ec == std::errc() && end == digits.data() + digits.size()) return value;
    }
    Unparsed(name, id, cell, "a whole number");
    return 0;
  }
  float GetPropertyToFloat(const std::string& name, int id) { return GetPropertyToFloat(name, std::to_string(id)); }
  float GetPropertyToFloat(const std::string& name, const std::string& id) {
    std::string cell = GetProperty(name, id);
    if (cell.empty()) return 0.0f;
    if (auto value = ParseFloat(Trim(cell))) return *value;
    Unparsed(name, id, cell, "a number");
    return 0.0f;
  }
  bool GetPropertyToBool(const std::string& name, int id) { return GetPropertyToBool(name, std::to_string(id)); }
  bool GetPropertyToBool(const std::string& name, const std::string& id) {
    std::string cell = GetProperty(name, id);
    if (cell.empty()) return false;
    std::string word = Trim(cell);
    for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (word == "true") return true;
    if (word == "false") return false;
    Unparsed(name, id, cell, "True or False");
    return false;
  }

 protected:
  ICSVData() = default;

  // (Re)loads the table from the resource "Data/CSV/<fileName>". A missing
  // resource, or one without data rows, leaves the map and the id list empty
  // and says so in one warning naming the file.
  void InitData(const std::string& fileName) {
    m_tableName = fileName;
    DataTable.clear();
    idList.clear();
    MakePlaceholder(fileName);

    const std::string resource = "Data/CSV/" + fileName;
    auto file = eng::Resources::Find(resource, {".csv", ".txt"});
    auto text = file ? std::optional<std::string>(file->Read()) : std::nullopt;
    if (!text) {
      eng::Log::Warning("CSV table " + LogText::Cut(fileName) + ": no " + LogText::Cut(resource) +
                        ".csv (or .txt) in the content; the table is empty");
      return;
    }
    if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);

    std::vector<std::string> lines = Split(*text, '\r');
    if (lines.size() <= 1) lines = Split(*text, '\n');
    levelArray.clear();
    for (const auto& line : lines) levelArray.push_back(Split(line, ','));
    const std::size_t columns = levelArray[0].size();
    DataRow = static_cast<int>(levelArray.size()) - 1;

    for (std::size_t i = 1; i < levelArray.size(); ++i) {
      const auto& cells = levelArray[i];
      const std::string& id = cells[0];
      if (id.empty() || id == "\n" || !IsId(id)) {
        --DataRow;
        continue;
      }
      if (cells.size() < columns) {
        Reject(i, std::to_string(cells.size()) + " cells where the header has " + std::to_string(columns));
        return;
      }
      std::string trimmed = Trim(id);
      idList.push_back(trimmed);
      for (std::size_t j = 1; j < columns; ++j) {
        keysb.clear();
        keysb.append(levelArray[0][j]).append("_").append(trimmed);
        if (!DataTable.emplace(keysb, cells[j]).second) {
          Reject(i, "a second cell under the key \"" + LogText::Cut(keysb) + "\"");
          return;
        }
      }
    }
    if (idList.empty())
      eng::Log::Warning("CSV table " + LogText::Cut(fileName) + ": " + LogText::Cut(file->Name()) +
                        " has no data rows; the table is empty");
  }

  std::unordered_map<std::string, std::string> DataTable;  // "<column>_<id>" -> cell
  std::vector<std::vector<std::string>> levelArray;        // every line's cells, skipped lines too
  std::vector<std::string> idList;                         // trimmed ids of the data rows, in file order
  int DataRow = 0;                                         // data rows kept

 private:
  // True when the trimmed text holds no CJK ideograph.
  bool IsId(const std::string& str) {
    for (char32_t c : CodePoints(Trim(str))) {
      if (c >= 0x4E00 && c <= 0x9FA5) return false;
    }
    return true;
  }

  // An empty file at the table's source location under the file root; in the
  // editor that is the table itself. Nothing reads it, so a failure only warns.
  void MakePlaceholder(const std::string& fileName) {
    const std::string folder = "Assets/Resources/Data/CSV";
    const std::string file = folder + "/" + fileName + ".csv";
    try {
      if (FileTool::IsFileExists(file)) return;
      if (!FileTool::IsFolderExists(folder)) FileTool::CreateFolder(folder);
      FileTool::CreateFile(FileTool::RootPath() + file, {});
    } catch (const std::exception& e) {
      eng::Log::Warning("CSV table " + LogText::Cut(fileName) + ": cannot create " + LogText::Cut(file) + ": " +
                        e.what());
    }
  }

  void Reject(std::size_t lineIndex, const std::string& why) {
    eng::Log::Error("CSV table " + LogText::Cut(m_tableName) + ", line " + std::to_string(lineIndex + 1) + ": " + why +
                    "; the table is not loaded");
    DataTable.clear();
    idList.clear();
    levelArray.clear();
    DataRow = 0;
  }

  void Unparsed(const std::string& name, const std::string& id, const std::string& cell, const char* expected) {
    eng::Log::Warning("CSV table " + LogText::Cut(m_tableName) + ": column " + LogText::Cut(name) + ", id " +
                      LogText::Cut(id) + ": \"" + LogText::Cut(cell) + "\" is not " + expected);
  }

  static std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
      std::size_t at = text.find(separator, start);
      if (at == std::string::npos) {
        parts.push_back(text.substr(start));
        return parts;
      }
      parts.push_back(text.substr(start, at - start));
      start = at + 1;
    }
  }

  // UTF-8 decoding; a malformed byte reads as U+FFFD.
  static std::vector<char32_t> CodePoints(std::string_view s, std::vector<std::size_t>* starts = nullptr) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
      if (starts) starts->push_back(i);
      auto b = static_cast<unsigned char>(s[i]);
      int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
      char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
      bool ok = len > 0 && i + len <= s.size();
      for (int k = 1; ok && k < len; ++k) {
        auto cont = static_cast<unsigned char>(s[i + k]);
        if ((cont & 0xC0) != 0x80) ok = false;
        c = (c << 6) | (cont & 0x3F);
      }
      if (!ok) {
        out.push_back(0xFFFD);
        ++i;
      } else {
        out.push_back(c);
        i += static_cast<std::size_t>(len);
      }
    }
    if (starts) starts->push_back(s.size());
    return out;
  }

  static bool IsSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
  }

  // White space (Unicode's, line feeds included) removed at both ends.
  static std::string Trim(const std::string& s) {
    std::vector<std::size_t> starts;
    std::vector<char32_t> cps = CodePoints(s, &starts);
    std::size_t first = 0, last = cps.size();
    while (first < last && IsSpace(cps[first])) ++first;
    while (last > first && IsSpace(cps[last - 1])) --last;
    return s.substr(starts[first], starts[last] - starts[first]);
  }

  // A decimal number: optional sign, digits with an optional point, optional exponent.
  static std::optional<float> ParseFloat(std::string_view s) {
    std::size_t i = 0;
    if (s.starts_with('+'))
      s.remove_prefix(1);
    else if (s.starts_with('-'))
      i = 1;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
      ++i;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
      ++i;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
      std::size_t expDigits = 0;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
      if (expDigits == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    float value = 0;
    auto [end, ec] = compat::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
  }

  std::string keysb;        // the lookup key, rebuilt in place by every lookup
  std::string m_tableName;  // for the log lines
};
