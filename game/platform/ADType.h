#pragma once
#include <optional>
#include <string>
#include <string_view>

// The kind of an ad, sent to the host by name. Show kinds go to "showAd";
// the close kinds (NativeEndAD, BannerEndAD, *_End) go to "closeAd".
// CPAD, NativeStartAD and NativeEndAD are old names kept valid for the host
// ("请使用新类型InsertAD" / "请使用新类型NativeAD"); NativeStartAD is still used by
// the scene video follow-ups.
enum class ADType : int {
  NoAd = 0,             // "无"
  RewardVideoAD = 1,    // "激励视频"
  SceneVideoAD = 2,     // "场景视频"
  CPAD = 3,             // "插屏-弃用"
  NativeStartAD = 4,    // "信息流展示-弃用"
  NativeEndAD = 5,      // "信息流关闭-弃用"
  BannerStartAD = 6,    // "Banner展示"
  BannerEndAD = 7,      // "Banner关闭"
  NativeAD_L = 8,       // "信息流（大）"
  InsertAD = 9,         // "图片插屏"
  NativeAD_M = 10,      // "信息流（中）"
  NativeAD_S = 11,      // "信息流（小）"
  NativeAD_L_End = 12,  // "信息流（大）关闭"
  NativeAD_M_End = 13,  // "信息流（中）关闭"
  NativeAD_S_End = 14,  // "信息流（小）关闭"
};

// The value's name; decimal text for a number without one.
std::string Name(ADType type);
// Exactly one of the names (letter case matters), else nothing.
std::optional<ADType> ParseADType(std::string_view name);
// The editor label ("激励视频"); empty for a number without a name.
std::string_view Label(ADType type);
