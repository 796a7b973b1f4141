#pragma once
#include <optional>
#include <string>
#include <string_view>

// The place in the game that asks for an ad; sent to the host by name and the
// row key of the ad plan.
enum class ADSpot : int {
  GetCoin = 0,            // "获得爱心": the result panel's video button
  WinPanel = 1,           // "弹出胜利界面"
  FailPanel = 2,          // "弹出失败界面"
  ResultPanel = 3,        // "弹出结算界面"
  TurnPanelEnough = 4,    // "弹出选关界面（爱心足够）"
  TurnButton = 5,         // "跳关按钮": the challenge panel's video button
  TurnPanelNoEnough = 6,  // "弹出选关界面（爱心不够）"
  Banner = 7,             // "Banner": the banner loop
  LoopNativeL = 8,        // "定时信息流大": the large native loop
};

std::string Name(ADSpot spot);
std::optional<ADSpot> ParseADSpot(std::string_view name);
std::string_view Label(ADSpot spot);
