// What the game costs: laying out a chat line, and a whole frame of the game
// scene on the shipped content.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "data/PlayerData.h"
#include "engine/ui/text_layout.h"
#include "wiring/game_app.h"

namespace {

void LayoutChatLine(benchmark::State& state) {
  const std::string line =
      "五分钟前还一口没吃，这会儿就吃饱了？外卖都送不了这么快。跟妈还来这套，这周别想我给你寄好吃的了。";
  eng::TextStyle style;
  style.fontSize = 28;
  style.wrapWidth = 420;
  for (auto _ : state) benchmark::DoNotOptimize(eng::LayoutText(line, style));
}
BENCHMARK(LayoutChatLine);

// Level 1: a new player's chat panel waiting for the tap; 5: a returning player's level select.
void GameFrame(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / ("liechat-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  AppOptions options;
  options.dataDir = dir.string();
  options.seed = 1;
  {
    GameApp app(options);
    PlayerData::Instance().playerData._level = static_cast<int>(state.range(0));
    app.Start();
    for (int i = 0; i < 300; ++i) app.RunFrame(1.0f / 60);  // past the start screen
    for (auto _ : state) app.RunFrame(1.0f / 60);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(GameFrame)->Arg(1)->Arg(5);

}  // namespace
