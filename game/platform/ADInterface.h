#pragma once
#include <functional>
#include <string>

#include "engine/java/java.h"
#include "frame/MonoSingletonBase.h"
#include "platform/ADSpot.h"
#include "platform/ADType.h"

// The game's only road to the host's ad calls ("com.ad.AdCall"). It closes
// the ads that may not stay beside a new one, spaces limited ads 30 s apart
// on XIAOMI, runs the banner and large native loops in its late tick, and
// holds the one pending reward callback that the host's "FinishAdvertisement"
// / "FailAdvertisement" messages resolve.
class ADInterface : public MonoSingletonBase<ADInterface> {
 public:
  static constexpr float bannerTime = 37.0f;  // banner loop period, seconds
  static constexpr float kLimitSeconds = 30.0f;
  static constexpr float kNativeLSeconds = 43.0f;

  bool isInit = false;                         // set by Init; the late tick works only then
  std::function<void(bool)> adFinishCallBack;  // the pending reward callback, or none
  bool canLoopBanner = false;                  // written only by AllowBannerLoop
  float bannerCT = bannerTime;                 // seconds since the last banner; starts at the period
  float _timerLimit = 100.0f;                  // seconds since the last accepted limited show
  float _timerNativeL = 0.0f;                  // seconds since the large native ad was last asked for

  // Keeps the object across scene loads under the name the host addresses,
  // loads the ad plan and registers the ad event proxy with the host.
  void Init() override;

  void ShowAd(ADType adType, ADSpot adSpot, const std::string& mark);
  void CloseAd(ADType adType, ADSpot adSpot, const std::string& mark);
  // The host's answer; true when the host call fails.
  bool IsADEnable(ADSpot adSpot);
  void FinishAdvertisement();
  void FailAdvertisement();
  void AdGamePause() {}
  void AdGameResume() {}
  void SetCallBack(std::function<void(bool)> action) { adFinishCallBack = std::move(action); }
  // For a limited kind: true while the 30 s have not passed, else restarts
  // the limit and answers false. Other kinds: false. Any channel.
  bool IsLimitAd(ADType adType);
  void ResetNativeLTimer() { _timerNativeL = 0; }
  // Every panel's open and close says here whether the banner loop may run;
  // the last one decides. While it may not, the loop keeps its count.
  void AllowBannerLoop(bool allowed) { canLoopBanner = allowed; }
  void Update_AdLimit();
  // Logs the text; with the build switch on, also a native toast on the host's UI thread.
  static void ShowToast(const std::string& info);

  // SceneVideoAD, NativeStartAD and NativeAD_L.
  static bool IsLimitedKind(ADType adType);

  void OnCreate() override;
  void OnLateFrame(float dt) override;
  // The next turn of the banner loop or the large native loop.
  eng::Due NextDue(double now) const override;
  static void Describe(eng::TypeBuilder<ADInterface>& t);

  // The host handles are kept for the process; a run that swaps the host drops them.
  static void ForgetHandles();

 private:
  void Resolve(bool success, const char* name);
  static java::Object AdCall();  // "com.ad.AdCall" getInstance, kept once not empty
  // The host's "showAd" or "closeAd" for one ad; a host error is logged and the call lost.
  static void CallAd(const char* method, ADType adType, ADSpot adSpot, const std::string& mark);

  static inline java::Object adCall_;
};
