#pragma once
#include <optional>
#include <string_view>

// The game's music; a value's name is its audio id.
enum class MusicName : int { bg = 0 };

std::string_view Name(MusicName music);
std::optional<MusicName> ParseMusicName(std::string_view name);
