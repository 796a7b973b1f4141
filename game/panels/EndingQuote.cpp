#include "panels/EndingQuote.h"

#include "chat/ChatUIpanel.h"
#include "frame/UIManager.h"

std::string EndingQuote(int isLast, const std::string& sceneText) {
  if (!UIManager::HasInstance()) return sceneText;
  const ChatUIpanel* chat = UIManager::Instance().ChatUIpanel.get();
  if (!chat || chat->Npc.IsLast != isLast || chat->Npc.Chat.empty()) return sceneText;
  std::string name = chat->NpcName ? chat->NpcName->Text() : std::string();
  return (name.empty() ? "" : name + "：") + "“" + chat->Npc.Chat + "”";
}
