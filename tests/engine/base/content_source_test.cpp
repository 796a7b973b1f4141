// Content read from a folder and from one zip archive, as it ships inside an
// app package: the same bytes either way, and a damaged archive or an entry
// too large is one clear error naming the file.
#include "engine/base/content_source.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/base/resources.h"

namespace eng {
namespace {
namespace fs = std::filesystem;

// The parent folders are made first because an ofstream creates the file but not the folders above
// it. The stream is a temporary, so the file is flushed and closed when the statement ends and the
// caller can open it at once.
void WriteFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The empty braces stand for the end iterator. A file that cannot be opened gives an empty
  // string here, not an error.
  return {std::istreambuf_iterator<char>(in), {}};
}

// A zip of `entries` (path -> bytes), deflated.
void WriteZip(const fs::path& file, const std::map<std::string, std::string>& entries) {
  int code = 0;
  // ZIP_TRUNCATE drops what an existing archive holds, so the result contains nothing but
  // `entries`.
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(zip, nullptr) << code;
  for (const auto& [path, bytes] : entries) {
    // The last argument 0 tells libzip not to free the buffer. It does not copy the bytes either:
    // they are read in zip_close, so `entries` must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    zip_int64_t index = zip_file_add(zip, path.c_str(), source, ZIP_FL_ENC_UTF_8);
    // The ASSERT macros leave the function with a plain return, which is why this helper returns
    // void.
    ASSERT_GE(index, 0) << zip_strerror(zip);
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
  }
  // An explicit folder entry, to match the empty "levels" folder on disk: both sources then have a
  // folder that must not pass for a file.
  zip_dir_add(zip, "levels", ZIP_FL_ENC_UTF_8);
  ASSERT_EQ(zip_close(zip), 0);
}

// The message of what `f` throws, or "" when it does not throw.
template <class F>
std::string Thrown(F&& f) {
  // Only std::runtime_error is turned into text. An exception of another type passes through and
  // fails the test that raised it.
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

class ContentSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time apart. An id can come round
    // again, so a folder left by an earlier run is removed first.
    dir_ = fs::temp_directory_path() / ("liechat-content-source-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    for (const auto& [path, bytes] : entries_) WriteFile(dir_ / "folder" / path, bytes);
    fs::create_directories(dir_ / "folder" / "levels");
    WriteZip(dir_ / "content.zip", entries_);
  }
  void TearDown() override {
    // Resources holds its overlays and its root for the whole process, so both are reset before
    // the folder they point into is deleted.
    Resources::ClearOverlays();
    Resources::SetBuiltinRoot({});
    fs::remove_all(dir_);
  }

  fs::path dir_;
  // The explicit length 11 keeps the three zero bytes after the eight-byte PNG signature; without
  // it the string would end at the first zero. The 3000 repeated letters give deflate something to
  // shrink, and empty.txt covers an entry of no bytes.
  std::map<std::string, std::string> entries_ = {
      {"BuildSetting.json", "{\"isTest\": true}"},
      {"AssetConfig/Chat.json", "{\"Sheet1_DefaultConfigList\": [{\"Chat\": \"宝贝，下班没？\"}]}"},
      {"Sprites/a.png", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11) + std::string(3000, 'x')},
      {"empty.txt", ""},
  };
};

TEST_F(ContentSourceTest, AFolderAndAnArchiveOfItHoldTheSameFiles) {
  auto folder = OpenFolder(dir_ / "folder");
  auto archive = OpenArchive(dir_ / "content.zip");
  for (const ContentSource* source : {folder.get(), archive.get()}) {
    SCOPED_TRACE(source->Root().string());
    for (const auto& [path, bytes] : entries_) {
      EXPECT_TRUE(source->Has(path)) << path;
      EXPECT_EQ(source->Read(path), bytes) << path;
    }
    // Folders, with and without the slash, and the empty name are not files. The last name differs
    // from a stored one only in case, so names have to match exactly.
    for (std::string absent : {"missing.json", "levels", "levels/", "AssetConfig", "", "assetconfig/chat.json"}) {
      EXPECT_FALSE(source->Has(absent)) << absent;
      EXPECT_EQ(source->Read(absent), std::nullopt) << absent;
    }
  }
  EXPECT_EQ(archive->Describe("AssetConfig/Chat.json"), (dir_ / "content.zip").string() + ":AssetConfig/Chat.json");
  EXPECT_EQ(folder->Describe("AssetConfig/Chat.json"), (dir_ / "folder" / "AssetConfig/Chat.json").string());
}

TEST_F(ContentSourceTest, AnArchiveIsTheWholeContentAndOverlaysStillGoAboveIt) {
  Resources::SetBuiltinRoot(dir_ / "content.zip");
  auto chat = Resources::Find("AssetConfig/Chat", {".json"});
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->Name(), (dir_ / "content.zip").string() + ":AssetConfig/Chat.json");
  EXPECT_EQ(chat->Read(), entries_["AssetConfig/Chat.json"]);
  EXPECT_EQ((*Resources::LoadJson("BuildSetting"))["isTest"], true);
  // Taken as a plain path from the root, this name leads back to the archive file itself, which
  // does exist. It must still not be found.
  EXPECT_FALSE(Resources::Find("../content.zip"));

  WriteFile(dir_ / "overlay" / "AssetConfig/Chat.json", "{}");
  Resources::AddOverlay(dir_ / "overlay");
  // The overlay holds only Chat.json, which hides the archive's entry of that name. The empty.txt
  // below is not in it and still comes from the archive.
  EXPECT_EQ(Resources::LoadText("AssetConfig/Chat.json"), "{}");
  EXPECT_EQ(Resources::LoadText("empty.txt"), "");
}

TEST_F(ContentSourceTest, ADamagedArchiveIsOneErrorNamingTheFile) {
  // A zip ends with the record that leads to its directory, so losing even the last byte makes the
  // archive unreadable. The cases below cut the good archive built in SetUp.
  std::string whole = ReadFile(dir_ / "content.zip");
  const fs::path bad = dir_ / "bad.zip";
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"cut short", whole.substr(0, whole.size() / 2), "not a readable zip archive"},
      {"without its last bytes", whole.substr(0, whole.size() - 1), "not a readable zip archive"},
      {"not a zip at all", "BuildSetting.json", "not a readable zip archive"},
      {"empty", "", "not a readable zip archive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(bad, c.bytes);
    std::string message = Thrown([&] { OpenArchive(bad); });
    EXPECT_NE(message.find(bad.string()), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
  EXPECT_NE(Thrown([&] { OpenArchive(dir_ / "nothing.zip"); }).find("nothing.zip: no such archive"), std::string::npos);

  // Compressed bytes changed inside an entry: its checksum no longer holds.
  std::string flipped = whole;
  // The fixed part of a local header is 30 bytes and the name follows it directly, so the header
  // starts 30 bytes before the name.
  std::size_t header = flipped.find("Sprites/a.png") - 30;  // its local header, the first mention
  ASSERT_EQ(flipped.substr(header, 4), "PK\x03\x04");
  auto u16 = [&](std::size_t at) {
    // Zip numbers are little-endian. The casts keep bytes of 0x80 and above from turning negative:
    // 0x0d 0x00 reads as 13, the length of "Sprites/a.png".
    return static_cast<unsigned char>(flipped[at]) | static_cast<unsigned char>(flipped[at + 1]) << 8;
  };
  // The name length is at offset 26 and the extra field's length at 28. The compressed data begins
  // after both, here at header + 30 + 13 + the extra length.
  std::size_t data = header + 30 + u16(header + 26) + u16(header + 28);
  // The sizes and the directory stay as they were, so opening still succeeds and the damage shows
  // only when this entry is read.
  flipped[data + 3] ^= 0x55;
  WriteFile(bad, flipped);
  auto archive = OpenArchive(bad);
  std::string message = Thrown([&] { archive->Read("Sprites/a.png"); });
  EXPECT_NE(message.find(bad.string() + ":Sprites/a.png: damaged entry"), std::string::npos) << message;
  EXPECT_EQ(archive->Read("BuildSetting.json"), entries_["BuildSetting.json"]);  // the others still read
}

TEST_F(ContentSourceTest, AnEntryTooLargeIsRefusedByName) {
  // One byte over the limit: 64 MiB is 67108864, so the message must say 67108865. The repeated
  // bytes deflate to very little, so it is the unpacked size that counts.
  std::map<std::string, std::string> big = {{"BuildSetting.json", "{}"},
                                            {"Sounds/huge.wav", std::string(kMaxContentFileBytes + 1, '\0')}};
  WriteZip(dir_ / "big.zip", big);
  WriteFile(dir_ / "big" / "Sounds/huge.wav", big["Sounds/huge.wav"]);
  // The elements of an initializer list are const and a unique_ptr cannot be copied, so the loop
  // has to take them by reference.
  for (const auto& source : {OpenArchive(dir_ / "big.zip"), OpenFolder(dir_ / "big")}) {
    std::string message = Thrown([&] { source->Read("Sounds/huge.wav"); });
    EXPECT_NE(message.find(source->Describe("Sounds/huge.wav") + ": 67108865 bytes, more than the 64 MiB"),
              std::string::npos)
        << message;
  }
}

TEST_F(ContentSourceTest, AnArchiveWithoutTheBuildSettingsIsNotTheGamesContent) {
  WriteZip(dir_ / "partial.zip", {{"AssetConfig/Chat.json", "{}"}});
  std::string message = Thrown([&] { Resources::SetBuiltinRoot(dir_ / "partial.zip"); });
  EXPECT_NE(message.find("partial.zip: holds no BuildSetting.json"), std::string::npos) << message;
}

}  // namespace
}  // namespace eng
