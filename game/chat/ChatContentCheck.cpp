/*
 * Follows each level's conversation from its opening through every branch it can reach, and
 * gathers one message per problem instead of stopping at the first. Levels run from 1 to the
 * number of headers, and a record is looked up at level * 100 + step. Two lambdas call each other
 * for the walk: one enters an NPC line and offers its replies, the other enters a reply and moves
 * on by its Index to the next NPC line.
 */
#include "chat/ChatContentCheck.h"

#include <functional>
#include <set>

#include "chat/LevelConfigData.h"

std::vector<std::string> CheckChatContent(const std::map<int, Sheet1_DefaultConfig>& lines,
                                          const std::map<int, Sheet2_DefaultConfig>& headers,
                                          const LevelConfigData* sprites) {
  std::vector<std::string> problems;
  // With header ids 1, 2 and 4 this is 3, so level 3 is reported as having no header.
  const int n = static_cast<int>(headers.size());
  for (int level = 1; level <= n; ++level) {
    auto prefix = "level " + std::to_string(level) + ": ";
    auto header = headers.find(level);
    if (header == headers.end()) {
      problems.push_back(prefix + "no header (header ids must be 1.." + std::to_string(n) + ")");
      continue;
    }
    if (sprites) {
      int icons = static_cast<int>(sprites->IconList.size());
      for (int icon : {header->second.NpcIcon, header->second.PlayerIcon}) {
        if (icon < 0 || icon >= icons)
          problems.push_back(prefix + "avatar index " + std::to_string(icon) + " is outside IconList");
      }
    }
    auto get = [&](int step) -> const Sheet1_DefaultConfig* {
      auto it = lines.find(level * 100 + step);
      return it == lines.end() ? nullptr : &it->second;
    };
    // Branches that meet again at one NPC line are walked and reported once.
    std::set<int> checked;  // NPC steps already walked from
    // Declared ahead of walkReply, which captures it by reference, and assigned before either one
    // runs.
    std::function<void(int, bool)> walkNpc;
    std::function<void(int)> walkReply = [&](int step) {
      const auto* r = get(step);
      if (!r) {
        problems.push_back(prefix + "reply key " + std::to_string(level * 100 + step) + " is missing");
        return;
      }
      if (!r->IsPlayer) {
        problems.push_back(prefix + "key " + std::to_string(level * 100 + step) + " should be a reply option");
        return;
      }
      if (sprites && (r->ChatType < 0 || r->ChatType >= static_cast<int>(sprites->RecallList.size())))
        problems.push_back(prefix + "reply " + std::to_string(level * 100 + step) + " has reply-box index " +
                           std::to_string(r->ChatType) + " outside RecallList");
      // A positive Index makes the steps grow, so the recursion ends, and the upper bound keeps
      // the key in the level's own hundred: from step 4 the largest Index is 95, giving step 99.
      // Comparing with 99 - step also avoids overflow in step + Index.
      if (r->Index <= 0 || r->Index > 99 - step) {
        problems.push_back(prefix + "reply " + std::to_string(level * 100 + step) + " has Index " +
                           std::to_string(r->Index) + ", which does not lead forward within the level");
        return;
      }
      walkNpc(step + r->Index, false);
    };
    walkNpc = [&](int step, bool opening) {
      if (!checked.insert(step).second) return;
      const auto* npc = get(step);
      if (!npc) {
        problems.push_back(prefix + "NPC key " + std::to_string(level * 100 + step) + " is missing");
        return;
      }
      if (npc->IsPlayer) {
        problems.push_back(prefix + "answer " + std::to_string(level * 100 + step) +
                           " is a reply option, not an NPC line");
        return;
      }
      // IsLast ends the walk on answers alone; the panel does not read it on an opening line,
      // which goes on to its replies.
      if (!opening && (npc->IsLast == 1 || npc->IsLast == 2)) return;
      walkReply(step + 1);
      if (npc->Num != 1) walkReply(step + 2);
    };
    const auto* first = get(1);
    if (!first) {
      problems.push_back(prefix + "step 1 (key " + std::to_string(level * 100 + 1) + ") is missing");
    } else if (!first->IsPlayer) {
      walkNpc(1, true);
    } else {
      // The panel looks up step 2 even when the level opens with a single reply, so that record
      // must exist, but it is walked only if it is a reply.
      walkReply(1);
      const auto* second = get(2);
      if (!second)
        problems.push_back(prefix + "the opening choice needs a record at key " + std::to_string(level * 100 + 2));
      else if (second->IsPlayer)
        walkReply(2);
    }
  }
  return problems;
}
