/*
 * Copies the chat asset's two lists into maps keyed by Id during Init, then runs the content check
 * over the filled maps. A failed load or a repeated Id throws, while problems found by the check
 * are only logged.
 */
#include "chat/ChatController.h"

#include <stdexcept>

#include "chat/ChatContentCheck.h"
#include "chat/Chat_DataConfig.h"
#include "chat/LevelConfigData.h"

void ChatController::Init() {
  MonoSingletonBase::Init();
  LoadConfig();
}

void ChatController::LoadConfig() {
  auto config = Chat_DataConfig::Load("AssetConfig/Chat");
  if (!config) throw std::runtime_error("the chat asset AssetConfig/Chat cannot be loaded");
  for (const auto& line : config->Sheet1_DefaultConfigList) {
    // emplace leaves the existing entry in place and returns false, so a repeated Id cannot
    // silently replace a line.
    if (!sheet1_DefaultDict.emplace(line.Id, line).second)
      throw std::runtime_error("AssetConfig/Chat: duplicate chat line Id " + std::to_string(line.Id));
  }
  for (const auto& header : config->Sheet2_DefaultConfigList) {
    if (!sheet2_DefaultDict.emplace(header.Id, header).second)
      throw std::runtime_error("AssetConfig/Chat: duplicate level header Id " + std::to_string(header.Id));
  }
  // Broken content is reported once here; the walk itself stays as it is.
  const LevelConfigData* sprites = LevelConfigData::Instance();
  for (const auto& problem : CheckChatContent(sheet1_DefaultDict, sheet2_DefaultDict, sprites))
    eng::Log::Warning("AssetConfig/Chat: " + problem);
}
