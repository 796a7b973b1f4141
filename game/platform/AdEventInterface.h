#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/java/java.h"

// The game's object behind the host's "com.ad.AdEventInterface": the host
// reports what happened to each ad (from any thread); every report takes
// effect on the main loop in arrival order. Some reports ask for a follow-up
// ad so that a closed video or large native ad gives way to a smaller one.
class AdEventInterface : public java::Proxy {
 public:
  static constexpr const char* kInterface = "com.ad.AdEventInterface";

  static AdEventInterface& Instance();

  bool hasReward = false;                // the host reported a reward for the current ad
  std::function<void(bool)> adCallBack;  // resolved when the current ad closes

  // Registers the proxy with "com.ad.AdEvent"; any failure is swallowed.
  void Init();
  void SetAdCallBack(std::function<void(bool)> cb);

  void onAdLoad(const std::string& adType, const std::string& adSpot);
  void onAdShow(const std::string& adType, const std::string& adSpot);
  void onUserReward(const std::string& adType, const std::string& adSpot);
  void onAdClose(const std::string& adType, const std::string& adSpot);
  void onAdShowFail(const std::string& adType, const std::string& adSpot);

 protected:
  void OnHostCall(std::string_view method, const std::vector<java::Value>& args) override;

 private:
  AdEventInterface();
};
