#include "panels/EndingQuote.h"

#include "chat/ChatUIpanel.h"
#include "frame/UIManager.h"

namespace {

// The chat panel when the level just ended with an ending of that kind.
const ChatUIpanel* EndedAs(int isLast) {
  if (!UIManager::HasInstance()) return nullptr;
  const ChatUIpanel* chat = UIManager::Instance().ChatUIpanel.get();
  return chat && chat->Npc.IsLast == isLast ? chat : nullptr;
}

}  // namespace

std::string EndingTitle(int isLast, const std::string& sceneTitle) {
  const ChatUIpanel* chat = EndedAs(isLast);
  if (!chat) return sceneTitle;
  if (!chat->Npc.EndTitle.empty()) return chat->Npc.EndTitle;
  // The reply taken last is the one the ending answers (ChatType 1: the truth).
  if (isLast == 2 && chat->Player.IsPlayer && chat->Player.ChatType == 1) return kTruthFailedTitle;
  return sceneTitle;
}

std::string EndingQuote(int isLast, const std::string& sceneText) {
  const ChatUIpanel* chat = EndedAs(isLast);
  if (!chat) return sceneText;
  if (!chat->Npc.EndText.empty()) return chat->Npc.EndText;
  if (chat->Npc.Chat.empty()) return sceneText;
  const std::string& line = chat->Npc.Chat;
  // A line of several voices names each speaker itself (【妈妈】…【爸爸】…).
  bool named = line.starts_with("【");
  std::string name = chat->NpcName && !named ? chat->NpcName->Text() : std::string();
  return (name.empty() ? "" : name + "：") + "“" + line + "”";
}
