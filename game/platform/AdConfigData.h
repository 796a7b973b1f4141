#pragma once
// The ad plan: which kind of ad each place in the game shows on each store
// channel. Rows are the ADSpot names, columns the AdChannelsType names, cells
// an ADType name or empty for no ad (table "AdConfigData").
#include <string>

#include "data/ICSVData.h"
#include "platform/ADSpot.h"
#include "platform/ADType.h"
#include "platform/AdChannelsType.h"

class AdConfigData : public ICSVData<AdConfigData> {
 public:
  AdConfigData() { RefreshData(); }

  void RefreshData() { InitData("AdConfigData"); }

  // The kind planned at the spot on the build's channel.
  ADType GetADType(ADSpot adspot);
  ADType GetADType(ADSpot adspot, AdChannelsType adChannels);
  // By value names. An empty or missing cell is NoAd; a cell that names no
  // ADType is a content error and throws std::runtime_error.
  ADType GetADType(const std::string& adspot, const std::string& adChannels);

  // The cell's text, "NoAd" when it is empty or missing.
  std::string GetADTypeName(const std::string& adspot, const std::string& adChannels) {
    std::string name = GetProperty(adChannels, adspot);
    return name.empty() ? "NoAd" : name;
  }
};
