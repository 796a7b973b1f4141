#pragma once
// A started game (the start scene has set up the settings receiver, the ad
// manager and the ad bridge) on the recording host, for tests that call the
// platform classes directly and read what reached the host.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/PlayerData.h"
#include "engine/base/log.h"
#include "platform/ADInterface.h"
#include "platform/AdEventInterface.h"
#include "platform/BuildSetting.h"
#include "wiring/game_app.h"

class PlatformRun {
 public:
  explicit PlatformRun(std::vector<std::filesystem::path> overlays = {LIECHAT_TEST_CONTENT}) {
    static int runs = 0;
    dataDir_ = std::filesystem::temp_directory_path() /
               ("liechat-platform-test-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    std::filesystem::remove_all(dataDir_);
    eng::Log::SetConsoleEnabled(false);
    AppOptions options;
    options.overlays = std::move(overlays);
    options.dataDir = dataDir_.string();
    options.seed = 1;
    app_ = std::make_unique<GameApp>(options);
    app_->Host().KeepCalls(true);
    PlayerData::Instance().playerData = PlayerDataParam{};
    // The proxy lives for the process; each run starts it clean.
    AdEventInterface::Instance().SetAdCallBack(nullptr);  // also clears hasReward
    app_->Start();
    Frame();
    app_->Host().ClearCalls();
  }
  ~PlatformRun() {
    app_.reset();
    eng::Log::SetConsoleEnabled(true);
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }

  void Frame(float dt = 0.25f) { app_->RunFrame(dt); }
  GameApp& App() { return *app_; }
  java::RecordingBackend& Host() { return app_->Host(); }
  const std::vector<std::string>& Calls() { return app_->Host().Calls(); }
  // The recorded calls whose text contains `fragment`.
  std::vector<std::string> CallsWith(const std::string& fragment) {
    std::vector<std::string> out;
    for (const auto& c : Calls())
      if (c.find(fragment) != std::string::npos) out.push_back(c);
    return out;
  }
  ADInterface& Ads() { return ADInterface::Instance(); }
  BuildSetting& Settings() { return BuildSetting::Instance(); }
  // A host message, delivered in the next frame, which this runs.
  void HostMessage(const std::string& object, const std::string& message, const std::string& text = "") {
    app_->Engine().PostHostMessage(object, message, text);
    Frame();
  }

 private:
  std::filesystem::path dataDir_;
  std::unique_ptr<GameApp> app_;
};
