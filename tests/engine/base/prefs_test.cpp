// The preferences store: entries by kind across a reopen, and a hand-edited
// file whose values do not fit their kind answers with the fallback.
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/base/prefs.h"

namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("liechat-prefs-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "prefs.json";
  }
  void TearDown() override {
    // The store is shared by the whole process, so it is pointed away from this file before the
    // folder is deleted.
    eng::Prefs::Open({});
    fs::remove_all(dir);
  }
  void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
  fs::path dir, file;
};

TEST_F(PrefsTest, EntriesKeepTheirKindAcrossAReopen) {
  eng::Prefs::Open(file);
  eng::Prefs::SetString("s", "3");
  eng::Prefs::SetInt("i", INT_MIN);
  eng::Prefs::SetFloat("f", 0.25f);
  // Nothing asks for a save in between, so the values set above must be in the file by the time it
  // is opened again.
  eng::Prefs::Open(file);
  EXPECT_EQ(eng::Prefs::GetString("s"), "3");
  // The kinds do not convert into each other: the string "3" is no int, and below the int is no
  // string. Each gives the fallback passed in.
  EXPECT_EQ(eng::Prefs::GetInt("s", -1), -1);
  EXPECT_EQ(eng::Prefs::GetInt("i"), INT_MIN);
  EXPECT_EQ(eng::Prefs::GetFloat("f"), 0.25f);
  EXPECT_EQ(eng::Prefs::GetString("i", "none"), "none");
}

TEST_F(PrefsTest, ValuesBeyondTheirKindGiveTheFallback) {
  struct Case {
    const char* entry;
    bool isInt;
  };
  // The first two are one past INT_MAX and one below INT_MIN. The third is the largest unsigned
  // 64-bit number, which a plain cast to int would turn into -1. The float cases fit a double but
  // lie beyond a float's largest value, about 3.4e38.
  const Case cases[] = {
      {R"({"i":2147483648})", true}, {R"({"i":-2147483649})", true}, {R"({"i":18446744073709551615})", true},
      {R"({"i":1.5})", true},        {R"({"f":1e300})", false},      {R"({"f":-1e39})", false},
  };
  for (const auto& c : cases) {
    Write(std::string(R"({"k":)") + c.entry + "}");
    eng::Prefs::Open(file);
    if (c.isInt)
      EXPECT_EQ(eng::Prefs::GetInt("k", 7), 7) << c.entry;
    else
      EXPECT_EQ(eng::Prefs::GetFloat("k", 7.0f), 7.0f) << c.entry;
    // The entry still counts as present; only reading it as a number falls back.
    EXPECT_TRUE(eng::Prefs::HasKey("k"));
  }
  // The largest int, and a float just inside the range, must still be read as they are.
  Write(R"({"k":{"i":2147483647},"x":{"f":3.4e38}})");
  eng::Prefs::Open(file);
  EXPECT_EQ(eng::Prefs::GetInt("k"), INT_MAX);
  EXPECT_EQ(eng::Prefs::GetFloat("x"), 3.4e38f);
}

// A damaged file is not lost to the next change: it is moved aside, named in a warning.
TEST_F(PrefsTest, AFileThatIsNoObjectStartsEmptyAndIsKeptAside) {
  // Valid JSON that is no object, an object cut short, and a byte that is not UTF-8.
  for (const char* text : {"[1,2]", "{\"k\":", "\xff"}) {
    // Files kept by the previous text are cleared, since exactly one is expected below.
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    Write(text);
    // The capture has to exist before Open, which is where the messages are logged.
    eng::LogCapture log;
    eng::Prefs::Open(file);
    EXPECT_FALSE(eng::Prefs::HasKey("k")) << text;
    EXPECT_EQ(log.Count(eng::LogLevel::Error), 1) << text;
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().starts_with("prefs.json.bad-")) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u) << text;
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "preferences file kept as " + kept[0].string())) << text;
    // A change after the failed load must leave the kept file alone, so its bytes are compared
    // only after this write.
    eng::Prefs::SetInt("k", 1);
    std::ifstream in(kept[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  }
}

}  // namespace
