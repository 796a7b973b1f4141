#include "platform/ADType.h"

#include <array>

namespace {

struct Entry {
  const char* name;
  const char* label;
};

constexpr std::array<Entry, 15> kTypes = {{
    {"NoAd", "无"},
    {"RewardVideoAD", "激励视频"},
    {"SceneVideoAD", "场景视频"},
    {"CPAD", "插屏-弃用"},
    {"NativeStartAD", "信息流展示-弃用"},
    {"NativeEndAD", "信息流关闭-弃用"},
    {"BannerStartAD", "Banner展示"},
    {"BannerEndAD", "Banner关闭"},
    {"NativeAD_L", "信息流（大）"},
    {"InsertAD", "图片插屏"},
    {"NativeAD_M", "信息流（中）"},
    {"NativeAD_S", "信息流（小）"},
    {"NativeAD_L_End", "信息流（大）关闭"},
    {"NativeAD_M_End", "信息流（中）关闭"},
    {"NativeAD_S_End", "信息流（小）关闭"},
}};

}  // namespace

std::string Name(ADType type) {
  auto i = static_cast<std::size_t>(type);
  if (i < kTypes.size()) return kTypes[i].name;
  return std::to_string(static_cast<int>(type));
}

std::optional<ADType> ParseADType(std::string_view name) {
  for (std::size_t i = 0; i < kTypes.size(); ++i) {
    if (name == kTypes[i].name) return static_cast<ADType>(i);
  }
  return std::nullopt;
}

std::string_view Label(ADType type) {
  auto i = static_cast<std::size_t>(type);
  return i < kTypes.size() ? kTypes[i].label : "";
}
