#include "tools/content/stats.h"

#include <algorithm>
#include <limits>

#include <fmt/compile.h>
#include <fmt/format.h>

#include <iterator>

#include "tools/content/walk.h"

namespace content {
namespace {

std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

Stats ComputeStats(const ChatAsset& asset) {
  Stats s;
  LineIndex index(asset);
  for (int l = 1; l <= static_cast<int>(asset.headers.size()); ++l) {
    LevelWalk w = WalkLevel(index, l);
    LevelStats ls{l, w.decisions, Add(w.won, w.failed), w.won, w.failed, w.broken, w.longest};
    s.levels.push_back(ls);
    s.total.decisions += ls.decisions;
    s.total.paths = Add(s.total.paths, ls.paths);
    s.total.won = Add(s.total.won, ls.won);
    s.total.failed = Add(s.total.failed, ls.failed);
    s.total.broken = Add(s.total.broken, ls.broken);
    s.total.longest = std::max(s.total.longest, ls.longest);
  }
  return s;
}

std::string FormatStats(const Stats& stats) {
  std::string out = fmt::format("levels: {}\n", stats.levels.size());
  out += fmt::format("{:>6} {:>9} {:>6} {:>6} {:>6} {:>6} {:>7}\n", "level", "decisions", "paths", "won", "failed",
                     "broken", "longest");
  out.reserve(out.size() + (stats.levels.size() + 2) * 56);
  // A compiled format: the table has a row per level, tens of thousands of them.
  auto row = [&](const auto& name, const LevelStats& l) {
    fmt::format_to(std::back_inserter(out), FMT_COMPILE("{:>6} {:>9} {:>6} {:>6} {:>6} {:>6} {:>7}\n"), name,
                   l.decisions, l.paths, l.won, l.failed, l.broken, l.longest);
  };
  for (const LevelStats& l : stats.levels) row(l.level, l);
  row(std::string_view("total"), stats.total);
  out += "longest: records shown (NPC lines and chosen replies) on the longest path that ends the level\n";
  return out;
}

}  // namespace content
