// Runs one scenario twice, on the recording host and on the Java test host
// through JNI (with -Xcheck:jni), and holds the runs against each other:
//   - the two transcripts are the same, line for line (host calls, logs,
//     panels, saves);
//   - what the Java host itself recorded is the transcript's host calls
//     (static field reads excepted: Java does not see them);
//   - both runs end well, and JNI's checks said nothing.
//
//   jni_scenario_check LIECHAT TESTHOST_JAR SCENARIO.scn [--content DIR]...
//   jni_scenario_check --embedded LAUNCHER LIECHAT TESTHOST_JAR SCENARIO.scn [--content DIR]...
//
// With --embedded the Java run is the test host that owns the process and
// runs the game through the game's library (LAUNCHER [-JOPTION]... ARGS...,
// made by the build), not a VM that liechat makes.
//
// A NAME.PlayerData beside the scenario is the save file both runs start from.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/check_text.h"

namespace fs = std::filesystem;

namespace {

using scenario_check::Lines;
using scenario_check::Quote;
using scenario_check::ReadFile;

// "12.250 host com.ad.AdCall#showAd(...)" -> "com.ad.AdCall#showAd(...)"; other lines and field reads: empty.
std::string HostCall(const std::string& line) {
  auto at = line.find(" host ");
  if (at == std::string::npos || line.find(' ') != at) return {};
  std::string call = line.substr(at + 6);
  return call.find('(') == std::string::npos ? std::string() : call;
}

}  // namespace

int main(int argc, char** argv) {
  std::string embedded;
  if (argc > 2 && std::string(argv[1]) == "--embedded") {
    embedded = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc < 4) {
    std::cerr
        << "usage: jni_scenario_check [--embedded LAUNCHER] LIECHAT TESTHOST_JAR SCENARIO.scn [--content DIR]...\n";
    return 2;
  }
  fs::path game = argv[1], testhost = argv[2], scn = argv[3];
  std::vector<std::string> extra(argv + 4, argv + argc);
  fs::path base = scn;
  base.replace_extension();
  fs::path dir =
      fs::temp_directory_path() / ("liechat-jni-" + base.filename().string() + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);

  struct Run {
    const char* name;
    std::string program;
    std::vector<std::string> host;
    fs::path data, transcript, output;
    int code = -1;
  };
  fs::path record = dir / "java-record.txt";
  Run runs[] = {
      {"recording", game.string(), {"--host", "recording"}, {}, {}, {}},
      {"jni",
       game.string(),
       {"--host", "jni", "--jvm-classpath", testhost.string(), "--jvm-option=-Xcheck:jni",
        "--jvm-option=-Dliechat.testhost.record=" + record.string(), "--jvm-activity",
        "liechat.testhost.TestActivity.activity"},
       {},
       {},
       {}},
  };
  if (!embedded.empty())
    runs[1] = {"embedded", embedded, {"-J-Dliechat.testhost.record=" + record.string()}, {}, {}, {}};
  for (auto& run : runs) {
    run.data = dir / run.name;
    run.transcript = dir / (std::string(run.name) + ".transcript");
    run.output = dir / (std::string(run.name) + ".output");
    fs::create_directories(run.data);
    if (fs::exists(base.string() + ".PlayerData"))
      fs::copy_file(base.string() + ".PlayerData", run.data / "PlayerData");
    std::string command = Quote(run.program);
    for (const auto& a : run.host) command += " " + Quote(a);
    command += " --script " + Quote(scn.string()) + " --data-dir " + Quote(run.data.string()) + " --transcript " +
               Quote(run.transcript.string()) + " --seed 1";
    for (const auto& a : extra) command += " " + Quote(a);
    command += " >" + Quote(run.output.string()) + " 2>&1";
    int status = std::system(command.c_str());
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  bool ok = true;
  auto fail = [&](const std::string& why) {
    if (ok) std::cerr << "scenario " << scn << " failed:\n";
    ok = false;
    std::cerr << "  " << why << "\n";
  };
  for (const auto& run : runs) {
    // The output goes to ours whole, where the test's own check finds any JNI warning in it.
    std::cout << "--- " << run.name << " run's output ---\n" << ReadFile(run.output);
    if (run.code != 0) fail(std::string(run.name) + " run exited with status " + std::to_string(run.code));
  }

  auto recording = Lines(ReadFile(runs[0].transcript));
  auto jni = Lines(ReadFile(runs[1].transcript));
  if (recording.empty()) fail("the recording run wrote no transcript");
  for (std::size_t i = 0; ok && i < std::max(recording.size(), jni.size()); ++i) {
    std::string r = i < recording.size() ? recording[i] : "(end)";
    std::string j = i < jni.size() ? jni[i] : "(end)";
    if (r != j)
      fail("transcript line " + std::to_string(i + 1) + " differs:\n    recording: " + r + "\n    " + runs[1].name +
           ": " + j);
  }

  std::vector<std::string> calls;
  for (const auto& line : jni)
    if (auto call = HostCall(line); !call.empty()) calls.push_back(call);
  auto java = Lines(ReadFile(record));
  for (std::size_t i = 0; ok && i < std::max(calls.size(), java.size()); ++i) {
    std::string sent = i < calls.size() ? calls[i] : "(end)";
    std::string got = i < java.size() ? java[i] : "(end)";
    if (sent != got)
      fail("host call " + std::to_string(i + 1) + ": the game sent " + sent + " but the Java host saw " + got);
  }

  if (!ok) {
    std::cerr << "--- " << runs[1].name << " transcript ---\n";
    for (const auto& line : jni) std::cerr << line << "\n";
    return 1;
  }
  std::cout << scn.filename().string() << ": " << recording.size() << " transcript lines alike, " << calls.size()
            << " host calls seen by the Java host\n";
  fs::remove_all(dir);
  return 0;
}
