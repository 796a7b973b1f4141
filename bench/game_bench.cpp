// What the game costs: laying out a chat line, a whole frame of the game
// scene on the shipped content, drawing a chat of many rows, and a player
// record of many keys.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "data/PlayerData.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/widgets.h"
#include "wiring/game_app.h"

#if LIECHAT_WINDOW
#include <SDL.h>

#include "frontend/renderer.h"
#endif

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

#if LIECHAT_WINDOW
// One drawn frame of a chat of N rows scrolled to its end, offscreen (SDL's
// software renderer on a 720x1280 surface): a bubble and a wrapped line a
// row, in a clipped view that holds seven. Rows out of view cost nothing to
// draw, so 99 rows cost about what a full view of 7 does (3 fill less of it).
void DrawChatRows(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  eng::Engine engine;
  auto& world = engine.GetWorld();
  auto& canvas = world.CreateObject("Canvas");
  canvas.AddComponent<eng::RectSize>().size = {720, 1280};
  auto& view = world.CreateObject("View", &canvas.GetTransform());
  view.AddComponent<eng::RectSize>().size = {720, 1000};
  view.AddComponent<eng::ClipRect>();
  auto& content = world.CreateObject("Content", &view.GetTransform());
  constexpr float kRow = 140;
  // Scrolled so that the last row sits at the bottom of the view.
  content.GetTransform().SetLocalPosition({0, (rows - 1) * kRow - 430, 0});
  for (int i = 0; i < rows; ++i) {
    auto& row = world.CreateObject("Row" + std::to_string(i), &content.GetTransform());
    row.GetTransform().SetLocalPosition({0, -i * kRow, 0});
    row.AddComponent<eng::RectSize>().size = {560, 120};
    row.AddComponent<eng::Image>().color = {0.9f, 0.95f, 1, 1};
    auto& text = world.CreateObject("Text", &row.GetTransform());
    text.AddComponent<eng::RectSize>().size = {520, 100};
    auto& label = text.AddComponent<eng::Label>();
    label.text = "五分钟前还一口没吃，这会儿就吃饱了？外卖都送不了这么快。跟妈还来这套。";
    label.fontSize = 28;
    label.wrapWidth = 500;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  {
    front::SceneRenderer scene(renderer);
    for (auto _ : state) {
      scene.Draw(world, 0);
      SDL_RenderFlush(renderer);
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(DrawChatRows)->Arg(3)->Arg(7)->Arg(99);
#endif

// Reading a record of N keys (members the game does not know, as a newer
// version writes them) and writing it back: linear in N.
void RecordReadAndWrite(benchmark::State& state) {
  std::string text = "{\"_level\":5";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
  text += "}";
  for (auto _ : state) {
    PlayerDataParam record;
    std::string why;
    PlayerData::FromJson(text, record, why);
    benchmark::DoNotOptimize(PlayerData::ToJson(record));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(RecordReadAndWrite)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(60000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// One save of the record, as the game makes after every level end, heart
// change and challenge start or end: written to a temporary file, synced and
// renamed over the old one. The record is a player's at level 45 after about
// three hours: every play-time milestone and 45 first starts.
void SaveRecord(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / ("liechat-bench-save-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  AppOptions options;
  options.dataDir = dir.string();
  options.seed = 1;
  {
    GameApp app(options);
    auto& data = PlayerData::Instance();
    auto& r = data.playerData;
    r._level = 45;
    r.Coin = 230;
    r._TotalTime = 3 * 3600;
    for (int m : {1, 2, 3, 5, 10, 15, 20, 30, 45, 60, 90, 120, 180})
      r.TimeEventDict["PlayTime_" + std::to_string(m)] = "PlayTime_" + std::to_string(m);
    for (int level = 1; level <= 45; ++level) r.LevelStartOnceDict[level] = level;
    for (auto _ : state) data.SavePlayerData();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(SaveRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
