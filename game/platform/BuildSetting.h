#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/AdChannelsType.h"

// The build switches shipped in the data asset "BuildSetting"; host messages
// overwrite them in memory only.
class BuildSetting {
 public:
  bool adEnable = true;                             // "是否显示广告"
  bool adDefaultEnable = false;                     // "广告默认通过开关，评测用"
  bool isOrvelShowToast = false;                    // "显示Toast"
  bool showMoreGame = false;                        // "是否显示更多精彩"
  bool showCompanyInfo = false;                     // "是否显示出版单位、著作权人"
  AdChannelsType adChannel = AdChannelsType::VIVO;  // "渠道广告方案"

  // Loads the asset on first use; throws when it is missing or malformed.
  static BuildSetting& Instance();
  // Drops the loaded values (and subscribers): the next access loads the asset
  // again, as a new start of the app does.
  static void Unload();

  // Change notification: subscribers add themselves and remove themselves by id.
  int AddEventChange(std::function<void()> callback);
  void RemoveEventChange(int id);
  void EventChange();  // calls the subscribers in the order they were added
  std::size_t EventChangeCount() const { return eventChange.size(); }

  // Reads the asset's text (the seven switches by field name; adChannel by
  // name or number). Throws std::runtime_error naming the field.
  static BuildSetting FromJsonText(const std::string& text, const std::string& fileName);

 private:
  std::vector<std::pair<int, std::function<void()>>> eventChange;
  int nextId_ = 1;
};
