#include "platform/ADSpot.h"

#include <array>

namespace {

struct Entry {
  const char* name;
  const char* label;
};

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

std::string Name(ADSpot spot) {
  auto i = static_cast<std::size_t>(spot);
  if (i < kSpots.size()) return kSpots[i].name;
  return std::to_string(static_cast<int>(spot));
}

std::optional<ADSpot> ParseADSpot(std::string_view name) {
  for (std::size_t i = 0; i < kSpots.size(); ++i) {
    if (name == kSpots[i].name) return static_cast<ADSpot>(i);
  }
  return std::nullopt;
}

std::string_view Label(ADSpot spot) {
  auto i = static_cast<std::size_t>(spot);
  return i < kSpots.size() ? kSpots[i].label : "";
}
