/*
 * Converts ad spots to names, names back to spots, and spots to labels, all from one table.
 */
#include "platform/ADSpot.h"

#include <array>

#include "util/ValueNames.h"

namespace {

struct Entry {
  const char* name;
  const char* label;
};

// Rows carry no number and stand in the order of the enum's values, 0 to 8, so a new spot needs
// its row at the matching position.
constexpr std::array<Entry, 9> kSpots = {{
    {"GetCoin", "获得爱心"},
    {"WinPanel", "弹出胜利界面"},
    {"FailPanel", "弹出失败界面"},
    {"ResultPanel", "弹出结算界面"},
    {"TurnPanelEnough", "弹出选关界面（爱心足够）"},
    {"TurnButton", "跳关按钮"},
    {"TurnPanelNoEnough", "弹出选关界面（爱心不够）"},
    {"Banner", "Banner"},
    {"LoopNativeL", "定时信息流大"},
}};

}  // namespace

std::string Name(ADSpot spot) { return value_names::NameOrNumber(kSpots, spot); }

std::optional<ADSpot> ParseADSpot(std::string_view name) { return value_names::Parse<ADSpot>(kSpots, name); }

std::string_view Label(ADSpot spot) {
  const Entry* entry = value_names::EntryOf(kSpots, spot);
  return entry ? entry->label : "";
}
