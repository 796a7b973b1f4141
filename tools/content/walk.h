// The game's chat walk over one level of a chat asset, done for every choice
// at once: which records it shows, where it breaks, and how its paths end.
// Lint, stats and graph read the same walk.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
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
// Ids of levels 1..N (N = the number of headers) sit in a flat table by level
// and step; the few others in a hash map.
class LineIndex {
 public:
  explicit LineIndex(const ChatAsset& asset);
  const ChatLine* Find(long long id) const;
  int Count(int id) const;

 private:
  // Slot of an Id in the table, or -1.
  long long Slot(long long id) const { return id >= 100 && id < tableEnd_ ? id - 100 : -1; }

  const ChatAsset& asset_;
  long long tableEnd_;                          // (N + 1) * 100
  std::vector<std::int32_t> first_;             // by Slot(); -1 when no record has the Id
  std::unordered_map<int, std::size_t> other_;  // first record of each Id outside the table
  std::unordered_map<int, int> repeated_;       // Ids used more than once: how often
};

struct WalkEdge {
  int from = 0;      // record Id (0: the level's start)
  long long to = 0;  // the key the game forms
  bool toOption = false;
  bool ok = true;  // false when the walk breaks on this key
};

struct LevelWalk {
  int level = 0;
  std::vector<Issue> issues;    // errors along the walk, each reported once
  std::bitset<100> shown;       // by step: NPC lines shown
  std::bitset<100> offered;     // by step: reply options offered
  std::vector<WalkEdge> edges;  // only when asked for
  std::uint64_t won = 0;        // finished paths (saturating counts)
  std::uint64_t failed = 0;
  std::uint64_t broken = 0;  // paths that hit a walk error
  int longest = 0;           // records shown on the longest finished path
  int decisions = 0;         // places where the player picks a reply
  // How hard: the chance that a player who picks each reply at random wins,
  // the decisions on the shortest won path (-1: none wins), and whether a
  // reply of the first decision fails the level at once.
  double winChance = 0;
  int shortestWin = -1;
  bool firstFails = false;

  // Whether the walk shows (offers) the record with this Id.
  bool Shown(long long id) const { return InLevel(id) && shown[static_cast<std::size_t>(id - level * 100LL)]; }
  bool Offered(long long id) const { return InLevel(id) && offered[static_cast<std::size_t>(id - level * 100LL)]; }

 private:
  bool InLevel(long long id) const { return id > level * 100LL && id < level * 100LL + 100; }
};

LevelWalk WalkLevel(const LineIndex& index, int level, bool withEdges = false);

}  // namespace content
