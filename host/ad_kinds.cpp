/*
 * Two fixed tables answer by linear search which ad a show name means and which shown ad a close
 * name removes. Each right-hand name in the close table must also stand in the show table.
 */
#include "host/ad_kinds.h"

#include <array>
#include <utility>

namespace host {
namespace {

constexpr std::array<AdKind, 9> kShown = {{
    {"RewardVideoAD", AdForm::Video, true},
    {"SceneVideoAD", AdForm::Video, true},
    {"CPAD", AdForm::Interstitial, false},
    {"InsertAD", AdForm::Interstitial, false},
    {"NativeStartAD", AdForm::LargeCard, false},
    {"BannerStartAD", AdForm::Strip, false},
    {"NativeAD_L", AdForm::LargeCard, false},
    {"NativeAD_M", AdForm::MediumCard, false},
    {"NativeAD_S", AdForm::Strip, false},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kCloses = {{
    {"NativeEndAD", "NativeStartAD"},
    {"BannerEndAD", "BannerStartAD"},
    {"NativeAD_L_End", "NativeAD_L"},
    {"NativeAD_M_End", "NativeAD_M"},
    {"NativeAD_S_End", "NativeAD_S"},
}};

}  // namespace

// The pointer leads into the constant table, so callers may keep it and must not free it.
const AdKind* FindShowKind(std::string_view name) {
  for (const auto& k : kShown)
    if (k.name == name) return &k;
  return nullptr;
}

std::string_view KindClosedBy(std::string_view closeName) {
  for (const auto& [close, shown] : kCloses)
    if (close == closeName) return shown;
  // Returns the table's own text, because a view of closeName could outlive the caller's string.
  if (const AdKind* k = FindShowKind(closeName)) return k->name;
  return {};
}

}  // namespace host
