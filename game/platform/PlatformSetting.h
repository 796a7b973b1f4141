#pragma once
#include <string>

#include "frame/MonoSingletonBase.h"

// The object the host sends its settings messages to ("PlatformSetting"),
// and the game's requests for the host activity's own screens.
class PlatformSetting : public MonoSingletonBase<PlatformSetting> {
 public:
  // Keeps the object across scene loads under the name the host addresses.
  void Init() override;

  void ExitGame();   // the host's exit screen ("OnExitGame")
  void MoreGame();   // the host's more-games screen ("MoreGame")
  void AboutInfo();  // the host's about screen ("OnAboutInfo")

  // Host messages; each takes the message's text.
  void SetAllAdsEnable(std::string_view text);
  void SetAdsDefaultEnable(std::string_view text);
  void SetIsShowMoreGame(std::string_view text);
  void IsShowCompanyInfo(std::string_view text);
  void IsShowOrvelToast(std::string_view text);
  void SetAdChannel(std::string_view text);
  void SetExchangeCodeState(std::string_view text);
  void SetCompanyInfoState(std::string_view text);

  bool ShowMoreGame() const { return showMoreGame; }
  void SetShowMoreGame(bool v) { showMoreGame = v; }
  bool ShowAboutInfo() const { return showAboutInfo; }
  void SetShowAboutInfo(bool v) { showAboutInfo = v; }
  const std::string& CompanyName() const { return companyName; }
  void SetCompanyName(std::string v) { companyName = std::move(v); }
  const std::string& TelephoneNumber() const { return telephoneNumber; }
  void SetTelephoneNumber(std::string v) { telephoneNumber = std::move(v); }
  const std::string& AppName() const { return appName; }
  void SetAppName(std::string v) { appName = std::move(v); }
  const std::string& ChannelID() const { return channelID; }
  void SetChannelID(std::string v) { channelID = std::move(v); }

  void OnCreate() override;

  // "true"/"false" in any letter case, surrounding white space ignored.
  static std::optional<bool> ParseBool(std::string_view text);
  // A decimal whole number with optional sign, surrounding white space ignored.
  static std::optional<int> ParseInt(std::string_view text);

 private:
  bool showMoreGame = false;
  bool showAboutInfo = false;
  std::string companyName;
  std::string telephoneNumber;
  std::string appName;
  std::string channelID;
};
