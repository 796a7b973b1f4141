/*
 * Walks each level once and turns the walk's counts into a row of numbers, then folds the rows
 * into a total and prints both as a fixed-width table. ComputeStats builds a single LineIndex and
 * shares it between the walks. FormatStats relies on the total's mean and minimum being finished
 * already.
 */
#include "tools/content/stats.h"

#include <algorithm>
#include <limits>

#include <fmt/compile.h>
#include <fmt/format.h>

#include <iterator>

#include "tools/content/walk.h"

namespace content {
namespace {

// Adds without wrapping: the test subtracts from the maximum, so it cannot overflow itself. With a
// = max - 2 and b = 5, a exceeds max - 5 and the result stays at max.
std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

Stats ComputeStats(const ChatAsset& asset) {
  Stats s;
  LineIndex index(asset);
  for (int l = 1; l <= static_cast<int>(asset.headers.size()); ++l) {
    LevelWalk w = WalkLevel(index, l);
    // The values are matched to the fields by position, so their order must follow LevelStats.
    // Broken walks stay out of paths: 3 won, 5 failed and 2 broken give 8.
    LevelStats ls{l,        w.decisions, Add(w.won, w.failed), w.won,       w.failed,
                  w.broken, w.longest,   w.shortestWin,        w.winChance, w.firstFails};
    s.levels.push_back(ls);
    s.total.decisions += ls.decisions;
    s.total.paths = Add(s.total.paths, ls.paths);
    s.total.won = Add(s.total.won, ls.won);
    s.total.failed = Add(s.total.failed, ls.failed);
    s.total.broken = Add(s.total.broken, ls.broken);
    s.total.longest = std::max(s.total.longest, ls.longest);
    // A level that cannot be won has -1, which would beat every real minimum; 3, -1 and 2 give 2.
    if (ls.shortest >= 0)
      s.total.shortest = s.total.shortest < 0 ? ls.shortest : std::min(s.total.shortest, ls.shortest);
    s.total.winChance += ls.winChance;
    s.total.firstFails += ls.firstFails;
  }
  // Until here the total holds a sum; 0.5 and 0.25 become 0.375. Without levels the division would
  // give NaN.
  if (!s.levels.empty()) s.total.winChance /= static_cast<double>(s.levels.size());
  return s;
}

std::string FormatStats(const Stats& stats) {
  std::string out = fmt::format("levels: {}\n", stats.levels.size());
  out += fmt::format("{:>6} {:>9} {:>6} {:>6} {:>6} {:>6} {:>7} {:>8} {:>6} {:>10}\n", "level", "decisions", "paths",
                     "won", "failed", "broken", "longest", "shortest", "random", "first-fail");
  out.reserve(out.size() + (stats.levels.size() + 2) * 84);
  // A compiled format: the table has a row per level, tens of thousands of them.
  auto row = [&](const auto& name, const LevelStats& l, const auto& firstFail) {
    // Both the name and the last cell may be text or a number, so ">" is spelled out: text would
    // otherwise align left.
    fmt::format_to(std::back_inserter(out),
                   FMT_COMPILE("{:>6} {:>9} {:>6} {:>6} {:>6} {:>6} {:>7} {:>8} {:>5.1f}% {:>10}\n"), name, l.decisions,
                   l.paths, l.won, l.failed, l.broken, l.longest, l.shortest, 100 * l.winChance, firstFail);
  };
  for (const LevelStats& l : stats.levels) row(l.level, l, std::string_view(l.firstFails ? "yes" : "no"));
  row(std::string_view("total"), stats.total, stats.total.firstFails);
  out += "longest: records shown (NPC lines and chosen replies) on the longest path that ends the level\n";
  out += "shortest: decisions on the shortest path that wins (-1: none wins; total: the fewest of any level)\n";
  out += "random: the share of players who win picking every reply at random (total: the mean of the levels)\n";
  out += "first-fail: a reply of the first decision fails the level at once (total: how many levels)\n";
  return out;
}

}  // namespace content
