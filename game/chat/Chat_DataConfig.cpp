/*
 * Looks the asset up as a JSON resource and passes its text, with the file name for error
 * messages, to ReadChatAsset.
 */
#include "chat/Chat_DataConfig.h"

#include "chat/ChatAssetReader.h"
#include "engine/base/resources.h"

std::optional<Chat_DataConfig> Chat_DataConfig::Load(const std::string& resourcePath) {
  auto file = eng::Resources::Find(resourcePath, {".json"});
  if (!file) return std::nullopt;
  return ReadChatAsset(file->Read(), file->Name());
}
