#pragma once
#include <string>

// The header of one level.
struct Sheet2_DefaultConfig {
  int Id = 0;  // level number, 1..N
  std::string Tiltle;
  std::string NPCName;
  int NpcIcon = 0;     // index into LevelConfigData::IconList
  int PlayerIcon = 0;  // index into LevelConfigData::IconList
  bool operator==(const Sheet2_DefaultConfig&) const = default;
};
