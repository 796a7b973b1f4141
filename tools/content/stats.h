// Size and shape of each level: how many choices, how many ways through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/asset.h"

namespace content {

struct LevelStats {
  int level = 0;            // 0 for the total
  int decisions = 0;        // places where the player picks a reply
  std::uint64_t paths = 0;  // finished paths: won + failed
  std::uint64_t won = 0;
  std::uint64_t failed = 0;
  std::uint64_t broken = 0;  // paths that hit a content error
  int longest = 0;           // records shown on the longest finished path
  // How hard. For the total: the fewest shortest, the mean chance, the count.
  int shortest = -1;     // decisions on the shortest won path; -1 when none wins
  double winChance = 0;  // that a player who picks every reply at random wins
  int firstFails = 0;    // 1 when a reply of the first decision fails at once
};

struct Stats {
  std::vector<LevelStats> levels;  // levels 1..N (N = number of headers)
  LevelStats total;                // sums; longest is the maximum
};

Stats ComputeStats(const ChatAsset& asset);
std::string FormatStats(const Stats& stats);

}  // namespace content
