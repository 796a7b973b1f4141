// The JSON file store: the three ways a holder starts, saving, and what a
// failed save leaves behind.
#include "data/IJsonData.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/base/log.h"
#include "tests/support/data_env.h"

namespace {

namespace fs = std::filesystem;
using datatest::ReadBytes;
using datatest::WriteBytes;
using eng::LogLevel;

// Pins down how a JSON holder behaves, using a bare holder type with nothing of its own. Each test
// starts a holder through one form of InitData, and that form decides whether a later SaveData
// reaches the disk. Starting with a name and true, or with a name and a JSON text, allows writing;
// a name and false, or a name alone, does not. Results are checked on both sides, in the holder's
// text and in the bytes under Root(), because the file gets a closing line feed that the text
// passed in lacks.
class Store : public IJsonData<Store> {};

class JsonStoreTest : public datatest::DataEnv {};

TEST_F(JsonStoreTest, FirstStartCreatesTheFileHoldingEmptyObjectAndAnswersIt) {
  Store store;
  EXPECT_EQ(store.InitData("Store", true), "{}");
  EXPECT_EQ(store.jsonStr, "{}");
  EXPECT_EQ(ReadBytes(Root() / "Store"), "{}\n");
  EXPECT_EQ(store.DataFileName, "Store");
  EXPECT_TRUE(store.IsCreateAnotherData);
}

TEST_F(JsonStoreTest, SaveThenNewStartGivesTheSavedTextAndOneLineFeed) {
  Store first;
  first.InitData("Store", true);
  first.SaveData(R"({"a":1,"b":"中"})");
  EXPECT_EQ(first.jsonStr, "{}") << "a save does not change the text the holder started with";

  // A second holder is needed to see the saved text, since the first still answers "{}". What it
  // reads includes the line feed.
  Store second;
  EXPECT_EQ(second.InitData("Store", true), "{\"a\":1,\"b\":\"中\"}\n");
  EXPECT_EQ(ReadBytes(Root() / "Store"), "{\"a\":1,\"b\":\"中\"}\n");
}

TEST_F(JsonStoreTest, HolderWithoutAFileNeitherReadsNorWrites) {
  WriteBytes(Root() / "Kept", "{\"x\":1}\n");
  Store store;
  EXPECT_EQ(store.InitData("Kept", false), "{}");
  store.SaveData("{\"x\":2}");
  EXPECT_EQ(ReadBytes(Root() / "Kept"), "{\"x\":1}\n");

  Store none;
  EXPECT_EQ(none.InitData("Absent", false), "{}");
  none.SaveData("{}");
  EXPECT_FALSE(fs::exists(Root() / "Absent"));
}

TEST_F(JsonStoreTest, ReadOnlyStartReadsAnExistingFileAndNeverWrites) {
  WriteBytes(Root() / "sub/Config", "{\"v\":3}\n");
  Store store;
  EXPECT_EQ(store.InitData(std::string("sub/Config")), "{\"v\":3}\n");
  EXPECT_FALSE(store.IsCreateAnotherData);
  store.SaveData("{\"v\":4}");
  EXPECT_EQ(ReadBytes(Root() / "sub/Config"), "{\"v\":3}\n");
}

TEST_F(JsonStoreTest, ReadOnlyStartOnAMissingFileLogsAnErrorAndGivesNothing) {
  eng::LogCapture log;
  Store store;
  EXPECT_EQ(store.InitData(std::string("Missing")), std::nullopt);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  store.SaveData("{}");
  EXPECT_FALSE(fs::exists(Root() / "Missing"));
}

TEST_F(JsonStoreTest, StartFromGivenJsonWritesItAtOnceOverAnyFile) {
  WriteBytes(Root() / "Given", "old old old old");
  Store store;
  store.InitData("Given", "{\"n\":5}");
  EXPECT_EQ(store.jsonStr, "{\"n\":5}");
  EXPECT_TRUE(store.IsCreateAnotherData);
  EXPECT_EQ(ReadBytes(Root() / "Given"), "{\"n\":5}\n");
  store.SaveData("{\"n\":6}");
  EXPECT_EQ(ReadBytes(Root() / "Given"), "{\"n\":6}\n");
}

TEST_F(JsonStoreTest, ExistingFileIsAnsweredAsItIsWithoutBeingRewritten) {
  WriteBytes(Root() / "Store", "{\"old\":true}\n");
  // Comparing bytes could not reveal a rewrite with the same content, so the write time is
  // compared as well.
  const auto before = fs::last_write_time(Root() / "Store");
  Store store;
  EXPECT_EQ(store.InitData("Store", true), "{\"old\":true}\n");
  EXPECT_EQ(fs::last_write_time(Root() / "Store"), before);
}

TEST_F(JsonStoreTest, SaveIntoAnImpossiblePlaceIsLoggedAndTheGameGoesOn) {
  // A regular file where the folder should be: the folder cannot be made.
  WriteBytes(Root() / "blocked", "a file");
  Store store;
  store.InitData("blocked/Store", "{}");
  // The capture begins after InitData, so whatever the start logged about the same blocked path is
  // not in the count of one.
  eng::LogCapture log;
  EXPECT_NO_THROW(store.SaveData("{\"n\":1}"));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "blocked/Store"));
  EXPECT_EQ(ReadBytes(Root() / "blocked"), "a file");
}

// In a child process (the size limit must not reach the test runner): the
// file size limit stops the write after a few bytes. The previous file must
// stay whole, the failure be logged, and no temporary file stay behind.
[[noreturn]] void SaveWithTheFileSizeLimited(Store& store, const fs::path& root) {
  // By default this signal ends the process. Once it is ignored, a write past the limit fails with
  // an error that SaveData can handle.
  std::signal(SIGXFSZ, SIG_IGN);
  eng::Log::SetConsoleEnabled(false);
  eng::LogCapture log;
  // The text saved below is 4107 bytes, far over 16. Only the soft limit drops; the hard one stays
  // unlimited so that the soft one can be raised again.
  const rlimit limited{16, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &limited);
  store.SaveData("{\"next\":\"" + std::string(4096, 'x') + "\"}");
  const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &unlimited);  // the report below goes to a file too
  const bool logged = log.Count(LogLevel::Error) == 1;
  const bool whole = ReadBytes(root / "Store") == "{\"previous\":\"record\"}\n";
  // Store alone gives 1; a temporary file left beside it would give 2.
  int files = 0;
  for (auto it = fs::directory_iterator(root); it != fs::directory_iterator(); ++it) ++files;
  std::fprintf(stderr, "logged=%d whole=%d files=%d\n", logged, whole, files);
  // Leaves at once, without static destructors or exit handlers, which belong to the parent's run.
  // The code is 0 only if all three checks hold, and the line printed above tells which one did
  // not.
  std::_Exit(logged && whole && files == 1 ? 0 : 1);
}

TEST_F(JsonStoreTest, SaveThatFailsHalfWayKeepsThePreviousFileWhole) {
  Store store;
  store.InitData("Store", "{\"previous\":\"record\"}");
  EXPECT_EXIT(SaveWithTheFileSizeLimited(store, Root()), ::testing::ExitedWithCode(0), "logged=1 whole=1 files=1");
}

}  // namespace
