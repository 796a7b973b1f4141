#pragma once
#include <map>

#include "chat/Sheet1_DefaultConfig.h"
#include "chat/Sheet2_DefaultConfig.h"
#include "frame/MonoSingletonBase.h"

// The chat tables, filled once when the game scene is created and read
// directly by the chat panel afterwards.
class ChatController : public MonoSingletonBase<ChatController> {
 public:
  std::map<int, Sheet1_DefaultConfig> sheet1_DefaultDict;  // chat lines by Id
  std::map<int, Sheet2_DefaultConfig> sheet2_DefaultDict;  // level headers by Id

  void Init() override;

 private:
  void LoadConfig();
};
