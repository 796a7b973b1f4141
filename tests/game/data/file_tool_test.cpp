// The file root on each platform and the file operations of FileTool.
#include "data/FileTool.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "engine/base/log.h"
#include "tests/support/data_env.h"

namespace {

namespace fs = std::filesystem;
using datatest::ReadBytes;
using datatest::WriteBytes;
using eng::LogLevel;
using eng::PlatformKind;

// Checks which folder FileTool works in and what its file operations leave on disk. Reading,
// writing, existence checks, deleting and keeping aside take names relative to the root, while
// CreateFile, DeleteAllFile, CopyFolder and CopyFile take full paths. The root comes from the
// platform kind and the two data paths set on eng::Platform. Failure has two styles: the text
// readers log and return nullopt, whereas ReadFileBytes and CopyFile throw.
class FileToolTest : public datatest::DataEnv {};

// Both paths are filled in for each case, so taking the wrong one shows in the result.
struct RootCase {
  const char* what;
  PlatformKind kind;
  const char* persistent;
  const char* application;
  const char* expected;
};

class RootPathTest : public datatest::DataEnv, public ::testing::WithParamInterface<RootCase> {};

TEST_P(RootPathTest, FollowsThePlatform) {
  const RootCase& c = GetParam();
  eng::Platform::SetKind(c.kind);
  eng::Platform::SetPersistentDataPath(c.persistent);
  eng::Platform::SetApplicationDataPath(c.application);
  EXPECT_EQ(FileTool::RootPath(), c.expected);
  // The name is appended with no separator, which works because the root already ends in a slash.
  EXPECT_EQ(FileTool::ServerExtensionDataPath(), std::string(c.expected) + "ServerExtensionData/");
}

// The editor root is the application path with each "Assets" cut out and nothing added:
// "/work/proj/Assets" becomes "/work/proj/", and "/Assets/game/Assets/" becomes "//game//". The
// other platforms use the persistent path plus a slash.
INSTANTIATE_TEST_SUITE_P(
    Platforms, RootPathTest,
    ::testing::Values(
        // The desktop keeps its files in the data folder, never beside the program.
        RootCase{"desktop", PlatformKind::Desktop, "/home/p/.local/share/liechat", "/usr/share/liechat",
                 "/home/p/.local/share/liechat/"},
        RootCase{"android", PlatformKind::Android, "/data/user/0/app/files", "/apk", "/data/user/0/app/files/"},
        RootCase{"iphone", PlatformKind::IPhone, "/var/mobile/Documents", "/app", "/var/mobile/Documents/"},
        RootCase{"editor", PlatformKind::Editor, "/ignored", "/work/proj/Assets", "/work/proj/"},
        RootCase{"editor, every Assets removed", PlatformKind::Editor, "/ignored", "/Assets/game/Assets/", "//game//"}),
    [](const auto& info) {
      // GoogleTest names allow only letters, digits and underscores, so "editor, every Assets
      // removed" becomes "editor__every_Assets_removed". The cast is needed because isalnum is
      // undefined for negative char values.
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST_F(FileToolTest, PhoneRemembersItsFirstDataFolderAndFallsBackToItWhenNoneIsReported) {
  eng::Platform::SetKind(PlatformKind::Android);
  eng::Platform::SetPersistentDataPath("/data/first");
  EXPECT_EQ(FileTool::RootPath(), "/data/first/");
  // The remembered path is stored as reported, without the slash that RootPath adds.
  EXPECT_EQ(eng::Prefs::GetString("DataPath"), "/data/first");

  // A later folder is used but never overwrites the remembered one.
  eng::Platform::SetPersistentDataPath("/data/second");
  EXPECT_EQ(FileTool::RootPath(), "/data/second/");
  EXPECT_EQ(eng::Prefs::GetString("DataPath"), "/data/first");

  eng::LogCapture log;
  // An empty path stands for no folder reported. The answer is then the first folder, not
  // "/data/second", which was used last.
  eng::Platform::SetPersistentDataPath("");
  EXPECT_EQ(FileTool::RootPath(), "/data/first/");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);
  EXPECT_NE(log.Lines()[0].text.find("null"), std::string::npos) << log.Lines()[0].text;
}

TEST_F(FileToolTest, TextFileHoldsTheTextAndOneLineFeedAndReplacesWhatWasThere) {
  struct Case {
    std::optional<std::string> info;
    std::string bytes;
  };
  // One line feed is added even when the text already ends in one, so "two\nlines\n" ends in two.
  // A missing text is written like an empty one.
  const Case cases[] = {
      {"{}", "{}\n"}, {"", "\n"}, {std::nullopt, "\n"}, {"two\nlines\n", "two\nlines\n\n"}, {"中文", "中文\n"},
  };
  // Longer than any text that follows, so a write that did not cut the file would leave a visible
  // tail.
  WriteBytes(Root() / "deep/er/file.json", "a much longer previous content that must go away");
  for (const auto& c : cases) {
    std::string full = FileTool::createORwriteFile("deep/er/file.json", c.info);
    EXPECT_EQ(full, (Root() / "deep/er/file.json").string());
    EXPECT_EQ(ReadBytes(full), c.bytes);
  }
  // Folders that do not exist yet are made.
  FileTool::createORwriteFile("new/folder/x", "1");
  EXPECT_EQ(ReadBytes(Root() / "new/folder/x"), "1\n");
}

TEST_F(FileToolTest, BytesFileHoldsExactlyTheBytes) {
  // Holds a zero byte, both line end bytes and a byte order mark, which text handling could cut
  // short, convert or strip.
  const FileTool::Bytes bytes = {0x00, 0xFF, 0x0A, 0x0D, 0xEF, 0xBB, 0xBF};
  std::string full = FileTool::createORwriteBytesFile("bin/blob", bytes);
  EXPECT_EQ(FileTool::ReadFileBytes("bin/blob"), bytes);
  FileTool::createORwriteBytesFile("bin/blob", {0x41});
  EXPECT_EQ(ReadBytes(full), "A");
  EXPECT_THROW(FileTool::ReadFileBytes("bin/missing"), std::exception);
}

TEST_F(FileToolTest, ReadAllFileGivesEverythingAndReadFileTheFirstLine) {
  struct Case {
    std::string bytes, all;
    std::optional<std::string> first;
  };
  // ReadAllFile drops the byte order mark but keeps line ends as they are. For ReadFile, a lone
  // line feed is one empty line and gives "", while an empty file has no line and gives nullopt.
  const Case cases[] = {
      {"one\ntwo\n", "one\ntwo\n", "one"},
      {"one\r\ntwo", "one\r\ntwo", "one"},
      {"one\rtwo", "one\rtwo", "one"},
      {"\xEF\xBB\xBFone\ntwo", "one\ntwo", "one"},
      {"\n", "\n", ""},
      {"", "", std::nullopt},
  };
  for (const auto& c : cases) {
    WriteBytes(Root() / "t.txt", c.bytes);
    EXPECT_EQ(FileTool::ReadAllFile("t.txt"), c.all) << c.bytes;
    EXPECT_EQ(FileTool::ReadFile("t.txt"), c.first) << c.bytes;
  }
}

TEST_F(FileToolTest, FailedReadsAreLoggedAndGiveNothing) {
  eng::LogCapture log;
  EXPECT_EQ(FileTool::ReadAllFile("missing"), std::nullopt);
  ASSERT_EQ(log.Lines().size(), 1u);
  // The two readers differ in severity: a failed ReadAllFile is an Error, a failed ReadFile only
  // Info.
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
  EXPECT_NE(log.Lines()[0].text.find("missing"), std::string::npos);

  log.Clear();
  EXPECT_EQ(FileTool::ReadFile("missing"), std::nullopt);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);

  // A folder is not a readable file either.
  fs::create_directories(Root() / "folder");
  log.Clear();
  EXPECT_EQ(FileTool::ReadAllFile("folder"), std::nullopt);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(FileToolTest, FilesAndFoldersAreToldApart) {
  WriteBytes(Root() / "a/file", "x");
  EXPECT_TRUE(FileTool::IsFileExists("a/file"));
  EXPECT_FALSE(FileTool::IsFolderExists("a/file"));
  EXPECT_TRUE(FileTool::IsFolderExists("a"));
  EXPECT_FALSE(FileTool::IsFileExists("a"));
  EXPECT_FALSE(FileTool::IsFileExists("a/none"));

  // Neither b nor b/c exists yet, so the parents have to be made too.
  FileTool::CreateFolder("b/c/d");
  EXPECT_TRUE(FileTool::IsFolderExists("b/c/d"));

  FileTool::DelectFile("a/file");
  EXPECT_FALSE(FileTool::IsFileExists("a/file"));
  // Deleting a file that is already gone does nothing.
  EXPECT_NO_THROW(FileTool::DelectFile("a/file"));
  EXPECT_TRUE(FileTool::IsFolderExists("a"));
}

TEST_F(FileToolTest, CreateFileReplacesTheWholeFileAtAFullPath) {
  const fs::path file = Scratch() / "elsewhere/out.bin";
  WriteBytes(file, "a long old content");
  FileTool::CreateFile(file.string(), {'n', 'e', 'w'});
  EXPECT_EQ(ReadBytes(file), "new");
  // No bytes still means a write: the file stays and becomes empty.
  FileTool::CreateFile(file.string(), {});
  EXPECT_EQ(ReadBytes(file), "");
}

TEST_F(FileToolTest, DeleteAllFileEmptiesEveryFolderButKeepsThem) {
  const fs::path top = Scratch() / "tree";
  WriteBytes(top / "1.txt", "1");
  WriteBytes(top / "sub/2.txt", "2");
  WriteBytes(top / "sub/deeper/3.txt", "3");
  fs::create_directories(top / "empty");
  // Files go at every depth, while folders stay, including those that were empty from the start. A
  // missing top folder is accepted as well.
  FileTool::DeleteAllFile(top.string());
  EXPECT_FALSE(fs::exists(top / "1.txt"));
  EXPECT_FALSE(fs::exists(top / "sub/2.txt"));
  EXPECT_FALSE(fs::exists(top / "sub/deeper/3.txt"));
  EXPECT_TRUE(fs::is_directory(top / "sub/deeper"));
  EXPECT_TRUE(fs::is_directory(top / "empty"));
  EXPECT_NO_THROW(FileTool::DeleteAllFile((Scratch() / "no-such-folder").string()));
}

TEST_F(FileToolTest, CopyFolderCopiesNestedFoldersAndReplacesExistingFiles) {
  const fs::path from = Scratch() / "from";
  const fs::path to = Scratch() / "to";
  WriteBytes(from / "a.txt", "new a");
  WriteBytes(from / "x/b.txt", "new b");
  WriteBytes(from / "x/y/c.txt", "new c");
  WriteBytes(to / "a.txt", "old a, longer than the new one");
  WriteBytes(to / "keep.txt", "untouched");

  // The target is given with a final slash and the source without. The copy merges into the
  // target, so keep.txt, which has no counterpart in the source, survives.
  FileTool::CopyFolder(from.string(), to.string() + "/");
  EXPECT_EQ(ReadBytes(to / "a.txt"), "new a");
  EXPECT_EQ(ReadBytes(to / "x/b.txt"), "new b");
  EXPECT_EQ(ReadBytes(to / "x/y/c.txt"), "new c");
  EXPECT_EQ(ReadBytes(to / "keep.txt"), "untouched");
  EXPECT_EQ(ReadBytes(from / "x/y/c.txt"), "new c");
}

TEST_F(FileToolTest, CopyFileReplacesOnlyWhenAsked) {
  const fs::path from = Scratch() / "src.txt";
  const fs::path to = Scratch() / "dst.txt";
  WriteBytes(from, "source");
  FileTool::CopyFile(from.string(), to.string(), false);
  EXPECT_EQ(ReadBytes(to), "source");

  WriteBytes(to, "target");
  // Without permission to replace, an existing target raises an exception and keeps its content.
  // The same call succeeded above because the target did not exist yet.
  EXPECT_THROW(FileTool::CopyFile(from.string(), to.string(), false), std::exception);
  EXPECT_EQ(ReadBytes(to), "target");
  FileTool::CopyFile(from.string(), to.string(), true);
  EXPECT_EQ(ReadBytes(to), "source");
}

TEST_F(FileToolTest, KeepAsideNeverReplacesAnEarlierKeptFile) {
  WriteBytes(Root() / "PlayerData", "first");
  std::string one = FileTool::KeepAsideFile("PlayerData", "bad-1");
  WriteBytes(Root() / "PlayerData", "second");
  // The same name and tag as before would give the same kept path, so a different one has to be
  // chosen. The returned paths show where each version went.
  std::string two = FileTool::KeepAsideFile("PlayerData", "bad-1");
  EXPECT_NE(one, two);
  EXPECT_EQ(ReadBytes(one), "first");
  EXPECT_EQ(ReadBytes(two), "second");
  // The file is moved, not copied, so its old name is free for a new one.
  EXPECT_FALSE(fs::exists(Root() / "PlayerData"));
}

}  // namespace
