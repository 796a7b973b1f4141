// The game's chat walk over one level of a chat asset, done for every choice
// at once: which records it shows, where it breaks, and how its paths end.
// Lint, stats and graph read the same walk.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/content/asset.h"

namespace content {

struct Issue {
  bool warning = false;
  std::optional<int> level;
  std::optional<int> step;
  std::string rule;
  std::string text;
  // "level 3 step 5: reply answer 307 is missing (rule: answer-exists)",
  // warnings prefixed with "warning: ".
  std::string Format() const;
  bool operator==(const Issue&) const = default;
};

// Records by Id; with duplicates the first one in list order is the one used.
class LineIndex {
 public:
  explicit LineIndex(const ChatAsset& asset);
  const ChatLine* Find(long long id) const;
  int Count(int id) const;

 private:
  const ChatAsset& asset_;
  std::unordered_map<int, std::size_t> first_;
  std::unordered_map<int, int> count_;
};

struct WalkEdge {
  int from = 0;         // record Id (0: the level's start)
  long long to = 0;     // the key the game forms
  bool toOption = false;
  bool ok = true;       // false when the walk breaks on this key
};

struct LevelWalk {
  int level = 0;
  std::vector<Issue> issues;  // errors along the walk, each reported once
  std::set<int> shown;        // NPC lines shown
  std::set<int> offered;      // reply options offered
  std::vector<WalkEdge> edges;
  std::uint64_t won = 0;      // finished paths (saturating counts)
  std::uint64_t failed = 0;
  std::uint64_t broken = 0;   // paths that hit a walk error
  int longest = 0;            // records shown on the longest finished path
  int decisions = 0;          // places where the player picks a reply
};

LevelWalk WalkLevel(const LineIndex& index, int level);

}  // namespace content
