// Content rules the game's chat walk relies on, checked on a compiled asset.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/content/asset.h"
#include "tools/content/walk.h"

namespace content {

struct LintReport {
  std::vector<Issue> issues;       // errors and warnings, by level and step
  std::vector<std::string> notes;  // e.g. checks that were skipped
  int Errors() const;
  int Warnings() const;
};

// The longest chat line a bubble shows, in characters: about fourteen lines
// of a bubble's width, more than a player reads at a glance (the longest
// shipped line has 80). A longer one is an error (rule: line-length).
inline constexpr std::size_t kMaxLineChars = 200;

// Without sprite lists the IconList and RecallList range checks are skipped
// (and a note says so). Texts left out of the asset are not measured.
LintReport Lint(const ChatAsset& asset, const std::optional<SpriteLists>& sprites);

// Warnings (rule "font-glyph"), one a record, for characters of its texts that
// the game's font has no glyph for: the game would draw a box.
std::vector<Issue> LintGlyphs(const ChatAsset& asset, const std::function<bool(char32_t)>& hasGlyph);

// Whether the font file has a glyph for a code point. Throws Error naming the
// file when it is no font.
std::function<bool(char32_t)> FontGlyphs(const std::filesystem::path& file);

}  // namespace content
