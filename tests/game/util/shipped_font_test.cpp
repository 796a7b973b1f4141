// The game's own font has a glyph for every character the game can show: the
// shipped content's and the strings of game/ and host/. One it lacks would
// be drawn as a box; scripts/gen-font cuts the font again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/resources.h"
#include "engine/ui/text_layout.h"

namespace {
namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void AddCodePoints(std::string_view text, std::set<char32_t>& out) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = eng::DecodeUtf8(text, i);
    if (cp >= 0x20 && cp != 0x7F && cp != 0xFEFF) out.insert(cp);
  }
}

// The insides of the "..." string literals of a C++ source (a rough cut: a
// quote in a comment starts one too, which only adds characters).
std::vector<std::string_view> StringLiterals(std::string_view source) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '\'' && i + 2 < source.size() && source[i + 1] == '"') {
      i += 2;  // '"'
      continue;
    }
    if (source[i] != '"') continue;
    std::size_t end = i + 1;
    while (end < source.size() && source[end] != '"' && source[end] != '\n') end += source[end] == '\\' ? 2 : 1;
    if (end < source.size() && source[end] == '"') out.push_back(source.substr(i + 1, end - i - 1));
    i = end;
  }
  return out;
}

TEST(ShippedFont, HasAGlyphForEveryCharacterTheGameShows) {
  const fs::path content = LIECHAT_SHIPPED_CONTENT;
  std::map<char32_t, std::string> where;  // a character -> the first file that has it
  for (const auto& entry : fs::recursive_directory_iterator(content)) {
    auto ext = entry.path().extension();
    if (!entry.is_regular_file() || !(ext == ".json" || ext == ".csv" || ext == ".txt" || ext == ".chat")) continue;
    if (entry.path().parent_path().filename() == "Fonts") continue;  // its licence
    std::set<char32_t> chars;
    AddCodePoints(Read(entry.path()), chars);
    for (char32_t cp : chars) where.emplace(cp, entry.path().string());
  }
  for (const char* folder : {"game", "host"}) {
    for (const auto& entry : fs::recursive_directory_iterator(content.parent_path() / folder)) {
      auto ext = entry.path().extension();
      if (!entry.is_regular_file() || !(ext == ".cpp" || ext == ".h")) continue;
      std::string source = Read(entry.path());
      std::set<char32_t> chars;
      for (std::string_view text : StringLiterals(source)) AddCodePoints(text, chars);
      for (char32_t cp : chars) where.emplace(cp, entry.path().string());
    }
  }
  ASSERT_GT(where.size(), 1000u);
  eng::Resources::SetBuiltinRoot(content);
  eng::Resources::ClearOverlays();
  int missing = 0;
  for (const auto& [cp, file] : where) {
    if (eng::FontHasGlyph(cp)) continue;
    ++missing;
    ADD_FAILURE() << "U+" << std::hex << std::uppercase << static_cast<unsigned>(cp) << " (from " << file
                  << ") has no glyph in " << eng::kDefaultFontPath << "; run scripts/gen-font";
  }
  EXPECT_EQ(missing, 0);
  // The font has what it was cut to, not every character there is.
  EXPECT_FALSE(eng::FontHasGlyph(U'龘'));
}

}  // namespace
