// Step assignment: where each line of a level file lands and what fields the
// compiler gives it. Shared by the compiler (which writes the records) and the
// decompiler (which leaves out every attribute the compiler would supply).
#pragma once

#include <vector>

#include "tools/content/asset.h"
#include "tools/content/level_file.h"

namespace content {

struct NodeLayout {
  bool placed = false;  // false for win/fail, which are no records
  int defaultStep = 0;  // the step the compiler picks without step=
  ChatLine record;      // the record as compiled (attributes applied)
  ChatLine defaults;    // IsLast, Num, Index, ChatType without attributes
};

struct LevelLayout {
  std::vector<NodeLayout> nodes;  // parallel to LevelSource::nodes
  std::vector<int> order;         // records in emission order: tree, then orphans
};

// The opening line (or choice) takes step 1 (and 2). After an npc line at step
// s its replies take s+1 and s+2; then the answer of the first reply takes the
// next step no line has taken yet and its whole subtree follows, then the
// second's. An explicit step= replaces the assigned step and the cursor moves
// past the highest step taken so far. Throws ParseError when a line lands
// outside 1..99.
LevelLayout Layout(const LevelSource& level, int levelNumber);

}  // namespace content
