#include "chat/Chat_DataConfig.h"

#include "chat/ChatAssetReader.h"
#include "engine/base/resources.h"

std::optional<Chat_DataConfig> Chat_DataConfig::Load(const std::string& resourcePath) {
  auto path = eng::Resources::Resolve(resourcePath, {".json"});
  if (!path) return std::nullopt;
  auto text = eng::Resources::LoadText(resourcePath, {".json"});
  if (!text) throw std::runtime_error(path->string() + ": cannot be read");
  return ReadChatAsset(*text, path->string());
}
