// Content rules the game's chat walk relies on, checked on a compiled asset.
#pragma once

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

// Without sprite lists the IconList and RecallList range checks are skipped
// (and a note says so).
LintReport Lint(const ChatAsset& asset, const std::optional<SpriteLists>& sprites);

}  // namespace content
