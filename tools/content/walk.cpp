#include "tools/content/walk.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

namespace content {

std::string Issue::Format() const {
  std::string where;
  if (level && step) where = fmt::format("level {} step {}: ", *level, *step);
  else if (level) where = fmt::format("level {}: ", *level);
  return fmt::format("{}{}{} (rule: {})", warning ? "warning: " : "", where, text, rule);
}

LineIndex::LineIndex(const ChatAsset& asset) : asset_(asset) {
  for (std::size_t i = 0; i < asset.lines.size(); ++i) {
    first_.emplace(asset.lines[i].Id, i);
    ++count_[asset.lines[i].Id];
  }
}

const ChatLine* LineIndex::Find(long long id) const {
  if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max()) return nullptr;
  auto it = first_.find(static_cast<int>(id));
  return it == first_.end() ? nullptr : &asset_.lines[it->second];
}

int LineIndex::Count(int id) const {
  auto it = count_.find(id);
  return it == count_.end() ? 0 : it->second;
}

namespace {

std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

struct Paths {
  std::uint64_t won = 0, failed = 0, broken = 0;
  int longest = -1;  // records shown from here to a finished end, this one included; -1: none finishes

  void Merge(const Paths& p) {
    won = Add(won, p.won);
    failed = Add(failed, p.failed);
    broken = Add(broken, p.broken);
    if (p.longest >= 0) longest = std::max(longest, p.longest + 1);
  }
  static Paths Broken() { return {0, 0, 1, -1}; }
};

class Walker {
 public:
  Walker(const LineIndex& index, int level) : index_(index), level_(level) { out_.level = level; }

  LevelWalk Run() {
    Paths all;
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
      for (int o : opts) {
        Edge(0, base + o, true, true);
        Paths p = Option(o);
        all.won = Add(all.won, p.won);
        all.failed = Add(all.failed, p.failed);
        all.broken = Add(all.broken, p.broken);
        all.longest = std::max(all.longest, p.longest);
      }
    }
    out_.won = all.won;
    out_.failed = all.failed;
    out_.broken = all.broken;
    out_.longest = std::max(all.longest, 0);
    std::stable_sort(out_.issues.begin(), out_.issues.end(),
                     [](const Issue& a, const Issue& b) { return a.step.value_or(0) < b.step.value_or(0); });
    return std::move(out_);
  }

 private:
  long long Key(long long step) const { return static_cast<long long>(level_) * 100 + step; }

  void Report(long long step, const std::string& rule, const std::string& text) {
    Issue i{false, level_, static_cast<int>(step), rule, text};
    if (std::find(out_.issues.begin(), out_.issues.end(), i) == out_.issues.end()) out_.issues.push_back(i);
  }

  void Edge(int from, long long to, bool toOption, bool ok) { out_.edges.push_back({from, to, toOption, ok}); }

  // An NPC line shown at `step`; the opening line never ends the level.
  Paths Line(int step, bool opening) {
    int state = step * 2 + (opening ? 1 : 0);
    if (auto it = lineMemo_.find(state); it != lineMemo_.end()) return it->second;
    lineMemo_[state] = Paths::Broken();  // stands for the line while it is being walked
    onPath_.insert(state);
    const ChatLine& rec = *index_.Find(Key(step));
    out_.shown.insert(rec.Id);
    Paths result;
    if (!opening && (rec.IsLast == 1 || rec.IsLast == 2)) {
      result = rec.IsLast == 1 ? Paths{1, 0, 0, 1} : Paths{0, 1, 0, 1};
    } else {
      ++out_.decisions;
      int last = step + (rec.Num == 1 ? 1 : 2);
      for (int o = step + 1; o <= last; ++o) result.Merge(OfferedAt(rec.Id, step, o));
    }
    onPath_.erase(state);
    lineMemo_[state] = result;
    return result;
  }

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

  // A reply option offered at `step`; returns paths counted from the option on.
  Paths Option(int step) {
    if (auto it = optionMemo_.find(step); it != optionMemo_.end()) return it->second;
    const ChatLine& rec = *index_.Find(Key(step));
    out_.offered.insert(rec.Id);
    Paths result = Answer(rec, step);
    if (result.longest >= 0) result.longest += 1;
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
    int state = static_cast<int>(target) * 2;
    if (onPath_.count(state)) {
      Report(step, "no-loop", fmt::format("reply answer {} leads back into this path; the walk loops", Key(target)));
      Edge(rec.Id, Key(target), false, false);
      return Paths::Broken();
    }
    Edge(rec.Id, Key(target), false, true);
    return Line(static_cast<int>(target), false);
  }

  const LineIndex& index_;
  int level_;
  LevelWalk out_;
  std::map<int, Paths> lineMemo_;    // by step * 2 + opening
  std::map<int, Paths> optionMemo_;  // by step
  std::set<int> onPath_;
};

}  // namespace

LevelWalk WalkLevel(const LineIndex& index, int level) { return Walker(index, level).Run(); }

}  // namespace content
