#pragma once
#include <vector>

#include "engine/scene/sprite.h"

// The sprite lists that the chat and level screens pick by number.
class LevelConfigData {
 public:
  std::vector<eng::Sprite> IconList;       // "头像列表": avatars
  std::vector<eng::Sprite> RecallList;     // "回复框类型": reply boxes by reply kind
  std::vector<eng::Sprite> Buttonsprites;  // "按钮颜色": level buttons by state

  // Loads "ConfigData/LevelConfigData" on first use; nullptr (and an error
  // log) when it cannot be loaded, trying again on the next access.
  static const LevelConfigData* Instance();
  // Drops the cached asset so that the next access reads the content roots again.
  static void Unload();

 private:
  static inline const LevelConfigData* _instance = nullptr;
};
