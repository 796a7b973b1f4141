#pragma once
// Base of a singleton data holder whose state is one JSON text file under the
// file root. The base deals in text only; the holder turns it into its record.
//
// A write that fails (full disk, read-only folder) is logged at error level,
// reported to the run (eng::files::ReportSaveFailure) and the game goes on:
// the previous file stays whole, the record in memory too, and the next save
// tries again.
#include <exception>
#include <optional>
#include <string>

#include "data/FileTool.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "frame/SingletonBase.h"

template <class T>
class IJsonData : public SingletonBase<T> {
 public:
  std::string DataFileName;            // relative to the file root ("PlayerData")
  bool IsCreateAnotherData = false;    // false: the holder never touches the disk
  std::optional<std::string> jsonStr;  // the text at start; later saves leave it alone

  // The ordinary start: the file's text (with its final line feed), or "{}"
  // when there is no file yet (the file is then created holding "{}").
  // Nothing when the file exists but cannot be read.
  std::optional<std::string> InitData(const std::string& fileName, bool isCreateAnotherData) {
    DataFileName = fileName;
    IsCreateAnotherData = isCreateAnotherData;
    if (!isCreateAnotherData) {
      jsonStr = "{}";
      return jsonStr;
    }
    if (FileTool::IsFileExists(fileName)) {
      jsonStr = FileTool::ReadAllFile(fileName);
      return jsonStr;
    }
    jsonStr = "{}";
    Write("{}");
    return jsonStr;
  }

  // Starts from the given JSON and writes it at once.
  void InitData(const std::string& fileName, const std::string& json) {
    DataFileName = fileName;
    IsCreateAnotherData = true;
    jsonStr = json;
    Write(json);
  }
  // Keeps InitData("x", "{}") from taking the bool form.
  void InitData(const std::string& fileName, const char* json) { InitData(fileName, std::string(json)); }

  // A read-only holder started from an existing file; it never writes.
  std::optional<std::string> InitData(const std::string& fileName) {
    DataFileName = fileName;
    IsCreateAnotherData = false;
    jsonStr = FileTool::ReadAllFile(fileName);
    return jsonStr;
  }

  virtual void SaveData(const std::string& json) {
    if (!IsCreateAnotherData) return;
    Write(json);
  }

 protected:
  IJsonData() = default;

 private:
  void Write(const std::string& json) {
    try {
      FileTool::createORwriteFile(DataFileName, json);
    } catch (const std::exception& e) {
      eng::Log::Error("cannot save " + DataFileName + ": " + e.what());
      eng::files::ReportSaveFailure(DataFileName);
    }
  }
};
