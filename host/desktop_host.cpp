/*
 * Stands in for the phone side of the game's Java calls. Each call goes to the recorder first, and
 * only where the recorder has no configured answer does the host act on it: toasts, ads,
 * analytics, dialogs. Shown ads are kept in ads_ by kind name, at most one per kind, and leave it
 * through TakeAway when the game closes them or UserClosed when the player does. News goes back to
 * the game on two paths: Report calls its registered ad listener, Message posts to a named engine
 * object.
 */
#include "host/desktop_host.h"

#include <fmt/format.h>

#include "engine/base/log.h"
#include "engine/engine.h"

namespace host {
namespace {

constexpr const char* kAdListener = "com.ad.AdEventInterface";
constexpr const char* kToastClass = "android.widget.Toast";
constexpr int kLengthShort = 0, kLengthLong = 1;

// What makeText gives back: a toast waiting for its "show".
class ToastObject : public java::ObjectRef {
 public:
  ToastObject(std::string text, int length) : text(std::move(text)), length(length) {}
  const std::string& ClassName() const override { return className_; }
  std::string Label() const override { return className_; }
  std::string text;
  int length;

 private:
  std::string className_ = kToastClass;
};

// Throws java::Exception when the argument is absent or no string. The index counts from 0 but the
// message from 1, so i = 1 reads "argument 2".
std::string Text(const std::vector<java::Value>& args, std::size_t i, std::string_view call) {
  if (i >= args.size() || args[i].GetType() != java::Type::String)
    throw java::Exception(fmt::format("{}: argument {} must be a String", call, i + 1));
  return args[i].As<std::string>();
}

// Gives 0 while no engine exists, so an early analytics event can still be written.
double GameTime() { return eng::Engine::HasCurrent() ? eng::Engine::Current().Now() : 0.0; }

}  // namespace

DesktopHost::DesktopHost(java::RecordingBackend& recorder, HostSettings settings, const std::filesystem::path& dataDir)
    : recorder_(recorder), settings_(std::move(settings)), analytics_(dataDir / kAnalyticsFileName) {}

DesktopHost::~DesktopHost() {
  // Unregisters only itself: a backend set later in its place stays.
  if (java::CurrentBackend() == this) java::SetBackend(nullptr);
}

// Needs a current engine, since the messages are posted to it.
void DesktopHost::PushSettings() {
  for (const auto& [message, argument] : settings_.messages) {
    eng::Log::Info(fmt::format("desktop host: PlatformSetting {} {}", message, argument));
    eng::Engine::Current().PostHostMessage("PlatformSetting", message, argument);
  }
}

// ---- Backend ----

java::Value DesktopHost::CallStatic(const std::string& className, const std::string& method,
                                    const std::vector<java::Value>& args, java::Type result) {
  java::Value answer = recorder_.CallStatic(className, method, args, result);
  if (recorder_.Configured(className, method)) return answer;
  if (className == kToastClass && method == "makeText") {
    // Argument 0 is Android's Context, so the text is at index 1. A missing or non-integer length
    // counts as short.
    std::string text = Text(args, 1, "android.widget.Toast::makeText");
    int length = args.size() > 2 && args[2].GetType() == java::Type::Int ? args[2].As<int>() : kLengthShort;
    return java::Object(std::make_shared<ToastObject>(std::move(text), length));
  }
  return answer;
}

java::Value DesktopHost::GetStaticField(const std::string& className, const std::string& field, java::Type result) {
  java::Value answer = recorder_.GetStaticField(className, field, result);
  if (recorder_.Configured(className, field)) return answer;
  // The game passes this number back to makeText: LENGTH_LONG answers 1, the toast keeps 1, and
  // its "show" then lasts 3.5 seconds.
  if (className == kToastClass && field == "LENGTH_LONG") return kLengthLong;
  if (className == kToastClass && field == "LENGTH_SHORT") return kLengthShort;
  return answer;
}

java::Value DesktopHost::CallInstance(const java::Object& target, const std::string& method,
                                      const std::vector<java::Value>& args, java::Type result) {
  java::Value answer = recorder_.CallInstance(target, method, args, result);
  const std::string& cls = target.ClassName();
  // A configured answer also switches off the host's own effect: with showAd configured, no ad
  // appears.
  if (recorder_.Configured(cls, method)) return answer;
  if (cls == "activity") {
    // The one branch with an answer of its own; the others act and then return the recorder's
    // answer.
    if (method == "IsADEnable") return settings_.adEnable;
    if (method == "OnExitGame") ExitGame();
    // While the screen is open, a repeated call does nothing, so screens cannot pile up. The close
    // callback resets the reference, which lets the next call open it again.
    if (method == "MoreGame" && !moreGames_) {
      eng::Log::Info("desktop host: more games screen");
      moreGames_ = screens_
                       .MoreGames(
                           [this] {
                             if (auto* o = moreGames_.get()) Remove(*o);
                             moreGames_.reset();
                           },
                           [this] { Toast("演示页面：不会打开应用商店", 2); })
                       .ref();
    }
    if (method == "OnAboutInfo" && !about_) {
      eng::Log::Info("desktop host: about screen");
      about_ = screens_
                   .About([this] {
                     if (auto* o = about_.get()) Remove(*o);
                     about_.reset();
                   })
                   .ref();
    }
  } else if (cls == "com.ad.AdCall") {
    if (method == "showAd") ShowAd(args);
    if (method == "closeAd") CloseAd(args);
  } else if (cls == "com.vostrel.UMEvent") {
    analytics_.Append(GameTime(), method, args);
  } else if (method == "show") {
    // Any other object's "show" gets this far too; the cast lets through only what makeText
    // returned.
    if (auto* toast = dynamic_cast<const ToastObject*>(target.Handle().get()))
      Toast(toast->text, toast->length == kLengthLong ? 3.5f : 2.0f);
  }
  return answer;
}

void DesktopHost::RunOnUiThread(const java::Object& activity, const java::Runnable& task) {
  // The recorder runs the task at once; its calls come back through this host.
  recorder_.RunOnUiThread(activity, task);
}

java::Object DesktopHost::HostActivity() { return recorder_.HostActivity(); }

// ---- ads ----

void DesktopHost::ShowAd(const std::vector<java::Value>& args) {
  std::string kindName = Text(args, 0, "com.ad.AdCall#showAd");
  std::string spot = Text(args, 1, "com.ad.AdCall#showAd");
  // Checked before the lookup, because "NoAd" is a valid request and must not be logged as an
  // unknown kind.
  if (kindName == "NoAd") return;
  const AdKind* kind = FindShowKind(kindName);
  if (!kind) {
    eng::Log::Error(fmt::format(
        "desktop host: showAd: \"{}\" is no ad kind this host can show (spot \"{}\"); nothing shown", kindName, spot));
    return;
  }
  if (!settings_.adEnable) {
    // Ads are off: nothing shows, and what a video would have paid is paid.
    eng::Log::Info(fmt::format("desktop host: ads are off: {} at {} not shown{}", kindName, spot,
                               kind->rewarded ? ", its reward granted" : ""));
    // No AdGamePause was sent on this path, so no AdGameResume follows.
    if (kind->rewarded) Message("ADInterface", "FinishAdvertisement");
    return;
  }
  // The same kind again takes the place of the one showing, without a word
  // about the old one: the game's new request has already replaced whatever
  // it was waiting for.
  if (auto it = ads_.find(kindName); it != ads_.end()) {
    if (auto* old = it->second.get()) Remove(old->Object());
    ads_.erase(it);
  }
  float seconds = kind->form == AdForm::Video ? kVideoSeconds : kInterstitialSeconds;
  // The close callback holds the kind name and not the ad, and UserClosed looks the ad up again by
  // that name.
  FakeAd& ad = screens_.Ad(
      *kind, spot, seconds, [this, kindName] { UserClosed(kindName); },
      [this] { Toast("演示广告：不会打开应用商店", 2); });
  if (kind->form == AdForm::Video) ad.onEnded = [this](FakeAd& a) { VideoEnded(a); };
  // Stored before the reports go out, so that a closeAd the game makes in answer to them finds the
  // ad.
  ads_[kindName] = ad.ref<FakeAd>();
  Report("onAdLoad", kindName, spot);
  Report("onAdShow", kindName, spot);
  if (FullScreen(kind->form)) Message("ADInterface", "AdGamePause");
}

void DesktopHost::CloseAd(const std::vector<java::Value>& args) {
  std::string closeName = Text(args, 0, "com.ad.AdCall#closeAd");
  // The spot is optional here, unlike in ShowAd. Without it only the named kind is closed.
  std::string spot = args.size() > 1 && args[1].GetType() == java::Type::String ? args[1].As<std::string>() : "";
  std::string_view shown = KindClosedBy(closeName);
  if (shown.empty()) {
    eng::Log::Error(fmt::format("desktop host: closeAd: \"{}\" is no ad kind; nothing closed", closeName));
    return;
  }
  // A panel going away takes every card it brought: the game closes its
  // medium card, and the large one shown at the same spot goes with it.
  std::vector<std::string> going;
  for (const auto& [name, ref] : ads_) {
    const FakeAd* ad = ref.get();
    bool card = ad && (ad->kind->form == AdForm::MediumCard || ad->kind->form == AdForm::LargeCard);
    // The named kind goes whatever its spot; other cards must match the spot.
    // closeAd("NativeAD_M_End", "Pause") removes NativeAD_M and also a NativeAD_L shown at
    // "Pause", but leaves a banner there alone.
    if (name == shown || (card && !spot.empty() && ad->spot == spot)) going.push_back(name);
  }
  // Done after the loop, since TakeAway erases from ads_ and would invalidate the iterator walking
  // it.
  for (const auto& name : going) TakeAway(name);
}

void DesktopHost::TakeAway(const std::string& kindName) {
  auto it = ads_.find(kindName);
  if (it == ads_.end()) return;
  FakeAd* ad = it->second.get();
  // Erased before anything is sent, so a second close of the same kind finds nothing and cannot
  // report twice.
  ads_.erase(it);
  if (!ad) return;
  const AdKind& kind = *ad->kind;
  // Read before Remove, after which the ad must not be used.
  bool ended = ad->ended;
  Remove(ad->Object());
  // Whoever closes a rewarded show, the game hears how it ended, once.
  if (kind.rewarded) Message("ADInterface", ended ? "FinishAdvertisement" : "FailAdvertisement");
  if (FullScreen(kind.form)) Message("ADInterface", "AdGameResume");
}

// The listener hears of the reward as soon as the countdown ends; "FinishAdvertisement" waits
// until the ad is closed.
void DesktopHost::VideoEnded(FakeAd& ad) {
  if (ad.kind->rewarded) Report("onUserReward", std::string(ad.kind->name), ad.spot);
}

// The player's own close. Unlike TakeAway it also reports onAdClose, ahead of the reward result
// and the resume message, and tells the player when leaving a video early cost the reward.
void DesktopHost::UserClosed(const std::string& kindName) {
  auto it = ads_.find(kindName);
  if (it == ads_.end()) return;
  FakeAd* ad = it->second.get();
  ads_.erase(it);
  if (!ad) return;
  const AdKind& kind = *ad->kind;
  std::string spot = ad->spot;
  bool ended = ad->ended;
  Remove(ad->Object());
  Report("onAdClose", kindName, spot);
  if (kind.rewarded) Message("ADInterface", ended ? "FinishAdvertisement" : "FailAdvertisement");
  if (FullScreen(kind.form)) Message("ADInterface", "AdGameResume");
  if (kind.rewarded && !ended) Toast("视频没有看完，未获得奖励", 3.5f);
}

// ---- screens ----

void DesktopHost::ExitGame() {
  // The back key again while the dialog shows dismisses it, as on a phone.
  if (auto* dialog = exitDialog_.get()) {
    eng::Log::Info("desktop host: exit dialog dismissed");
    Remove(*dialog);
    // Cleared so that the next back key opens a new dialog.
    exitDialog_.reset();
    return;
  }
  eng::Log::Info("desktop host: exit dialog");
  exitDialog_ = screens_
                    .ExitDialog(
                        [this] {
                          eng::Log::Info("desktop host: exit confirmed");
                          if (auto* o = exitDialog_.get()) Remove(*o);
                          eng::Engine::Current().Quit();
                        },
                        [this] {
                          eng::Log::Info("desktop host: exit dialog dismissed");
                          if (auto* o = exitDialog_.get()) Remove(*o);
                          exitDialog_.reset();
                        })
                    .ref();
}

void DesktopHost::Toast(const std::string& text, float seconds) {
  eng::Log::Info("desktop host: toast " + text);
  screens_.Toast(text, seconds);
}

// ---- towards the game ----

void DesktopHost::Report(const std::string& method, const std::string& kind, const std::string& spot) {
  // Without a registered listener the report is logged and dropped; messages to engine objects do
  // not depend on it.
  if (!recorder_.RememberedProxy(kAdListener)) {
    eng::Log::Info(fmt::format("desktop host: {}(\"{}\",\"{}\") not sent: the game registered no ad listener", method,
                               kind, spot));
    return;
  }
  eng::Log::Info(fmt::format("desktop host: {}(\"{}\",\"{}\")", method, kind, spot));
  try {
    recorder_.HostCallProxy(method, {java::Value(kind), java::Value(spot)}, kAdListener);
  } catch (const java::Exception& e) {
    // Logged and not passed on, so the steps after a report still run: when onAdClose fails,
    // UserClosed goes on to send the result and AdGameResume.
    eng::Log::Error(std::string("desktop host: ") + e.what());
  }
}

// Needs a current engine. The argument is always empty, as the message name says it all.
void DesktopHost::Message(const std::string& object, const std::string& message) {
  eng::Log::Info(fmt::format("desktop host: {} {}", object, message));
  eng::Engine::Current().PostHostMessage(object, message, "");
}

}  // namespace host
