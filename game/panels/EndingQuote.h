#pragma once
#include <string>

// The line on the win and fail cards. The chat is gone by the time a card
// shows: when the level just ended on a line of that kind (IsLast 1: won,
// 2: lost), the card says what that ending says of itself (EndText), or else
// quotes what the NPC said last, with the NPC's name; otherwise it keeps the
// scene's own words. A line that names its speakers itself (【name】) gets no
// name in front.
std::string EndingQuote(int isLast, const std::string& sceneText);

// The title on the win and fail cards: the ending's own (EndTitle) when the
// level just ended on a line of that kind that has one. Without one a loss
// says why it was lost, by the reply that led to it: a lie seen through has
// the scene's title, a truth that failed kTruthFailedTitle; a win, and any
// other loss, keep the scene's title.
std::string EndingTitle(int isLast, const std::string& sceneTitle);
inline constexpr const char* kTruthFailedTitle = "实话没能过关……";
