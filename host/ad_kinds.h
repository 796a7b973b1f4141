#pragma once
// The ad kinds as the host knows them from the game's calls: what each one
// looks like on the desktop and which close kind takes it away.
#include <string_view>

namespace host {

enum class AdForm {
  Video,         // full screen, a countdown to the reward, a close button
  Interstitial,  // full screen image, a short countdown, a close button
  Strip,         // a strip along the bottom edge (banner, small native)
  MediumCard,    // a card above the bottom edge
  LargeCard,     // under a panel's card, or at the top when the game shows it on its timer
};

struct AdKind {
  std::string_view name;
  AdForm form;
  bool rewarded;  // the game waits for "FinishAdvertisement" or "FailAdvertisement"
};

// The kind "showAd" names, or nullptr for a name it cannot show ("NoAd", the
// close kinds and unknown names).
const AdKind* FindShowKind(std::string_view name);
// The shown kind a close kind removes ("NativeAD_M_End" -> "NativeAD_M",
// "BannerEndAD" -> "BannerStartAD"); a shown kind names itself; empty for
// an unknown name.
std::string_view KindClosedBy(std::string_view closeName);

inline bool FullScreen(AdForm form) { return form == AdForm::Video || form == AdForm::Interstitial; }

}  // namespace host
