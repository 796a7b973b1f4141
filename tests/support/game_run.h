#pragma once
// A headless game on the small test content, for tests that look inside the
// scene rather than at a transcript.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "chat/ChatUIpanel.h"
#include "data/PlayerData.h"
#include "frame/UIManager.h"
#include "wiring/game_app.h"

class GameRun {
 public:
  // Starts a player at `level` and runs until the game scene's first panel is open;
  // beforeStart runs once the data folder and preferences are set up.
  explicit GameRun(int level, const std::string& content = LIECHAT_TEST_CONTENT,
                   const std::function<void()>& beforeStart = {}) {
    static int runs = 0;
    dataDir_ = std::filesystem::temp_directory_path() /
               ("liechat-game-test-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    std::filesystem::remove_all(dataDir_);
    AppOptions options;
    options.overlays = {content};
    options.dataDir = dataDir_.string();
    options.seed = 1;
    app_ = std::make_unique<GameApp>(options);
    // The record lives for the process; each run sets what it relies on.
    auto& record = PlayerData::Instance().playerData;
    record = PlayerDataParam{};
    record._level = level;
    if (beforeStart) beforeStart();
    app_->Start();
    Run(3.1f);
  }
  ~GameRun() {
    app_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  void Frame(float dt = 1.0f / 60) { app_->RunFrame(dt); }
  void Run(float seconds) {
    double until = app_->Engine().Now() + seconds;
    while (app_->Engine().Now() < until - 1e-6) Frame();
  }
  // A touch and a mouse press at the screen's centre, released a frame later.
  void Tap() {
    auto& input = app_->Engine().GetInput();
    eng::Vec2 at{0, 0};
    input.Queue({eng::InputEvent::Kind::TouchBegan, eng::Key::Other, at, 0});
    input.Queue({eng::InputEvent::Kind::PointerDown, eng::Key::Other, at, 0});
    Frame();
    input.Queue({eng::InputEvent::Kind::TouchEnded, eng::Key::Other, at, 0});
    input.Queue({eng::InputEvent::Kind::PointerUp, eng::Key::Other, at, 0});
  }
  // Opens the chat after the slide-in and taps through the tip card.
  void BeginChat() {
    Run(1.1f);
    Tap();
    Run(0.4f);
  }
  void Click(eng::Button& button) {
    auto at = eng::ui::ClickPoint(button.Object());
    auto& input = app_->Engine().GetInput();
    input.Queue({eng::InputEvent::Kind::PointerDown, eng::Key::Other, at, 0});
    input.Queue({eng::InputEvent::Kind::PointerUp, eng::Key::Other, at, 0});
    Frame();
  }

  GameApp& App() { return *app_; }
  ChatUIpanel& Chat() { return *UIManager::Instance().ChatUIpanel; }
  PlayerDataParam& Record() { return PlayerData::Instance().playerData; }

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<GameApp> app_;
};
