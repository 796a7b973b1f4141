/*
 * Turns the host's ad reports into one yes or no for the waiting callback and into requests for
 * follow-up ads. A reward report only sets hasReward; the close report delivers it, so the reward
 * must arrive between the show and the close. Follow-ups go through ADInterface, which applies its
 * own closing and spacing rules.
 */
#include "platform/AdEventInterface.h"

#include <stdexcept>

#include "data/LogText.h"
#include "engine/base/log.h"
#include "platform/ADInterface.h"

namespace {

const char* BoolText(bool v) { return v ? "True" : "False"; }

// An unknown name throws instead of falling back to a kind, and OnHostCall lets the exception
// through to its caller.
ADType TypeOf(const std::string& text) {
  if (auto t = ParseADType(text)) return *t;
  throw std::invalid_argument("the host named the ad type \"" + text + "\", which is no ADType");
}

ADSpot SpotOf(const std::string& text) {
  if (auto s = ParseADSpot(text)) return *s;
  throw std::invalid_argument("the host named the ad spot \"" + text + "\", which is no ADSpot");
}

}  // namespace

AdEventInterface::AdEventInterface() : java::Proxy(kInterface) {}

AdEventInterface& AdEventInterface::Instance() {
  static AdEventInterface* instance = new AdEventInterface();  // the host may hold it until the process ends
  return *instance;
}

void AdEventInterface::Init() {
  eng::Log::Info("AdEventInterface-Init-setAdInterface");
  try {
    java::Object adEvent = java::Class("com.ad.AdEvent").Call<java::Object>("getInstance");
    adEvent.Call("setAdInterface", static_cast<const java::Proxy&>(*this));
  } catch (const std::exception&) {
    // without the registration there are no host reports; ads still work
  }
}

void AdEventInterface::SetAdCallBack(std::function<void(bool)> cb) {
  adCallBack = std::move(cb);
  // A reward left from an earlier ad must not count for the new callback.
  hasReward = false;
}

// A host report enters here, on the main loop, in the order ProxyRef::Call queued it from the
// host's thread. The road of a reward to the hearts is mapped at ADInterface::OnCreate.
void AdEventInterface::OnHostCall(std::string_view method, const std::vector<java::Value>& args) {
  // Checked before the two arguments are read, and before the method name, so an unknown method
  // with another count throws instead of logging the warning.
  if (args.size() != 2)
    throw std::invalid_argument("the host called " + std::string(method) + " with " + std::to_string(args.size()) +
                                " arguments where the ad type and spot were needed");
  std::string type = args[0].As<std::string>();
  std::string spot = args[1].As<std::string>();
  if (method == "onAdLoad")
    onAdLoad(type, spot);
  else if (method == "onAdShow")
    onAdShow(type, spot);
  else if (method == "onUserReward")
    onUserReward(type, spot);
  else if (method == "onAdClose")
    onAdClose(type, spot);
  else if (method == "onAdShowFail")
    onAdShowFail(type, spot);
  else
    eng::Log::Warning("the host called " + LogText::Cut(method) + ", which " + kInterface + " does not have");
}

void AdEventInterface::onAdLoad(const std::string& adType, const std::string&) {
  eng::Log::Info("AdEventInterface-onAdLoad-" + LogText::Cut(adType));
}

void AdEventInterface::onAdShow(const std::string& adType, const std::string&) {
  eng::Log::Info("AdEventInterface-onAdShow-" + LogText::Cut(adType));
  // Each show starts unrewarded, so a close without onUserReward answers false.
  hasReward = false;
}

void AdEventInterface::onUserReward(const std::string& adType, const std::string&) {
  eng::Log::Info("AdEventInterface-onUserReward-" + LogText::Cut(adType));
  hasReward = true;
}

void AdEventInterface::onAdClose(const std::string& adType, const std::string& adSpot) {
  eng::Log::Info("AdEventInterface-onAdClose-" + LogText::Cut(adType));
  if (adCallBack) {
    eng::Log::Info(std::string("AdEventInterface-执行回调-") + BoolText(hasReward));
    // Callback and flag are both taken out and reset before the call, so a callback that sets its
    // successor keeps it, and a second close report finds nothing to answer twice.
    auto callback = std::move(adCallBack);
    adCallBack = nullptr;
    bool rewarded = hasReward;
    hasReward = false;
    callback(rewarded);
  }
  // Parsed after the callback has run: an unknown name throws here and stops the follow-ups, but
  // the player's answer has already been given.
  ADType type = TypeOf(adType);
  ADSpot spot = SpotOf(adSpot);
  // A large native ad closed at WinPanel is followed by a medium one at the same spot; at
  // TurnPanelNoEnough, which is not listed, nothing follows.
  if ((adType == "NativeAD_L" || adType == "NativeStartAD") &&
      (adSpot == "WinPanel" || adSpot == "FailPanel" || adSpot == "ResultPanel" || adSpot == "TurnPanelEnough"))
    ADInterface::Instance().ShowAd(ADType::NativeAD_M, spot, "");
  if (type == ADType::SceneVideoAD) ADInterface::Instance().ShowAd(ADType::NativeStartAD, spot, "");
  eng::Log::Info("AdEventInterface-onAdClose-end");
}

void AdEventInterface::onAdShowFail(const std::string& adType, const std::string& adSpot) {
  eng::Log::Info("AdEventInterface-onAdShowFail-" + LogText::Cut(adType));
  ADType type = TypeOf(adType);
  ADSpot spot = SpotOf(adSpot);
  // A failed small native ad is replaced by a banner at the Banner spot, whatever spot was
  // reported; a failed scene video keeps its spot. Other kinds get no replacement.
  if (type == ADType::NativeAD_S)
    ADInterface::Instance().ShowAd(ADType::BannerStartAD, ADSpot::Banner, "");
  else if (type == ADType::SceneVideoAD)
    ADInterface::Instance().ShowAd(ADType::NativeStartAD, spot, "");
}
