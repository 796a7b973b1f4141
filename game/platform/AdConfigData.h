#pragma once
// The ad plan: which kind of ad each place in the game shows on each store
// channel. Rows are the ADSpot names, columns the AdChannelsType names, cells
// an ADType name or empty for no ad (table "AdConfigData").
#include <string>

#include "data/ICSVData.h"

class AdConfigData : public ICSVData<AdConfigData> {
 public:
  AdConfigData() { RefreshData(); }

  void RefreshData() { InitData("AdConfigData"); }

  // The ad type name planned at `adspot` on `adChannels` (value names, spelled
  // exactly); "NoAd" when the cell is empty or the table has no such cell.
  // Parsing the name into an ADType is the caller's: an unknown name there is
  // a content error.
  std::string GetADTypeName(const std::string& adspot, const std::string& adChannels) {
    std::string name = GetProperty(adChannels, adspot);
    return name.empty() ? "NoAd" : name;
  }
};
