#pragma once
#include <optional>
#include <string>
#include <vector>

#include "chat/Sheet1_DefaultConfig.h"
#include "chat/Sheet2_DefaultConfig.h"

// The chat content asset: every line of every level and one header per level,
// in the asset's list order.
struct Chat_DataConfig {
  std::vector<Sheet1_DefaultConfig> Sheet1_DefaultConfigList;
  std::vector<Sheet2_DefaultConfig> Sheet2_DefaultConfigList;

  // Nothing when no content root has the asset; throws ChatAssetError (a
  // std::runtime_error) naming the file, the record and the field when it is
  // malformed (see ReadChatAsset). A missing member takes its default.
  static std::optional<Chat_DataConfig> Load(const std::string& resourcePath);
};
