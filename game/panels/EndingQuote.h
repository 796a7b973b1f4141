#pragma once
#include <string>

// The line on the win and fail cards. The chat is gone by the time a card
// shows, so the card quotes what the NPC said last, with the NPC's name,
// when the level just ended on a line of that kind (IsLast 1: won, 2: lost);
// otherwise it keeps the scene's own words. A line that names its speakers
// itself (【name】) gets no name in front.
std::string EndingQuote(int isLast, const std::string& sceneText);
