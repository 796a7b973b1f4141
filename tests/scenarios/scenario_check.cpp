// Runs one scenario through the game and holds its transcript against the
// expectations beside it.
//
//   scenario_check LIECHAT SCENARIO.scn [--same-as OTHER] [--content DIR]...
//
// --same-as OTHER: OTHER (another build of the game: the web build's under
// node) runs the scenario the same way too, and its transcript must be the
// very one LIECHAT wrote.
//
// Beside NAME.scn:
//   NAME.expect      expectations, in order (required)
//   NAME.PlayerData  the save file the run starts from (optional; else a new player)
//   NAME.final       what the save file must hold when the run is over (optional)
//   NAME.args        more arguments for liechat, one a line (optional)
//   NAME.host-settings.json   the desktop host's settings file in the data folder (optional)
//   NAME.analytics   expectations on the desktop host's analytics.jsonl, as for .expect (optional)
//
// Expectation lines, matched in order against the transcript:
//   T KIND REST      a transcript line equal to this one
//   ~ TEXT           a transcript line that contains TEXT
//   ! TEXT           no transcript line between the previous match and the
//                    next one (or the end) contains TEXT
//   # ... and blank lines are ignored.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/check_text.h"

namespace fs = std::filesystem;

namespace {

using scenario_check::Lines;
using scenario_check::Quote;
using scenario_check::ReadFile;

struct Expectation {
  enum Kind { Exact, Contains, Absent } kind;
  std::string text;
  int line;
};

bool Matches(const Expectation& e, const std::string& line) {
  return e.kind == Expectation::Exact ? line == e.text : line.find(e.text) != std::string::npos;
}

// Reads expectation lines; false when the file cannot be read.
bool ReadExpectations(const fs::path& file, std::vector<Expectation>& expectations) {
  std::ifstream in(file);
  if (!in) return false;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("~ ", 0) == 0)
      expectations.push_back({Expectation::Contains, line.substr(2), n});
    else if (line.rfind("! ", 0) == 0)
      expectations.push_back({Expectation::Absent, line.substr(2), n});
    else
      expectations.push_back({Expectation::Exact, line, n});
  }
  return true;
}

// Holds `lines` against the expectations in order; `fail` hears each miss.
void Match(const std::vector<Expectation>& expectations, const std::vector<std::string>& lines, const std::string& what,
           bool& ok, const std::function<void(const std::string&)>& fail) {
  std::size_t at = 0;  // next line to look at
  std::vector<const Expectation*> absent;
  auto checkAbsent = [&](std::size_t from, std::size_t to) {
    for (const Expectation* e : absent)
      for (std::size_t i = from; i < to; ++i)
        if (Matches(*e, lines[i]))
          fail(what + " line " + std::to_string(e->line) + ": \"" + e->text + "\" must not appear, but line " +
               std::to_string(i + 1) + " is: " + lines[i]);
    absent.clear();
  };
  for (const auto& e : expectations) {
    if (!ok) break;
    if (e.kind == Expectation::Absent) {
      absent.push_back(&e);
      continue;
    }
    std::size_t from = at;
    while (at < lines.size() && !Matches(e, lines[at])) ++at;
    if (at == lines.size()) {
      fail(what + " line " + std::to_string(e.line) + " not found (in order): " + e.text);
      break;
    }
    checkAbsent(from, at);
    ++at;
  }
  if (ok) checkAbsent(at, lines.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: scenario_check LIECHAT SCENARIO.scn [--same-as OTHER] [--content DIR]...\n";
    return 2;
  }
  fs::path game = argv[1];
  fs::path scn = argv[2];
  std::vector<std::string> extra(argv + 3, argv + argc);
  std::optional<fs::path> sameAs;
  if (extra.size() >= 2 && extra[0] == "--same-as") {
    sameAs = extra[1];
    extra.erase(extra.begin(), extra.begin() + 2);
  }
  fs::path base = scn;
  base.replace_extension();

  std::vector<Expectation> expectations;
  fs::path expectFile = base.string() + ".expect";
  if (!ReadExpectations(expectFile, expectations)) {
    std::cerr << "scenario_check: cannot read " << expectFile << "\n";
    return 2;
  }
  std::vector<Expectation> analytics;
  bool checkAnalytics = ReadExpectations(base.string() + ".analytics", analytics);
  {
    std::ifstream args(base.string() + ".args");
    for (std::string line; std::getline(args, line);)
      if (!line.empty() && line[0] != '#') extra.push_back(line);
  }

  // Runs `program` on the scenario in a fresh data folder set up from the
  // files beside it; its exit code.
  auto run = [&](const fs::path& program, const fs::path& dataDir) {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    if (fs::exists(base.string() + ".PlayerData")) fs::copy_file(base.string() + ".PlayerData", dataDir / "PlayerData");
    if (fs::exists(base.string() + ".host-settings.json"))
      fs::copy_file(base.string() + ".host-settings.json", dataDir / "host-settings.json");
    std::string command = Quote(program.string()) + " --script " + Quote(scn.string()) + " --data-dir " +
                          Quote(dataDir.string()) + " --transcript " + Quote((dataDir / "transcript.txt").string()) +
                          " --seed 1";
    for (const auto& a : extra) command += " " + Quote(a);
    command += " 2>" + Quote((dataDir / "stderr.txt").string());
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  fs::path dataDir =
      fs::temp_directory_path() / ("liechat-scenario-" + base.filename().string() + "-" + std::to_string(::getpid()));
  fs::path transcriptFile = dataDir / "transcript.txt";
  // The other game first, in the same folder (a transcript may name it).
  std::optional<int> otherCode;
  std::string otherStderr;
  std::vector<std::string> other;
  if (sameAs) {
    otherCode = run(*sameAs, dataDir);
    other = Lines(ReadFile(transcriptFile));
    otherStderr = ReadFile(dataDir / "stderr.txt");
  }
  int code = run(game, dataDir);

  std::vector<std::string> transcript = Lines(ReadFile(transcriptFile));
  bool ok = true;
  auto fail = [&](const std::string& why) {
    if (ok) std::cerr << "scenario " << scn << " failed:\n";
    ok = false;
    std::cerr << "  " << why << "\n";
  };
  if (code != 0) fail("liechat exited with status " + std::to_string(code) + ": " + ReadFile(dataDir / "stderr.txt"));
  if (ok && sameAs) {
    if (*otherCode != code)
      fail(sameAs->string() + " exited with status " + std::to_string(*otherCode) + ": " + otherStderr);
    for (std::size_t i = 0; ok && i < std::max(other.size(), transcript.size()); ++i) {
      if (i < other.size() && i < transcript.size() && other[i] == transcript[i]) continue;
      fail(sameAs->string() + " wrote another transcript; from line " + std::to_string(i + 1) + " it has\n    " +
           (i < other.size() ? other[i] : "(nothing)") + "\n  where " + game.string() + " has\n    " +
           (i < transcript.size() ? transcript[i] : "(nothing)"));
    }
  }

  Match(expectations, transcript, ".expect", ok, fail);
  if (ok && checkAnalytics) {
    std::vector<std::string> lines = Lines(ReadFile(dataDir / "analytics.jsonl"));
    Match(analytics, lines, ".analytics", ok, fail);
    if (!ok) {
      std::cerr << "--- analytics.jsonl ---\n";
      for (const auto& line : lines) std::cerr << line << "\n";
    }
  }

  if (ok && fs::exists(base.string() + ".final")) {
    std::string want = ReadFile(base.string() + ".final");
    std::string got = ReadFile(dataDir / "PlayerData");
    if (want != got) fail("the save file holds\n    " + got + "  but should hold\n    " + want);
  }

  if (!ok) {
    std::cerr << "--- transcript ---\n";
    for (const auto& line : transcript) std::cerr << line << "\n";
    return 1;
  }
  fs::remove_all(dataDir);
  return 0;
}
