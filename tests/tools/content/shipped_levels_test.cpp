// The shipped levels, walked one path at a time the way the chat panel walks
// them, and held to the curve table in content/levels/README.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/content/compiler.h"
#include "tools/content/stats.h"

namespace content {
namespace {

// Checks the shipped levels by brute force against the tool's statistics, the README tables and
// limits on balance. Load compiles the levels once and runs one PathWalker for each; the tests
// share that result, where level n sits at index n - 1. The walker first follows each path
// recursively to collect faults, counts and the steps that offer replies, then asks of each such
// step which replies can still win. ReadTable and ReadStageTable parse README lines by regex, so a
// line that does not fit is dropped and shows up as a wrong row count.
enum class WinsBy { Truth, Lie, Either };

const char* Name(WinsBy w) { return w == WinsBy::Truth ? "truth" : w == WinsBy::Lie ? "lie" : "either"; }

// What the walk of one level found. A record shared by several paths counts in each of them for
// paths and won, but a decision counts once however many paths reach it.
struct Walked {
  int decisions = 0;
  int firstWins = 0;   // decisions where only the first reply can still win
  int secondWins = 0;  // ... only the second
  int paths = 0;
  int won = 0;
  bool truthWins = false;  // some won path uses no lie
  bool lieWins = false;    // some won path uses a lie
  // Two-reply decisions on won paths: where only the lie can still win, only
  // the truth, and where both replies are of one kind (two truths, two lies).
  int lieOnly = 0, truthOnly = 0, sameKind = 0;
  std::set<int> reached;  // record Ids shown or offered
  std::vector<std::string> faults;
};

// Every path separately, no memo: each ends at a won or failed line, or is a fault.
class PathWalker {
 public:
  PathWalker(const std::map<int, ChatLine>& lines, int level) : lines_(lines), level_(level) {}

  // Step 1 decides the shape of the level: an NPC line opens it, or a reply does, and then a
  // player line at step 2 is the other opening reply. The walk must come before the loop below,
  // because it fills offering_.
  Walked Run() {
    const ChatLine* first = Find(1);
    if (!first) {
      out_.faults.push_back("no opening record");
      return out_;
    }
    if (!first->IsPlayer) {
      Npc(1, true, {});
    } else {
      // Real steps start at 1, so 0 is free to stand for a choice that has no NPC line before it.
      offering_.insert(0);
      Reply(1, {});
      if (const ChatLine* second = Find(2); second && second->IsPlayer) Reply(2, {});
    }
    out_.decisions = static_cast<int>(offering_.size());
    // The replies to an NPC line sit right after it: a line at step 4 offers steps 5 and, unless
    // its Num is 1, 6. An opening choice offers steps 1 and 2.
    for (int step : offering_) {
      bool one = step == 0 ? ReplyCanWin(1) : ReplyCanWin(step + 1);
      // For an opening choice this is the second reply itself; otherwise it is the NPC line, whose
      // Num tells whether step + 2 belongs to it.
      const ChatLine* line = Find(step == 0 ? 2 : step);
      bool two =
          step == 0 ? (line && line->IsPlayer && ReplyCanWin(2)) : (line && line->Num != 1 && ReplyCanWin(step + 2));
      // Counts only where the choice matters: if both replies can win, or neither can, no button
      // is favoured.
      if (one != two) ++(one ? out_.firstWins : out_.secondWins);
      const ChatLine* a = Find(step == 0 ? 1 : step + 1);
      const ChatLine* b = step == 0 ? line : (line && line->Num != 1 ? Find(step + 2) : nullptr);
      // Leaves out single replies and decisions from which the level is already lost.
      if (!a || !b || !b->IsPlayer || !(one || two)) continue;
      // ChatType 0 is a lie and 1 a truth; a reply with another value is in none of the three
      // counts.
      bool truthOrLie = (a->ChatType == 0 || a->ChatType == 1) && (b->ChatType == 0 || b->ChatType == 1);
      // Two replies of one kind count even if just one of them can win. A truth beside a lie
      // counts only if exactly one can: with a lie first, one true and two false, lieOnly goes up.
      if (truthOrLie && a->ChatType == b->ChatType)
        ++out_.sameKind;
      else if (truthOrLie && one != two)
        ++((one ? a : b)->ChatType == 0 ? out_.lieOnly : out_.truthOnly);
    }
    return out_;
  }

 private:
  // Turns a step within the level into a record Id: step 3 of level 12 is 1203. Null when there is
  // no such record.
  const ChatLine* Find(int step) const {
    auto it = lines_.find(level_ * 100 + step);
    return it == lines_.end() ? nullptr : &it->second;
  }

  // Whether some path on from here is won; the walk above has already
  // reported every fault, so a broken key here just cannot win.
  bool ReplyCanWin(int step) {
    // Index is a jump relative to the reply, so a reply at step 2 with Index 2 is answered at step
    // 4. The limit of 99 keeps the jump inside this level's hundred Ids.
    const ChatLine* reply = Find(step);
    if (!reply || !reply->IsPlayer || reply->Index <= 0 || step + reply->Index > 99) return false;
    return NpcCanWin(step + reply->Index);
  }
  bool NpcCanWin(int step) {
    // Whether a step can win does not depend on the way there, so one stored answer serves all the
    // paths that meet at it. Counting paths could not be cut short like this.
    if (auto it = canWin_.find(step); it != canWin_.end()) return it->second;
    canWin_[step] = false;  // a loop cannot win
    const ChatLine* line = Find(step);
    bool win = false;
    if (line && !line->IsPlayer) {
      if (line->IsLast == 1 || line->IsLast == 2)
        win = line->IsLast == 1;
      else
        win = ReplyCanWin(step + 1) || (line->Num != 1 && ReplyCanWin(step + 2));
    }
    return canWin_[step] = win;
  }

  // Adds the record Ids walked so far, so that a fault names its path, as in "step 7 is no NPC
  // line after 101 103".
  void Fault(const std::string& what, const std::vector<int>& trail) {
    std::ostringstream s;
    s << what << " after";
    for (int id : trail) s << ' ' << id;
    out_.faults.push_back(s.str());
  }

  // Takes the trail by value: each branch extends its own copy, and the second reply does not see
  // the records of the first.
  void Npc(int step, bool opening, std::vector<int> trail) {
    const ChatLine* line = Find(step);
    if (!line || line->IsPlayer) return Fault("step " + std::to_string(step) + " is no NPC line", trail);
    if (trail.size() > 99) return Fault("a path longer than the level", trail);
    out_.reached.insert(line->Id);
    trail.push_back(line->Id);
    // IsLast 1 is a win and 2 a failure. On the opening line it is ignored, so the walk goes on to
    // the replies there.
    if (!opening && (line->IsLast == 1 || line->IsLast == 2)) {
      ++out_.paths;
      if (line->IsLast == 1) {
        ++out_.won;
        bool lie = false;
        // One lie anywhere on the path makes it a lie's win. The trail holds only Ids that Find
        // returned, so at() finds each of them.
        for (int id : trail) lie = lie || (lines_.at(id).IsPlayer && lines_.at(id).ChatType == 0);
        (lie ? out_.lieWins : out_.truthWins) = true;
      }
      return;
    }
    offering_.insert(step);
    Reply(step + 1, trail);
    // Any Num but 1 promises a second reply, so if that is missing the path becomes a fault.
    if (line->Num != 1) Reply(step + 2, trail);
  }

  // The other half of the recursion: checks that the step is a player line, then follows its Index
  // to the answering NPC line. A broken jump ends the path as a fault and adds nothing to paths.
  void Reply(int step, std::vector<int> trail) {
    const ChatLine* reply = Find(step);
    if (!reply || !reply->IsPlayer) return Fault("step " + std::to_string(step) + " is no reply", trail);
    out_.reached.insert(reply->Id);
    trail.push_back(reply->Id);
    // The game's loader warns about any Index that does not lead forward.
    if (reply->Index <= 0 || step + reply->Index > 99)
      return Fault("reply " + std::to_string(reply->Id) + " has Index " + std::to_string(reply->Index), trail);
    Npc(step + reply->Index, false, trail);
  }

  // Held by reference, so the map must outlive the walker.
  const std::map<int, ChatLine>& lines_;
  int level_;
  std::set<int> offering_;  // steps of NPC lines that offer replies; 0 for an opening choice
  std::map<int, bool> canWin_;
  Walked out_;
};

// One row of the README's level table, with winsBy in the words that Name gives.
struct Row {
  int level = 0;
  std::string file;
  int decisions = 0, paths = 0, won = 0;
  std::string winsBy;
};

struct Shipped {
  std::vector<SourceFile> files;
  ChatAsset asset;
  std::vector<Walked> walked;  // by level - 1
};

// The static is built on the first call and reused by later ones, so the levels are read, compiled
// and walked once per process.
const Shipped& Load() {
  static const Shipped shipped = [] {
    Shipped s;
    s.files = ReadLevelDir(SHIPPED_LEVELS);
    s.asset = Compile(s.files);
    std::map<int, ChatLine> lines;
    // emplace keeps the first record if two share an Id.
    for (const ChatLine& l : s.asset.lines) lines.emplace(l.Id, l);
    for (std::size_t n = 1; n <= s.asset.headers.size(); ++n)
      s.walked.push_back(PathWalker(lines, static_cast<int>(n)).Run());
    return s;
  }();
  return shipped;
}

// A level with no won path comes out as Lie here; the first test demands a win separately.
WinsBy KindOf(const Walked& w) {
  return w.truthWins && w.lieWins ? WinsBy::Either : w.truthWins ? WinsBy::Truth : WinsBy::Lie;
}

// The groups of each README line that matches `row`, the whole match first.
std::vector<std::vector<std::string>> ReadmeRows(const std::regex& row) {
  // A README that cannot be opened gives no rows, which the row counts in the tests then catch.
  std::ifstream in(SHIPPED_README);
  std::vector<std::vector<std::string>> rows;
  // The match refers to characters of line, so its groups are copied into strings before the next
  // getline overwrites them.
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_search(line, m, row)) rows.emplace_back(m.begin(), m.end());
  return rows;
}

// The three columns after the file name are skipped, and the pattern has no end anchor, so columns
// after winsBy may change freely. The sample row gives level 12, 4 decisions, 4 paths, 1 won and
// "truth".
std::vector<Row> ReadTable() {
  // | 12 | `12-mama-saturday.chat` | 妈妈 | 王阿姨家的闺女 | teach | 4 | 4 | 1 | truth | ... |
  std::vector<Row> rows;
  for (const std::vector<std::string>& m :
       ReadmeRows(std::regex(R"(^\| (\d+) \| `([^`]+)` \|[^|]*\|[^|]*\|[^|]*\| (\d+) \| (\d+) \| (\d+) \| (\w+) \|)")))
    rows.push_back({std::stoi(m[1]), m[2], std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), m[6]});
  return rows;
}

// | 1–20 | 11 | 9 | 0 | 2–5 | 23.1% |: how each stage wins and how hard it is.
struct StageRow {
  // first and last are level numbers, both included; fewest and most bound the decisions on the
  // shortest winning path.
  int first = 0, last = 0, truth = 0, lie = 0, either = 0, fewest = 0, most = 0;
  std::string random;
};

// The range in the first column tells these rows from those of the level table. The pattern is
// anchored at the end, so a row with an added column no longer matches.
std::vector<StageRow> ReadStageTable() {
  std::vector<StageRow> rows;
  for (const std::vector<std::string>& m :
       ReadmeRows(std::regex(R"(^\| (\d+)–(\d+) \| (\d+) \| (\d+) \| (\d+) \| (\d+)–(\d+) \| ([\d.]+%) \|$)")))
    rows.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]),
                    std::stoi(m[6]), std::stoi(m[7]), m[8]});
  return rows;
}

TEST(ShippedLevels, EveryPathEndsWonOrFailedAndEveryRecordIsOnOne) {
  const Shipped& s = Load();
  // Adding or removing a level means changing this number too.
  ASSERT_EQ(s.asset.headers.size(), 80u);
  for (std::size_t i = 0; i < s.walked.size(); ++i) {
    const Walked& w = s.walked[i];
    const int level = static_cast<int>(i) + 1;
    SCOPED_TRACE("level " + std::to_string(level) + " (" + s.files[i].name + ")");
    for (const std::string& f : w.faults) ADD_FAILURE() << f;
    EXPECT_GT(w.won, 0);
    // A level must also be losable, or its choices would mean nothing.
    EXPECT_GT(w.paths - w.won, 0);
    for (const ChatLine& l : s.asset.lines) {
      // Integer division gives the level back: 1203 / 100 is 12.
      if (l.Id / 100 != level) continue;
      EXPECT_TRUE(w.reached.count(l.Id)) << "record " << l.Id << " is on no path";
    }
  }
}

// Holds ComputeStats against the walk that takes each path separately, so a mistake in either
// count shows up as a difference.
TEST(ShippedLevels, TheToolCountsWhatThePathsShow) {
  const Shipped& s = Load();
  Stats stats = ComputeStats(s.asset);
  ASSERT_EQ(stats.levels.size(), s.walked.size());
  for (std::size_t i = 0; i < s.walked.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    EXPECT_EQ(stats.levels[i].decisions, s.walked[i].decisions);
    EXPECT_EQ(stats.levels[i].paths, static_cast<std::uint64_t>(s.walked[i].paths));
    EXPECT_EQ(stats.levels[i].won, static_cast<std::uint64_t>(s.walked[i].won));
    EXPECT_EQ(stats.levels[i].broken, 0u);
  }
}

TEST(ShippedLevels, TheCurveTableSaysWhatEachLevelIs) {
  const Shipped& s = Load();
  std::vector<Row> rows = ReadTable();
  // Must stop the test on a mismatch, since the loop indexes walked and files by table row.
  ASSERT_EQ(rows.size(), s.walked.size()) << "one table row a level in " << SHIPPED_README;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    const Walked& w = s.walked[i];
    SCOPED_TRACE("table row " + std::to_string(i + 1));
    EXPECT_EQ(r.level, static_cast<int>(i) + 1);
    // Only the last part of the path is compared, as the table names files without their folder.
    EXPECT_EQ(r.file, std::filesystem::path(s.files[i].name).filename().string());
    EXPECT_EQ(r.decisions, w.decisions);
    EXPECT_EQ(r.paths, w.paths);
    EXPECT_EQ(r.won, w.won);
    EXPECT_EQ(r.winsBy, Name(KindOf(w)));
  }
}

TEST(ShippedLevels, TheStageTableSaysHowEachStageWinsAndHowHardItIs) {
  const Shipped& s = Load();
  Stats stats = ComputeStats(s.asset);
  std::vector<StageRow> rows = ReadStageTable();
  // With 80 levels this asks for exactly four rows.
  ASSERT_EQ(rows.size() * 20, s.walked.size()) << "one stage row a twenty levels in " << SHIPPED_README;
  for (std::size_t stage = 0; stage < rows.size(); ++stage) {
    const StageRow& r = rows[stage];
    SCOPED_TRACE("stage row " + std::to_string(stage + 1));
    EXPECT_EQ(r.first, static_cast<int>(stage) * 20 + 1);
    EXPECT_EQ(r.last, static_cast<int>(stage) * 20 + 20);
    int count[3] = {0, 0, 0}, fewest = 99, most = 0;
    double chance = 0;
    for (int i = r.first - 1; i < r.last; ++i) {
      // The enum's values 0, 1 and 2 serve as indexes, so WinsBy must keep three values counted
      // from zero.
      ++count[static_cast<int>(KindOf(s.walked[i]))];
      fewest = std::min(fewest, stats.levels[i].shortest);
      most = std::max(most, stats.levels[i].shortest);
      chance += stats.levels[i].winChance;
    }
    EXPECT_EQ(r.truth, count[static_cast<int>(WinsBy::Truth)]);
    EXPECT_EQ(r.lie, count[static_cast<int>(WinsBy::Lie)]);
    EXPECT_EQ(r.either, count[static_cast<int>(WinsBy::Either)]);
    EXPECT_EQ(r.fewest, fewest) << "decisions on the shortest winning path";
    EXPECT_EQ(r.most, most);
    char random[16];
    // The table is compared as text, so its figure needs exactly one decimal: chances that sum to
    // 4.62 over twenty levels print as 23.1%.
    std::snprintf(random, sizeof random, "%.1f%%", chance / 20 * 100);
    EXPECT_EQ(r.random, random) << "the mean share of random players who win";
  }
}

TEST(ShippedLevels, TheCurveClimbsAndBothMarkersWinInEveryStage) {
  const Shipped& s = Load();
  ASSERT_EQ(s.walked.size() % 20, 0u) << "stages of twenty";
  const int stages = static_cast<int>(s.walked.size()) / 20;
  for (int stage = 0; stage < stages; ++stage) {
    int byTruth = 0, byLie = 0, first = 0, second = 0;
    for (int i = stage * 20; i < stage * 20 + 20; ++i) {
      WinsBy k = KindOf(s.walked[i]);
      // A level that can be won either way counts on both sides, so the two sums may exceed
      // twenty.
      byTruth += k != WinsBy::Lie;
      byLie += k != WinsBy::Truth;
      first += s.walked[i].firstWins;
      second += s.walked[i].secondWins;
      // Levels 41 to 60 must have 4 to 7 decisions, later ones 5 to 8; the first two stages are
      // left free.
      if (stage >= 2) {
        EXPECT_GE(s.walked[i].decisions, stage == 2 ? 4 : 5) << "late level " << i + 1;
        EXPECT_LE(s.walked[i].decisions, stage == 2 ? 7 : 8) << "late level " << i + 1;
      }
    }
    EXPECT_GE(byTruth, 5) << "stage " << stage + 1 << ": levels the truth can win";
    EXPECT_GE(byLie, 5) << "stage " << stage + 1 << ": levels a lie is needed to win";
    // Where only one reply can still win, its button is no giveaway.
    EXPECT_GE(first * 3, first + second) << "stage " << stage + 1 << ": the first button wins " << first << " times";
    // Each button needs at least a third of the one-sided decisions: 4 against 8 passes (12 >=
    // 12), 3 against 8 does not (9 < 11).
    EXPECT_GE(second * 3, first + second) << "stage " << stage + 1 << ": the second button wins " << second << " times";
  }
  int severalWins = 0;
  for (int i = 40; i < 60; ++i) severalWins += s.walked[i].won > 1;
  EXPECT_GE(severalWins, 5) << "late levels with more than one way to win";
}

// Choices between two replies of one kind are the best moments; the last stage is long.
TEST(ShippedLevels, TheLastQuarterIsLongAndChoicesOfOneKindAreCommon) {
  const Shipped& s = Load();
  const int n = static_cast<int>(s.walked.size());
  int sameKind = 0;
  for (const Walked& w : s.walked) sameKind += w.sameKind;
  EXPECT_GE(sameKind, 15) << "decisions between two truths or two lies";
  Stats stats = ComputeStats(s.asset);
  // With 80 levels this covers 61 to 80, where even the quickest win takes five decisions.
  for (int i = n * 3 / 4; i < n; ++i) EXPECT_GE(stats.levels[i].shortest, 5) << "level " << i + 1;
}

// Where only one of a truth and a lie can still win, the lie is as good a guess
// as the truth, in every third of the levels.
TEST(ShippedLevels, TheLieWinsAsOftenAsTheTruth) {
  const Shipped& s = Load();
  const int n = static_cast<int>(s.walked.size());
  for (int third = 0; third < 3; ++third) {
    int lie = 0, truth = 0;
    // Each third ends where the next begins, so rounding neither skips nor repeats a level: 80
    // levels split into 1 to 26, 27 to 53 and 54 to 80.
    for (int i = n * third / 3; i < n * (third + 1) / 3; ++i) {
      lie += s.walked[i].lieOnly;
      truth += s.walked[i].truthOnly;
    }
    SCOPED_TRACE("levels " + std::to_string(n * third / 3 + 1) + " to " + std::to_string(n * (third + 1) / 3));
    // Without one such decision both checks below would pass as 0 against 0.
    ASSERT_GT(lie + truth, 0);
    // Multiplied out to stay in integers: 7 lies of 20 just pass (700 >= 700), 6 of 20 do not.
    EXPECT_GE(lie * 100, 35 * (lie + truth)) << "the lie wins " << lie << " of " << lie + truth;
    EXPECT_LE(lie * 100, 65 * (lie + truth)) << "the lie wins " << lie << " of " << lie + truth;
  }
}

TEST(ShippedLevels, EveryFailCardSaysWhatWentWrong) {
  for (const ChatLine& l : Load().asset.lines) {
    if (l.IsPlayer || l.IsLast != 2) continue;
    // A title or a text alone is enough; only a card with neither fails.
    EXPECT_FALSE(l.EndTitle.empty() && l.EndText.empty()) << "record " << l.Id;
  }
}

}  // namespace
}  // namespace content
