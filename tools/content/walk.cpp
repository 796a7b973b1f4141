/*
 * Walks a level depth first through two alternating steps: an NPC line offers one or two replies,
 * and a reply leads to the next NPC line. Each step returns a Paths summary of everything after
 * it, and the callers combine these on the way back up to the opening. Results are memoised by
 * step, so shared continuations are walked once and a line still in progress reveals a loop.
 * Content errors become issues and count as broken paths, and the walk goes on with the other
 * choices.
 */
#include "tools/content/walk.h"

#include <algorithm>
#include <array>
#include <limits>

#include <fmt/format.h>

namespace content {

std::string Issue::Format() const {
  std::string where;
  if (level && step)
    where = fmt::format("level {} step {}: ", *level, *step);
  else if (level)
    where = fmt::format("level {}: ", *level);
  return fmt::format("{}{}{} (rule: {})", warning ? "warning: " : "", where, text, rule);
}

// Keeps a reference to the asset and hands out pointers into its lines, so the asset must outlive
// the index and its lines must stay in place. With 2 headers the table ends at 300 and has 200
// slots; Id 205 sits in slot 105.
LineIndex::LineIndex(const ChatAsset& asset)
    : asset_(asset), tableEnd_((static_cast<long long>(asset.headers.size()) + 1) * 100) {
  first_.assign(static_cast<std::size_t>(tableEnd_ - 100), -1);
  for (std::size_t i = 0; i < asset.lines.size(); ++i) {
    int id = asset.lines[i].Id;
    long long slot = Slot(id);
    bool fresh = slot >= 0 ? first_[static_cast<std::size_t>(slot)] < 0 : !other_.count(id);
    if (fresh) {
      if (slot >= 0)
        first_[static_cast<std::size_t>(slot)] = static_cast<std::int32_t>(i);
      else
        other_.emplace(id, i);
    } else {
      // Starts at 1 for the record already indexed, so the second occurrence makes the count 2 and
      // a third makes it 3. Ids used once get no entry.
      auto [it, added] = repeated_.emplace(id, 1);
      ++it->second;
    }
  }
}

const ChatLine* LineIndex::Find(long long id) const {
  if (long long slot = Slot(id); slot >= 0) {
    std::int32_t i = first_[static_cast<std::size_t>(slot)];
    return i < 0 ? nullptr : &asset_.lines[static_cast<std::size_t>(i)];
  }
  // The map is keyed by int; a key outside its range must not be narrowed into the Id of some
  // other record.
  if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) return nullptr;
  auto it = other_.find(static_cast<int>(id));
  return it == other_.end() ? nullptr : &asset_.lines[it->second];
}

int LineIndex::Count(int id) const {
  if (!Find(id)) return 0;
  auto it = repeated_.find(id);
  return it == repeated_.end() ? 1 : it->second;
}

namespace {

std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Trivial, so the walker's memo tables cost nothing until written.
struct Paths {
  std::uint64_t won, failed, broken;
  int longest;    // records shown from here to a finished end, this one included; -1: none finishes
  double chance;  // that a player who picks at random wins from here
  int shortest;   // decisions from here on the shortest won path; -1: none wins

  // Folds in one option's paths, with longest raised by one for the record that offers it. Chance
  // and shortest are left alone, because they need all the options together and are set by
  // Choice::Decided.
  void Merge(const Paths& p) {
    won = Add(won, p.won);
    failed = Add(failed, p.failed);
    broken = Add(broken, p.broken);
    if (p.longest >= 0) longest = std::max(longest, p.longest + 1);
  }
  static Paths None() { return {0, 0, 0, -1, 0.0, -1}; }
  static Paths Broken() { return {0, 0, 1, -1, 0.0, -1}; }
  static Paths Ending(bool won) { return won ? Paths{1, 0, 0, 1, 1.0, 0} : Paths{0, 1, 0, 1, 0.0, -1}; }
};

// The options of one decision: every path of each, a random pick among them.
struct Choice {
  Paths paths = Paths::None();
  double chances = 0;
  int options = 0;
  int shortest = -1;

  void Add(const Paths& p) {
    paths.Merge(p);
    chances += p.chance;
    ++options;
    if (p.shortest >= 0) shortest = shortest < 0 ? p.shortest : std::min(shortest, p.shortest);
  }
  // Each option weighs the same and a broken one adds a chance of 0: options with chances 1 and
  // 0.5 give 0.75. The decision itself adds one to shortest, so a reply answered by a winning line
  // (0) gives 1.
  Paths Decided() const {
    Paths out = paths;
    out.chance = options ? chances / options : 0.0;
    out.shortest = shortest < 0 ? -1 : shortest + 1;
    return out;
  }
};

class Walker {
 public:
  Walker(const LineIndex& index, int level, bool withEdges) : index_(index), level_(level), withEdges_(withEdges) {
    out_.level = level;
  }

  // Can run only once per Walker, since it moves the result out at the end.
  LevelWalk Run() {
    Paths all = Paths::None();
    long long base = static_cast<long long>(level_) * 100;
    const ChatLine* first = index_.Find(base + 1);
    if (!first) {
      Report(1, "start-exists", fmt::format("opening record {} is missing", base + 1));
      Edge(0, base + 1, false, false);
      all = Paths::Broken();
    } else if (!first->IsPlayer) {
      Edge(0, base + 1, false, true);
      all = Line(1, true);
    } else {
      // An opening choice: step 2 is its second option when it is a reply.
      ++out_.decisions;
      const ChatLine* second = index_.Find(base + 2);
      if (!second)
        Report(1, "option-exists",
               fmt::format("record {} is missing; after an opening reply the game reads step 2", base + 2));
      std::vector<int> opts{1};
      if (second && second->IsPlayer) opts.push_back(2);
      Choice choice;
      for (int o : opts) {
        Edge(0, base + o, true, true);
        Paths p = Option(o);
        choice.Add(p);
        all.longest = std::max(all.longest, p.longest);
        out_.firstFails = out_.firstFails || FailsAtOnce(o);
      }
      // Merge added one for an offering line, but here the replies open the level with no NPC line
      // before them. The plain maximum of the options is therefore put back after Decided.
      int longest = all.longest;
      all = choice.Decided();
      all.longest = longest;
    }
    out_.won = all.won;
    out_.failed = all.failed;
    out_.broken = all.broken;
    // -1 means that no path finishes; the result shows that as 0.
    out_.longest = std::max(all.longest, 0);
    out_.winChance = all.chance;
    out_.shortestWin = all.shortest;
    // Issues were found in walk order; the stable sort groups them by step and keeps that order
    // within a step.
    std::stable_sort(out_.issues.begin(), out_.issues.end(),
                     [](const Issue& a, const Issue& b) { return a.step.value_or(0) < b.step.value_or(0); });
    return std::move(out_);
  }

 private:
  long long Key(long long step) const { return static_cast<long long>(level_) * 100 + step; }

  // Step 1 can be walked both as the opening and again as an answer, which would report the same
  // error twice.
  void Report(long long step, const std::string& rule, const std::string& text) {
    Issue i{false, level_, static_cast<int>(step), rule, text};
    if (std::find(out_.issues.begin(), out_.issues.end(), i) == out_.issues.end()) out_.issues.push_back(i);
  }

  void Edge(int from, long long to, bool toOption, bool ok) {
    if (withEdges_) out_.edges.push_back({from, to, toOption, ok});
  }

  // An NPC line shown at `step`; the opening line never ends the level.
  Paths Line(int step, bool opening) {
    // The opening line gets a state of its own, because its IsLast is ignored while the same line
    // reached later may end the level. Step 1 uses 3 as the opening and 2 afterwards; step 99 uses
    // at most 199, the last array index.
    int state = step * 2 + (opening ? 1 : 0);
    if (lineState_[state] != kUnseen) return lineMemo_[state];  // on the path: Broken() stands for it
    // Must be set before the options are walked, since Answer recognises a loop by it.
    lineState_[state] = kOnPath;
    lineMemo_[state] = Paths::Broken();
    const ChatLine& rec = *index_.Find(Key(step));
    out_.shown.set(static_cast<std::size_t>(step));
    Paths result = Paths::None();
    if (!opening && (rec.IsLast == 1 || rec.IsLast == 2)) {
      result = Paths::Ending(rec.IsLast == 1);
    } else {
      // Counted once per state, not per path, because a memoised line returns earlier.
      ++out_.decisions;
      // Num 1 means a single reply at the next step, and any other value means two: a line at step
      // 4 offers 5, or 5 and 6.
      int last = step + (rec.Num == 1 ? 1 : 2);
      Choice choice;
      for (int o = step + 1; o <= last; ++o) {
        choice.Add(OfferedAt(rec.Id, step, o));
        if (opening) out_.firstFails = out_.firstFails || FailsAtOnce(o);
      }
      result = choice.Decided();
    }
    lineState_[state] = kDone;
    lineMemo_[state] = result;
    return result;
  }

  // Checks that the option exists and is a reply before Option, which dereferences the record
  // unchecked. Failures are filed under the offering line's step.
  Paths OfferedAt(int from, int step, int o) {
    if (o > 99) {
      Report(step, "step-range", fmt::format("option at step {} is beyond step 99", o));
      Edge(from, Key(o), true, false);
      return Paths::Broken();
    }
    const ChatLine* opt = index_.Find(Key(o));
    if (!opt) {
      Report(step, "option-exists", fmt::format("option {} is missing", Key(o)));
      Edge(from, Key(o), true, false);
      return Paths::Broken();
    }
    if (!opt->IsPlayer) {
      Report(step, "option-is-reply", fmt::format("option {} is an NPC line, not a reply", Key(o)));
      Edge(from, Key(o), true, false);
      return Paths::Broken();
    }
    Edge(from, Key(o), true, true);
    return Option(o);
  }

  // Whether the option at `step` is answered by a line that fails the level.
  bool FailsAtOnce(long long step) const {
    const ChatLine* opt = step <= 99 ? index_.Find(Key(step)) : nullptr;
    if (!opt || !opt->IsPlayer) return false;
    long long target = step + opt->Index;
    const ChatLine* answer = target >= 1 && target <= 99 ? index_.Find(Key(target)) : nullptr;
    return answer && !answer->IsPlayer && answer->IsLast == 2;
  }

  // A reply option offered at `step`; returns paths counted from the option on.
  Paths Option(int step) {
    if (optionDone_[step]) return optionMemo_[step];
    const ChatLine& rec = *index_.Find(Key(step));
    out_.offered.set(static_cast<std::size_t>(step));
    Paths result = Answer(rec, step);
    // Counts the reply itself: a reply answered by an ending has 2, and an NPC line offering it
    // has 3. -1 is kept, since no path finishes.
    if (result.longest >= 0) result.longest += 1;
    optionDone_[step] = true;
    optionMemo_[step] = result;
    return result;
  }

  Paths Answer(const ChatLine& rec, int step) {
    long long target = static_cast<long long>(step) + rec.Index;
    // A reply may answer with an earlier line (content can share endings that
    // way); only a loop or a step outside 1..99 is wrong.
    if (target < 1 || target > 99) {
      Report(step, "step-range",
             fmt::format("reply answer at step {} is {}", target, target < 1 ? "before step 1" : "beyond step 99"));
      Edge(rec.Id, Key(target), false, false);
      return Paths::Broken();
    }
    const ChatLine* answer = index_.Find(Key(target));
    if (!answer) {
      Report(step, "answer-exists", fmt::format("reply answer {} is missing", Key(target)));
      Edge(rec.Id, Key(target), false, false);
      return Paths::Broken();
    }
    if (answer->IsPlayer) {
      Report(step, "answer-is-npc", fmt::format("reply answer {} is a reply, not an NPC line", Key(target)));
      Edge(rec.Id, Key(target), false, false);
      return Paths::Broken();
    }
    // An answer is never the opening, so the even state applies. Returning to the opening line is
    // not yet a loop; reaching it a second time on the same path is.
    int state = static_cast<int>(target) * 2;
    if (lineState_[state] == kOnPath) {
      Report(step, "no-loop", fmt::format("reply answer {} leads back into this path; the walk loops", Key(target)));
      Edge(rec.Id, Key(target), false, false);
      return Paths::Broken();
    }
    Edge(rec.Id, Key(target), false, true);
    return Line(static_cast<int>(target), false);
  }

  // kUnseen has to stay 0, the value that lineState_ is initialised to.
  enum : std::uint8_t { kUnseen, kOnPath, kDone };

  const LineIndex& index_;
  int level_;
  bool withEdges_;
  LevelWalk out_;
  // Steps are 1..99, so flat arrays; a memo entry is read only once its state says so.
  std::array<std::uint8_t, 200> lineState_{};  // by step * 2 + opening
  std::array<Paths, 200> lineMemo_;
  std::array<bool, 100> optionDone_{};  // by step
  std::array<Paths, 100> optionMemo_;
};

}  // namespace

LevelWalk WalkLevel(const LineIndex& index, int level, bool withEdges) { return Walker(index, level, withEdges).Run(); }

}  // namespace content
