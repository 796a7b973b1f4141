#pragma once
#include <map>
#include <string>
#include <vector>

#include "chat/Sheet1_DefaultConfig.h"
#include "chat/Sheet2_DefaultConfig.h"

class LevelConfigData;

// Walks every level as the chat panel would and lists what would break it:
// missing keys, answers that are reply options, walks that never end, sprite
// indices out of range (skipped when sprites is null). Empty when all is well.
std::vector<std::string> CheckChatContent(const std::map<int, Sheet1_DefaultConfig>& lines,
                                          const std::map<int, Sheet2_DefaultConfig>& headers,
                                          const LevelConfigData* sprites);
