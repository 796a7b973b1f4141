/*
 * Finds the planned ad kind by turning spot and channel into table names, each overload feeding
 * the next until the cell's text is parsed.
 */
#include "platform/AdConfigData.h"

#include <stdexcept>

#include "platform/BuildSetting.h"

ADType AdConfigData::GetADType(ADSpot adspot) { return GetADType(adspot, BuildSetting::Instance().adChannel); }

ADType AdConfigData::GetADType(ADSpot adspot, AdChannelsType adChannels) {
  // A channel without a name is looked up by its decimal text, so 7 reads column "7".
  return GetADType(Name(adspot), Name(adChannels));
}

ADType AdConfigData::GetADType(const std::string& adspot, const std::string& adChannels) {
  std::string cell = GetProperty(adChannels, adspot);
  if (cell.empty()) return ADType::NoAd;
  if (auto type = ParseADType(cell)) return *type;
  throw std::runtime_error("ad plan AdConfigData: the cell of " + adspot + " on " + adChannels + " is \"" + cell +
                           "\", which names no ad type");
}
