/*
 * Points the engine's process-wide paths, preferences and resource lookup at a fresh temporary
 * folder before a test, and puts them back afterwards. SetUp reads the old values before it
 * installs its own, and TearDown deletes the folder only after nothing global points into it. The
 * two byte helpers report trouble through the test framework, not through a return value.
 */
#include "tests/support/data_env.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace datatest {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << file;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << "cannot write " << file;
}

void DataEnv::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "liechat-data-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern must be a writable buffer and holds the real
  // folder name only after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  temp_ = pattern;
  data_ = temp_ / "data";
  content_ = temp_ / "content";
  fs::create_directories(data_);
  fs::create_directories(content_);

  savedKind_ = eng::Platform::Kind();
  savedPersistent_ = eng::Platform::PersistentDataPath();
  savedApplication_ = eng::Platform::ApplicationDataPath();
  savedBuiltin_ = eng::Resources::BuiltinRoot();

  eng::Platform::SetKind(eng::PlatformKind::Desktop);
  eng::Platform::SetPersistentDataPath(data_.string());
  eng::Platform::SetApplicationDataPath((temp_ / "app").string());
  eng::Prefs::Open(temp_ / "prefs.json");
  eng::Resources::SetBuiltinRoot(eng::Resources::FindBuiltinRootFromExecutable());
  eng::Resources::ClearOverlays();
  eng::Resources::AddOverlay(content_);
}

void DataEnv::TearDown() {
  eng::Platform::SetKind(savedKind_);
  eng::Platform::SetPersistentDataPath(savedPersistent_);
  eng::Platform::SetApplicationDataPath(savedApplication_);
  eng::Prefs::Open({});
  eng::Resources::SetBuiltinRoot(savedBuiltin_);
  eng::Resources::ClearOverlays();
  // The error_code form keeps a failed delete from throwing.
  std::error_code ec;
  fs::remove_all(temp_, ec);
}

}  // namespace datatest
