#include "panels/EndingQuote.h"

#include "chat/ChatUIpanel.h"
#include "frame/UIManager.h"

std::string EndingQuote(int isLast, const std::string& sceneText) {
  if (!UIManager::HasInstance()) return sceneText;
  const ChatUIpanel* chat = UIManager::Instance().ChatUIpanel.get();
  if (!chat || chat->Npc.IsLast != isLast || chat->Npc.Chat.empty()) return sceneText;
  const std::string& line = chat->Npc.Chat;
  // A line of several voices names each speaker itself (【妈妈】…【爸爸】…).
  bool named = line.starts_with("【");
  std::string name = chat->NpcName && !named ? chat->NpcName->Text() : std::string();
  return (name.empty() ? "" : name + "：") + "“" + line + "”";
}
