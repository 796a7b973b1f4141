#pragma once
#include <optional>
#include <string_view>

// The game's sound effects; a value's name is its audio id.
enum class SoundName : int { click = 0, love = 1, lose = 2, notice = 3, win = 4, click0 = 5, explode = 6 };

std::string_view Name(SoundName sound);
// Exactly one of the names (letter case matters), else nothing.
std::optional<SoundName> ParseSoundName(std::string_view name);
