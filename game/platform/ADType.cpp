/*
 * Converts ad kinds to names, names back to kinds, and kinds to labels, all from one table.
 */
#include "platform/ADType.h"

#include <array>

#include "util/ValueNames.h"

namespace {

struct Entry {
  const char* name;
  const char* label;
};

// A row's position is its enum value: NativeAD_M is 10 and stands eleventh. The names are also
// what the ad plan's cells and the host's reports are parsed against, so a renamed row must match
// both.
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

std::string Name(ADType type) { return value_names::NameOrNumber(kTypes, type); }

std::optional<ADType> ParseADType(std::string_view name) { return value_names::Parse<ADType>(kTypes, name); }

std::string_view Label(ADType type) {
  const Entry* entry = value_names::EntryOf(kTypes, type);
  return entry ? entry->label : "";
}
