#pragma once
#include <optional>
#include <string>
#include <string_view>

// The store channel whose ad plan applies; names double as ad plan columns.
// Any whole number may be set by the host; only 1..4 have names.
enum class AdChannelsType : int { VIVO = 1, OPPO = 2, DOUYIN = 3, XIAOMI = 4 };

// The value's name, or its decimal text when it has none.
std::string Name(AdChannelsType channel);
std::optional<AdChannelsType> ParseAdChannelsType(std::string_view name);
