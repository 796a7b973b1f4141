#pragma once
// The desktop host: what a phone's host app does around the game, on a
// desktop. It stands on the recording backend, which still records every
// call (transcripts) and answers where a scenario configured an answer
// (hostcfg); everywhere else the desktop host answers and acts:
//
//   com.ad.AdCall#showAd      a fake ad fitting its kind (host_screens.h), then the
//                             reports onAdLoad and onAdShow; "AdGamePause" to
//                             "ADInterface" while a full-screen ad shows
//   (user closes an ad)       onAdClose; for a rewarded kind exactly one of
//                             "FinishAdvertisement" (countdown over, after its
//                             onUserReward) or "FailAdvertisement" (closed early);
//                             "AdGameResume" after a full-screen one
//   com.ad.AdCall#closeAd     the ad is taken away, and with it every other native
//                             card at that spot; no report (the game closed it)
//   activity#IsADEnable       the host setting (host_settings.h); false: the host
//                             shows no ads at all and keeps no band for them, and a
//                             rewarded kind pays at once ("FinishAdvertisement"), as
//                             an app without ads would
//   (the screen)              a band under the game's screen for the strip and the
//                             timed large card (host_screens.h, World::BottomBand)
//   activity#OnExitGame       the exit dialog (again: closes it, as the back key does);
//                             its confirm quits the game the way a quit does (saved)
//   activity#MoreGame, activity#OnAboutInfo   the host's own screens
//   android.widget.Toast      makeText(...).show() shows a toast, 3.5 s long, 2 s short
//   com.vostrel.UMEvent#*     one JSON line in analytics.jsonl (analytics_log.h)
//
// Reports go to the proxy the game registered, from a host thread; messages
// go to the named objects at the next frame. Each one is also logged
// ("desktop host: ..."), so a transcript shows what the host did. Everything
// runs on the engine's clock: headless runs watch a video on the virtual one.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/java/backend.h"
#include "engine/java/recording/recording_backend.h"
#include "host/analytics_log.h"
#include "host/host_screens.h"
#include "host/host_settings.h"

namespace host {

inline constexpr float kVideoSeconds = 15;
inline constexpr float kInterstitialSeconds = 5;

class DesktopHost : public java::Backend {
 public:
  DesktopHost(java::RecordingBackend& recorder, HostSettings settings, const std::filesystem::path& dataDir);
  ~DesktopHost() override;

  // Posts the settings messages to "PlatformSetting"; call once the start
  // scene has named it (after the first scene load).
  void PushSettings();
  const HostSettings& Settings() const { return settings_; }
  // The band the host keeps under the game's screen for its ads, in world
  // units: none when ads are off. The run sets it on the world (GameApp).
  float BandHeight() const { return settings_.adEnable ? kAdBand : 0; }
  // Lays the band's background out in the current world (when it has a band).
  void ShowBand() { screens_.Band(); }

  // ---- Backend ----
  java::Value CallStatic(const std::string& className, const std::string& method, const std::vector<java::Value>& args,
                         java::Type result) override;
  java::Value CallInstance(const java::Object& target, const std::string& method, const std::vector<java::Value>& args,
                           java::Type result) override;
  java::Value GetStaticField(const std::string& className, const std::string& field, java::Type result) override;
  void RunOnUiThread(const java::Object& activity, const java::Runnable& task) override;
  java::Object HostActivity() override;

  // A short message over the game, as a phone's toast (logged as the host's).
  void Toast(const std::string& text, float seconds);

 private:
  void ShowAd(const std::vector<java::Value>& args);
  void CloseAd(const std::vector<java::Value>& args);
  // The game took the ad of that kind away (no report but a rewarded one's end).
  void TakeAway(const std::string& kindName);
  void UserClosed(const std::string& kind);
  void VideoEnded(FakeAd& ad);
  void ExitGame();
  void Report(const std::string& method, const std::string& kind, const std::string& spot);
  void Message(const std::string& object, const std::string& message);

  java::RecordingBackend& recorder_;
  HostSettings settings_;
  AnalyticsLog analytics_;
  Screens screens_;
  std::map<std::string, eng::Ref<FakeAd>, std::less<>> ads_;  // shown ads by kind
  eng::Ref<eng::SceneObject> exitDialog_, moreGames_, about_;
};

}  // namespace host
