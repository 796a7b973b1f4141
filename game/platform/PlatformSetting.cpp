/*
 * Turns text messages from the host into changes of the shared BuildSetting. OnCreate binds each
 * message name to a method, which parses the text first and writes only when all of it is
 * understood; otherwise Refused logs a warning and the old value stays. The more-games and
 * company-info switches also notify BuildSetting's subscribers, while the ad and toast settings
 * are only stored. The remaining methods call the host activity directly.
 */
#include "platform/PlatformSetting.h"

#include <cctype>
#include <charconv>

#include "data/LogText.h"
#include "engine/java/java.h"
#include "platform/BuildSetting.h"

namespace {

// Returns a view into the caller's text, so it must not outlive that text. The casts matter
// because isspace is undefined for negative char values, which bytes of non-ASCII text can be.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

const char* BoolText(bool v) { return v ? "True" : "False"; }

// A host's mistake is named, so that it is found where it was made; what it
// would have set stays as it was.
void Refused(std::string_view message, std::string_view text, const char* wants) {
  eng::Log::Warning(std::string(message) + ": \"" + LogText::Cut(text) + "\" is not " + wants + "; nothing changes");
}

}  // namespace

std::optional<bool> PlatformSetting::ParseBool(std::string_view text) {
  // " TRUE\n" gives true; "1", "yes" and empty text give no value, which the callers treat as a
  // refusal.
  std::string lower;
  for (char c : Trim(text)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

std::optional<int> PlatformSetting::ParseInt(std::string_view text) {
  std::string_view t = Trim(text);
  // One sign at most: from_chars takes a '-' but not a '+'.
  if (!t.empty() && t.front() == '+') {
    // With the plus removed, from_chars would read "+-5" as -5, hence the second check; "+7" gives
    // 7.
    t.remove_prefix(1);
    if (!t.empty() && t.front() == '-') return std::nullopt;
  }
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The number must use up the whole text: "12a" stops early and is refused, "99999999999"
  // overflows int and sets ec, and a lone "+" has become empty by now.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

void PlatformSetting::OnCreate() {
  // These strings are the contract with the host: renaming a method here is harmless, changing a
  // string cuts the message off.
  OnMessage("SetAllAdsEnable", [this](std::string_view t) { SetAllAdsEnable(t); });
  OnMessage("SetAdsDefaultEnable", [this](std::string_view t) { SetAdsDefaultEnable(t); });
  OnMessage("SetIsShowMoreGame", [this](std::string_view t) { SetIsShowMoreGame(t); });
  OnMessage("IsShowCompanyInfo", [this](std::string_view t) { IsShowCompanyInfo(t); });
  OnMessage("IsShowOrvelToast", [this](std::string_view t) { IsShowOrvelToast(t); });
  OnMessage("SetAdChannel", [this](std::string_view t) { SetAdChannel(t); });
  OnMessage("SetExchangeCodeState", [this](std::string_view t) { SetExchangeCodeState(t); });
  OnMessage("SetCompanyInfoState", [this](std::string_view t) { SetCompanyInfoState(t); });
}

void PlatformSetting::Init() {
  MonoSingletonBase::Init();
  eng::KeepAcrossLoads(Object());
  Object().SetName("PlatformSetting");
  // These fields are separate from BuildSetting: SetIsShowMoreGame changes the showMoreGame there,
  // not this one.
  showMoreGame = false;
  showAboutInfo = false;
  companyName.clear();
  telephoneNumber.clear();
  appName.clear();
}

// Unlike the analytics reports, these three calls catch nothing, so an exception from the host
// call reaches the caller.
void PlatformSetting::ExitGame() { java::HostActivity().Call("OnExitGame"); }
void PlatformSetting::MoreGame() { java::HostActivity().Call("MoreGame"); }
void PlatformSetting::AboutInfo() { java::HostActivity().Call("OnAboutInfo"); }

void PlatformSetting::SetAllAdsEnable(std::string_view text) {
  auto v = ParseBool(text);
  if (!v) return Refused("SetAllAdsEnable", text, "true or false");
  // No notification is needed for AdManager, which reads the switch anew on each IsEnable call.
  BuildSetting::Instance().adEnable = *v;
  eng::Log::Info(std::string("SetAllAdsEnable: ") + BoolText(*v));
}

void PlatformSetting::SetAdsDefaultEnable(std::string_view text) {
  auto v = ParseBool(text);
  if (!v) return Refused("SetAdsDefaultEnable", text, "true or false");
  // While this is true, ShowAD answers true at once without an ad; a spot whose plan says NoAd
  // still gets false.
  BuildSetting::Instance().adDefaultEnable = *v;
  eng::Log::Info(std::string("SetAdsDefaultEnable: ") + BoolText(*v));
}

void PlatformSetting::SetIsShowMoreGame(std::string_view text) {
  // Logged before parsing, so a refused message also leaves its text in the log.
  eng::Log::Info("SetIsShowMoreGame:" + LogText::Cut(text));
  auto v = ParseBool(text);
  if (!v) return Refused("SetIsShowMoreGame", text, "true or false");
  BuildSetting::Instance().showMoreGame = *v;
  // Comes after the write, so subscribers read the new value. They are called even when the value
  // is the same as before.
  BuildSetting::Instance().EventChange();
}

void PlatformSetting::IsShowCompanyInfo(std::string_view text) {
  eng::Log::Info("IsShowCompanyInfo:" + LogText::Cut(text));
  auto v = ParseBool(text);
  if (!v) return Refused("IsShowCompanyInfo", text, "true or false");
  BuildSetting::Instance().showCompanyInfo = *v;
  BuildSetting::Instance().EventChange();
}

void PlatformSetting::IsShowOrvelToast(std::string_view text) {
  eng::Log::Info("isOrvelShowToast:" + LogText::Cut(text));
  auto v = ParseBool(text);
  if (!v) return Refused("IsShowOrvelToast", text, "true or false");
  BuildSetting::Instance().isOrvelShowToast = *v;
}

void PlatformSetting::SetAdChannel(std::string_view text) {
  eng::Log::Info("SetAdChannel:" + LogText::Cut(text));
  auto v = ParseInt(text);
  if (!v) return Refused("SetAdChannel", text, "a 32-bit whole number");
  // Any 32-bit number is stored, and the range check after it only warns: "9" sets channel 9,
  // while "abc" was refused above and keeps the old channel.
  BuildSetting::Instance().adChannel = static_cast<AdChannelsType>(*v);
  // Taken as it is: the ad plan has no column for it, so no spot shows an ad.
  if (*v < 1 || *v > 4)
    eng::Log::Warning(
        "SetAdChannel: " + std::to_string(*v) +
        " names no channel (1 VIVO, 2 OPPO, 3 DOUYIN, 4 XIAOMI); no spot shows an ad until another is set");
}

void PlatformSetting::SetExchangeCodeState(std::string_view text) {
  // The text is checked and logged, but no setting changes; SetCompanyInfoState does the same.
  auto v = ParseBool(text);
  if (!v) return Refused("SetExchangeCodeState", text, "true or false");
  eng::Log::Info(std::string("ExchangeCodeState: ") + BoolText(*v));
}

void PlatformSetting::SetCompanyInfoState(std::string_view text) {
  auto v = ParseBool(text);
  if (!v) return Refused("SetCompanyInfoState", text, "true or false");
  eng::Log::Info(std::string("SetCompanyInfoState: ") + BoolText(*v));
}
