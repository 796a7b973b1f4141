#include "platform/ADInterface.h"

#include <fmt/format.h>

#include "data/LogText.h"
#include "platform/AdConfigData.h"
#include "platform/AdEventInterface.h"
#include "platform/BuildSetting.h"

namespace {

// The ads that may not stay on screen beside the requested one, closed first.
std::vector<ADType> CompanionCloses(ADType adType) {
  switch (adType) {
    case ADType::NativeStartAD:
    case ADType::NativeAD_L:
      return {ADType::NativeAD_M_End, ADType::NativeAD_S_End, ADType::BannerEndAD};
    case ADType::BannerStartAD:
      return {ADType::NativeAD_M_End, ADType::NativeAD_S_End};
    case ADType::NativeAD_M:
      return {ADType::NativeAD_L_End, ADType::NativeAD_S_End, ADType::BannerEndAD};
    case ADType::NativeAD_S:
      return {ADType::NativeAD_L_End, ADType::NativeAD_M_End, ADType::BannerEndAD};
    default:
      return {};
  }
}

// Seconds as the log lines show them: general decimal form.
std::string Seconds(float s) { return fmt::format("{}", s); }

}  // namespace

void ADInterface::Describe(eng::TypeBuilder<ADInterface>& t) {
  t.Field("isInit", &ADInterface::isInit)
      .Field("canLoopBanner", &ADInterface::canLoopBanner)
      .Field("bannerCT", &ADInterface::bannerCT)
      .Field("_timerLimit", &ADInterface::_timerLimit)
      .Field("_timerNativeL", &ADInterface::_timerNativeL);
}

// Where a rewarded video's answer enters, and its road to the hearts:
// - the host, on its own thread, sends "FinishAdvertisement" or "FailAdvertisement" to this
//   object; Engine::PostHostMessage queues it and the next frame delivers it here, on the main loop;
// - Resolve hands the result to the one pending callback, which AdManager::ShowAD set through
//   SetCallBack: for hearts, ResultPanel::VideoReward (for a challenge, TurnLevelPanel::VideoReward);
// - VideoReward starts the flight (FlytoCoin); when the last heart has landed and the icon has
//   shaken, ResultPanel::Reward pays the hearts.
// The ad event proxy's reports (AdEventInterface::OnHostCall) resolve only the proxy's own callback.
void ADInterface::OnCreate() {
  OnMessage("FinishAdvertisement", [this](std::string_view) { FinishAdvertisement(); });
  OnMessage("FailAdvertisement", [this](std::string_view) { FailAdvertisement(); });
  OnMessage("AdGamePause", [this](std::string_view) { AdGamePause(); });
  OnMessage("AdGameResume", [this](std::string_view) { AdGameResume(); });
}

void ADInterface::ForgetHandles() { adCall_ = java::Object(); }

void ADInterface::Init() {
  isInit = true;
  eng::KeepAcrossLoads(Object());
  Object().SetName("ADInterface");
  AdConfigData::Instance().JustInit();
  try {
    AdEventInterface::Instance().Init();
  } catch (const std::exception&) {
    // without host reports ads can still be requested
  }
}

java::Object ADInterface::AdCall() {
  if (adCall_.IsNull()) adCall_ = java::Class("com.ad.AdCall").Call<java::Object>("getInstance");
  return adCall_;
}

bool ADInterface::IsLimitedKind(ADType adType) {
  return adType == ADType::SceneVideoAD || adType == ADType::NativeStartAD || adType == ADType::NativeAD_L;
}

void ADInterface::ShowAd(ADType adType, ADSpot adSpot, const std::string& mark) {
  for (ADType close : CompanionCloses(adType)) CloseAd(close, adSpot, mark);
  bool limited = IsLimitedKind(adType);
  if (limited && BuildSetting::Instance().adChannel == AdChannelsType::XIAOMI) {
    if (_timerLimit < kLimitSeconds) {
      eng::Log::Info(
          fmt::format("<color=red>展示失败 {0}  未达30秒 {1}/30</color>", Name(adType), Seconds(_timerLimit)));
      return;
    }
    _timerLimit = 0;
  }
  if (limited) _timerNativeL = 0;
  eng::Log::Info(fmt::format("<color=#00FF00>展示广告-{0}-{1}-{2}</color>", Name(adType), Name(adSpot), mark));
  CallAd("showAd", adType, adSpot, mark);
}

void ADInterface::CloseAd(ADType adType, ADSpot adSpot, const std::string& mark) {
  eng::Log::Info(fmt::format("<color=#FF0033>关闭广告-{0}-{1}-{2}</color>", Name(adType), Name(adSpot), mark));
  CallAd("closeAd", adType, adSpot, mark);
}

void ADInterface::CallAd(const char* method, ADType adType, ADSpot adSpot, const std::string& mark) {
  try {
    java::Object ad = AdCall();
    if (ad.IsNull()) throw java::Exception("com.ad.AdCall.getInstance() returned null");
    ad.Call(method, Name(adType), Name(adSpot), mark);
  } catch (const std::exception& e) {
    eng::Log::Warning(LogText::Cut(e.what(), LogText::kMaxErrorBytes));
  }
}

bool ADInterface::IsADEnable(ADSpot adSpot) {
  try {
    return java::HostActivity().Call<bool>("IsADEnable", Name(adSpot));
  } catch (const std::exception& e) {
    eng::Log::Warning(LogText::Cut(e.what(), LogText::kMaxErrorBytes));
    return true;
  }
}

void ADInterface::Resolve(bool success, const char* name) {
  eng::Log::Info(name);
  if (!adFinishCallBack) return;
  // Cleared before the call: a callback that asks for the next ad sets a new one.
  auto callback = std::move(adFinishCallBack);
  adFinishCallBack = nullptr;
  callback(success);
  eng::Log::Info(std::string(name) + " end");
}

void ADInterface::FinishAdvertisement() { Resolve(true, "FinishAdvertisement"); }
void ADInterface::FailAdvertisement() { Resolve(false, "FailAdvertisement"); }

bool ADInterface::IsLimitAd(ADType adType) {
  if (!IsLimitedKind(adType)) return false;
  if (_timerLimit < kLimitSeconds) return true;
  _timerLimit = 0;
  return false;
}

void ADInterface::Update_AdLimit() { _timerLimit += eng::Time::Delta(); }

void ADInterface::ShowToast(const std::string& info) {
  eng::Log::Info(info);
  if (!BuildSetting::Instance().isOrvelShowToast) return;
  java::Object activity = java::HostActivity();
  java::RunOnUiThread(java::Runnable([activity, info] {
    java::Class toast("android.widget.Toast");
    int length = toast.GetStatic<int>("LENGTH_LONG");
    toast.Call<java::Object>("makeText", activity, info, length).Call("show");
  }));
}

eng::Due ADInterface::NextDue(double now) const {
  if (!isInit) return eng::Due::Never();
  eng::Due due = eng::Due::At(now + (kNativeLSeconds - _timerNativeL));
  if (canLoopBanner) due = Earliest(due, eng::Due::At(now + (bannerTime - bannerCT)));
  return due;
}

void ADInterface::OnLateFrame(float dt) {
  if (!isInit) return;
  _timerLimit += dt;
  if (canLoopBanner) {
    bannerCT += dt;
    if (bannerCT >= bannerTime) {
      bannerCT = 0;
      ShowAd(ADType::NativeAD_S, ADSpot::Banner, "");
    }
  }
  _timerNativeL += dt;
  if (_timerNativeL >= kNativeLSeconds) {
    _timerNativeL = 0;
    ShowAd(ADType::NativeAD_L, ADSpot::LoopNativeL, "");
  }
}
