#pragma once
#include <string>

// One chat line of a level: an NPC line or a reply option of the player.
// Keyed by level number x 100 + step.
struct Sheet1_DefaultConfig {
  int Id = 0;
  std::string Chat;
  bool IsPlayer = false;
  int IsLast = 0;    // NPC lines: 1 won, 2 failed, anything else goes on
  int Num = 0;       // NPC lines: 1 = one reply option follows, else two
  int Index = 0;     // replies: steps from this option to the NPC line answering it
  int ChatType = 0;  // replies: 0 lie, 1 truth, else plain; also the reply-box sprite index
  // Lines that end the level: what the win or fail card says of this ending
  // (a title and a line); empty when the content gives none.
  std::string EndTitle;
  std::string EndText;
  bool operator==(const Sheet1_DefaultConfig&) const = default;
};
