#include "platform/PlatformSetting.h"

#include <cctype>
#include <charconv>

#include "data/LogText.h"
#include "engine/java/java.h"
#include "platform/BuildSetting.h"

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

const char* BoolText(bool v) { return v ? "True" : "False"; }

}  // namespace

std::optional<bool> PlatformSetting::ParseBool(std::string_view text) {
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
    t.remove_prefix(1);
    if (!t.empty() && t.front() == '-') return std::nullopt;
  }
  int value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

void PlatformSetting::OnCreate() {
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
  showMoreGame = false;
  showAboutInfo = false;
  companyName.clear();
  telephoneNumber.clear();
  appName.clear();
}

void PlatformSetting::ExitGame() { java::HostActivity().Call("OnExitGame"); }
void PlatformSetting::MoreGame() { java::HostActivity().Call("MoreGame"); }
void PlatformSetting::AboutInfo() { java::HostActivity().Call("OnAboutInfo"); }

void PlatformSetting::SetAllAdsEnable(std::string_view text) {
  auto v = ParseBool(text);
  if (!v) return;
  BuildSetting::Instance().adEnable = *v;
  eng::Log::Info(std::string("SetAllAdsEnable: ") + BoolText(*v));
}

void PlatformSetting::SetAdsDefaultEnable(std::string_view text) {
  auto v = ParseBool(text);
  if (!v) return;
  BuildSetting::Instance().adDefaultEnable = *v;
  eng::Log::Info(std::string("SetAdsDefaultEnable: ") + BoolText(*v));
}

void PlatformSetting::SetIsShowMoreGame(std::string_view text) {
  eng::Log::Info("SetIsShowMoreGame:" + LogText::Cut(text));
  auto v = ParseBool(text);
  if (!v) return;
  BuildSetting::Instance().showMoreGame = *v;
  BuildSetting::Instance().EventChange();
}

void PlatformSetting::IsShowCompanyInfo(std::string_view text) {
  eng::Log::Info("IsShowCompanyInfo:" + LogText::Cut(text));
  auto v = ParseBool(text);
  if (!v) return;
  BuildSetting::Instance().showCompanyInfo = *v;
  BuildSetting::Instance().EventChange();
}

void PlatformSetting::IsShowOrvelToast(std::string_view text) {
  eng::Log::Info("isOrvelShowToast:" + LogText::Cut(text));
  auto v = ParseBool(text);
  if (!v) return;
  BuildSetting::Instance().isOrvelShowToast = *v;
}

void PlatformSetting::SetAdChannel(std::string_view text) {
  eng::Log::Info("SetAdChannel:" + LogText::Cut(text));
  auto v = ParseInt(text);
  if (!v) return;
  BuildSetting::Instance().adChannel = static_cast<AdChannelsType>(*v);
}

void PlatformSetting::SetExchangeCodeState(std::string_view text) {
  auto v = ParseBool(text);
  if (!v) return;
  eng::Log::Info(std::string("ExchangeCodeState: ") + BoolText(*v));
}

void PlatformSetting::SetCompanyInfoState(std::string_view text) {
  auto v = ParseBool(text);
  if (!v) return;
  eng::Log::Info(std::string("SetCompanyInfoState: ") + BoolText(*v));
}
