/*
 * Answers a request in a fixed order: look up the ad kind, report it on both analytics paths, then
 * decide. Spots with no planned ad are therefore counted as well. Only a request that passes both
 * early exits reaches the host bridge, which takes over the callback.
 */
#include "platform/AdManager.h"

#include "platform/ADInterface.h"
#include "platform/AdConfigData.h"
#include "platform/BuildSetting.h"
#include "platform/CollectInfoEvent.h"

void AdManager::ShowAD(ADSpot adSpot, Callback callback, bool /*isAuto*/) {
  ADType kind = AdConfigData::Instance().GetADType(adSpot);
  std::string spot = Name(adSpot);
  std::string type = Name(kind);
  CollectInfoEvent::SendEvent(CollectInfoEvent::EventType::ADEvent, {"adSpot_adType", spot + "_" + type});
  CollectInfoEvent::GameEvent(CollectInfoEvent::EventType::ADEvent, {spot, type});
  if (kind == ADType::NoAd) {
    if (callback) callback(false);
    return;
  }
  if (BuildSetting::Instance().adDefaultEnable) {
    if (callback) callback(true);
    return;
  }
  ADInterface& bridge = ADInterface::Instance();
  // The callback goes over before the request, so an answer that arrives while ShowAd is still
  // running can reach it.
  bridge.SetCallBack(std::move(callback));
  bridge.ShowAd(kind, adSpot, "");
}

void AdManager::CloseAD(ADType adType, ADSpot adSpot) { ADInterface::Instance().CloseAd(adType, adSpot, ""); }

bool AdManager::IsEnable(ADSpot adSpot) {
  if (!BuildSetting::Instance().adEnable) return false;
  return ADInterface::Instance().IsADEnable(adSpot);
}

bool AdManager::IsEnable(ADType, ADSpot) { return true; }
