// liechat: the game. Windowed by default; --headless / --script run it on a
// virtual clock with the recording host, writing a transcript.
#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <memory>

#include "apps/liechat/game_app.h"
#include "engine/base/log.h"
#include "tools/scenario/runner.h"
#include "tools/scenario/scenario.h"
#include "tools/scenario/transcript.h"

namespace {

int RunHeadless(const AppOptions& options) {
  std::vector<scenario::Command> commands;
  std::string scriptName = options.script.value_or("-");
  try {
    if (scriptName == "-") {
      commands = scenario::Parse(std::cin);
    } else {
      std::ifstream in(scriptName);
      if (!in) {
        std::cerr << "liechat: cannot read the scenario " << scriptName << "\n";
        return 2;
      }
      commands = scenario::Parse(in);
    }
  } catch (const scenario::ParseError& e) {
    std::cerr << "liechat: " << scriptName << ": " << e.what() << "\n";
    return 2;
  }

  std::ofstream file;
  std::ostream* out = &std::cout;
  if (options.transcript) {
    file.open(*options.transcript);
    if (!file) {
      std::cerr << "liechat: cannot write the transcript " << *options.transcript << "\n";
      return 2;
    }
    out = &file;
  }

  eng::Log::SetConsoleEnabled(false);  // log lines go to the transcript
  GameApp app(options);
  bool ok;
  {
    scenario::Transcript transcript(*out, app.Engine(), app.Host(), app.Audio(), app.DataDir());
    app.Start();
    scenario::Runner runner(app, transcript);
    ok = runner.Run(commands);
  }
  eng::Log::SetConsoleEnabled(true);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"liechat - a chat puzzle game: tell the truth, or lie"};
  AppOptions options;
  std::vector<std::string> overlays;
  std::uint64_t seed = 0;
  cli.add_option("--content", overlays, "add a content overlay folder (repeatable)");
  cli.add_option("--data-dir", options.dataDir, "the folder of the save file and preferences");
  cli.add_flag("--headless", options.headless, "no window, no audio device, virtual clock, recording host");
  auto* script = cli.add_option("--script", "drive the game from a scenario file (- = stdin); implies --headless");
  auto* transcript = cli.add_option("--transcript", "where the transcript goes (default: standard output)");
  auto* seedOption = cli.add_option("--seed", seed, "seed of the game's random numbers");
  CLI11_PARSE(cli, argc, argv);
  for (auto& o : overlays) options.overlays.emplace_back(o);
  if (*script) options.script = script->as<std::string>();
  if (*transcript) options.transcript = transcript->as<std::string>();
  if (*seedOption) options.seed = seed;
  if (options.script) options.headless = true;

  try {
    if (options.headless) return RunHeadless(options);
    std::cerr << "liechat: this build has no window yet; run it with --headless --script FILE\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "liechat: " << e.what() << "\n";
    return 1;
  }
}
