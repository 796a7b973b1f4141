// The desktop host on a bare engine, with a stand-in for the game's proxy:
// what each ad kind puts on screen, the reports and messages around it, the
// analytics file, toasts, and what it says about calls it cannot carry out.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/java/recording/recording_backend.h"
#include "engine/ui/widgets.h"
#include "host/desktop_host.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Members are built in declaration order before the constructor body runs, so the proxy already
// exists when the body registers it. The engine is declared ahead of the host and so outlives it
// on the way down. gtest builds a new fixture for each test, which gives every test its own
// engine, host, log and folder.
class DesktopHostTest : public ::testing::Test {
 protected:
  DesktopHostTest() {
    // The process id keeps parallel test processes apart, and this counter keeps apart the tests
    // that run one after another in the same process. The second fixture of process 4242 gets a
    // folder ending in "-4242-2".
    static int runs = 0;
    dataDir = fs::temp_directory_path() /
              ("liechat-desktop-host-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    fs::create_directories(dataDir);
    eng::Log::SetConsoleEnabled(false);
    eng::ui::RegisterWidgets();
    eng::ui::Install(engine);
    desktop = std::make_unique<DesktopHost>(recorder, settings, dataDir);
    // This has to come before the first java::Class call below, or the listener would not be
    // registered through the desktop host.
    scoped = std::make_unique<java::ScopedBackend>(*desktop);
    // The game registers its ad listener; the host remembers it.
    java::Class("com.ad.AdEvent").Call<java::Object>("getInstance").Call("setAdInterface", proxy);
  }
  ~DesktopHostTest() override {
    // The host stops being the Java backend before its data folder is removed.
    scoped.reset();
    eng::Log::SetConsoleEnabled(true);
    // The error_code overload keeps remove_all from throwing on a file system error. An exception
    // leaving a destructor would end the whole test run.
    std::error_code ec;
    fs::remove_all(dataDir, ec);
  }

  // Goes through the same Java call the game makes, so a refusal or a configured failure arrives
  // here as java::Exception. The spot is the place in the game that asked, and it comes back as
  // the second argument of the proxy's reports.
  void ShowAd(const std::string& kind, const std::string& spot = "WinPanel") {
    java::Class("com.ad.AdCall").Call<java::Object>("getInstance").Call("showAd", kind, spot, "");
  }
  // For cards and strips the kind is a closing name such as "NativeAD_L_End". Videos and the other
  // full-screen ads are closed by the name they were shown with.
  void CloseAd(const std::string& kind, const std::string& spot = "WinPanel") {
    java::Class("com.ad.AdCall").Call<java::Object>("getInstance").Call("closeAd", kind, spot, "");
  }
  // Runs whole frames until the time is covered: 1 second at 0.25 gives t = 0, 0.25, 0.5 and 0.75,
  // so four frames. The small margin stops rounding in t from adding a fifth. A time that is no
  // multiple of dt is rounded up, so 0.3 runs two frames.
  void Frames(float seconds, float dt = 0.25f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) engine.RunFrame(dt);
  }
  // Null means nothing is found at that path. Tests give either the full path from DesktopHost or
  // a shorter one that starts at the ad or dialog itself.
  eng::SceneObject* Shown(const std::string& path) { return eng::ui::FindByPath(path); }
  // A user's click, as the scenario runner makes one.
  bool Click(const std::string& path) {
    // The check comes first because the next line dereferences the lookup. It also turns a covered
    // or missing button into a false result that the caller can assert on.
    if (eng::ui::WhyClickIgnored(path) != eng::ui::ClickRefusal::None) return false;
    eng::Vec2 at = eng::ui::ClickPoint(*eng::ui::FindByPath(path));
    // Press and release are both queued before the one frame below, so that frame handles the
    // whole click and the button's handler has run when Click returns. Tests run a further frame
    // before they check that something has gone.
    engine.GetInput().Queue({eng::InputEvent::Kind::PointerDown, eng::Key::Other, at, 0});
    engine.GetInput().Queue({eng::InputEvent::Kind::PointerUp, eng::Key::Other, at, 0});
    engine.RunFrame(0.01f);
    return true;
  }
  // Messages the host sends reach an object of that name in the world.
  void Listen(const std::string& objectName, const std::vector<std::string>& messages) {
    auto& o = eng::CreateObject(objectName);
    auto& c = o.AddComponent<eng::RectSize>();  // any component takes handlers
    // The handler copies m because the vector passed in is a temporary at the call sites and is
    // gone by the time a message arrives. The message's payload is dropped, so a message shows up
    // in heard as its bare name.
    for (const auto& m : messages) c.OnMessage(m, [this, m](std::string_view) { heard.push_back(m); });
  }

  fs::path dataDir;
  eng::Engine engine;
  eng::LogCapture log;
  // The host is built on top of this recorder. An answer or a throw that a test configures here
  // with Hostcfg wins over what the host would do itself.
  java::RecordingBackend recorder;
  // Left at the defaults, which have ads enabled. Tests that need ads off build a second host with
  // settings of their own.
  HostSettings settings;
  std::unique_ptr<DesktopHost> desktop;
  std::unique_ptr<java::ScopedBackend> scoped;
  std::vector<std::string> heard;  // proxy reports and messages, in the order the game got them
  java::Proxy proxy{
      "com.ad.AdEventInterface", [this](std::string_view method, const std::vector<java::Value>& args) {
        // Joins the report's name with its kind and spot, as in "onAdClose NativeAD_L WinPanel".
        // Using at() makes a report with fewer than two arguments throw instead of reading past
        // the end.
        heard.push_back(std::string(method) + " " + args.at(0).As<std::string>() + " " + args.at(1).As<std::string>());
      }};
};

// One ad kind and the form it must take. The fullScreen flag decides whether AdGamePause is
// expected after the load and show reports.
struct FormCase {
  const char* kind;
  bool fullScreen;
  float height;           // of the ad's rectangle
  const char* closeKind;  // what the game sends to take it away
};

class EachKind : public DesktopHostTest, public ::testing::WithParamInterface<FormCase> {};

// Every kind shows something of its form at once, reports load and show,
// pauses the game only when it covers the screen, and goes again when the
// game closes it, with no close report.
TEST_P(EachKind, ShowsItsFormAndTheGameClosesIt) {
  const FormCase& c = GetParam();
  // Listening starts before the ad is shown, since AdGamePause comes with the showing. The other
  // three messages are there so that an unexpected one breaks the exact comparison below.
  Listen("ADInterface", {"AdGamePause", "AdGameResume", "FinishAdvertisement", "FailAdvertisement"});
  ShowAd(c.kind);
  engine.RunFrame(0.01f);
  eng::SceneObject* ad = Shown(std::string("DesktopHost/") + c.kind);
  ASSERT_NE(ad, nullptr);
  EXPECT_FLOAT_EQ(eng::ui::WorldRect(*ad).h, c.height);
  EXPECT_NE(Shown(std::string(c.kind) + "/Btn_Close"), nullptr);
  std::vector<std::string> want = {std::string("onAdLoad ") + c.kind + " WinPanel",
                                   std::string("onAdShow ") + c.kind + " WinPanel"};
  if (c.fullScreen) want.push_back("AdGamePause");
  EXPECT_EQ(heard, want);
  // Drops the reports of the showing, so the loop at the end judges just what the close brought.
  // That loop rules out onAdClose and accepts other messages.
  heard.clear();
  CloseAd(c.closeKind);
  engine.RunFrame(0.01f);
  EXPECT_EQ(Shown(std::string("DesktopHost/") + c.kind), nullptr);
  for (const auto& h : heard) EXPECT_EQ(h.find("onAdClose"), std::string::npos) << h;
}

// The height 1280 is the whole screen, which reaches from y -640 to y 640. The last argument names
// each test after its kind, so kinds must be unique here and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, EachKind,
                         ::testing::Values(FormCase{"RewardVideoAD", true, 1280, "RewardVideoAD"},
                                           FormCase{"SceneVideoAD", true, 1280, "SceneVideoAD"},
                                           FormCase{"InsertAD", true, 1280, "InsertAD"},
                                           FormCase{"CPAD", true, 1280, "CPAD"},
                                           FormCase{"NativeAD_S", false, 60, "NativeAD_S_End"},
                                           FormCase{"BannerStartAD", false, 60, "BannerEndAD"},
                                           FormCase{"NativeAD_M", false, 230, "NativeAD_M_End"},
                                           FormCase{"NativeAD_L", false, 300, "NativeAD_L_End"},
                                           FormCase{"NativeStartAD", false, 300, "NativeEndAD"}),
                         [](const auto& info) { return std::string(info.param.kind); });

// The closing names follow two patterns: "EndAD" stands where the shown kind has "StartAD", and
// "_End" is added to the shown kind. An unknown closing name gives an empty string. A closing name
// is itself no kind that can be shown, so FindShowKind answers null for it.
TEST(AdKinds, EachCloseKindTakesAwayItsShownKind) {
  EXPECT_EQ(KindClosedBy("NativeEndAD"), "NativeStartAD");
  EXPECT_EQ(KindClosedBy("BannerEndAD"), "BannerStartAD");
  EXPECT_EQ(KindClosedBy("NativeAD_L_End"), "NativeAD_L");
  EXPECT_EQ(KindClosedBy("NativeAD_M_End"), "NativeAD_M");
  EXPECT_EQ(KindClosedBy("NativeAD_S_End"), "NativeAD_S");
  EXPECT_EQ(KindClosedBy("NativeAD_XL_End"), "");
  EXPECT_EQ(FindShowKind("NativeAD_M_End"), nullptr);
  EXPECT_EQ(FindShowKind("NoAd"), nullptr);
}

TEST_F(DesktopHostTest, AVideoWatchedToTheEndEarnsItsRewardOnceThenCloses) {
  Listen("ADInterface", {"AdGamePause", "AdGameResume", "FinishAdvertisement", "FailAdvertisement"});
  ShowAd("RewardVideoAD", "GetCoin");
  // Stops half a second before the end, where no reward may have come yet. The four frames after
  // the loop then carry the video about half a second past its end.
  Frames(kVideoSeconds - 0.5f);
  for (const auto& h : heard) EXPECT_EQ(h.find("onUserReward"), std::string::npos) << "before the end: " << h;
  Frames(1);
  ASSERT_TRUE(Click("RewardVideoAD/Btn_Close"));
  engine.RunFrame(0.01f);
  // The exact list proves order as well as number: the reward comes while the ad is still up, the
  // close report precedes FinishAdvertisement, and the game resumes last. A second reward would
  // make the list too long.
  std::vector<std::string> want = {"onAdLoad RewardVideoAD GetCoin",
                                   "onAdShow RewardVideoAD GetCoin",
                                   "AdGamePause",
                                   "onUserReward RewardVideoAD GetCoin",
                                   "onAdClose RewardVideoAD GetCoin",
                                   "FinishAdvertisement",
                                   "AdGameResume"};
  EXPECT_EQ(heard, want);
  EXPECT_EQ(Shown("DesktopHost/RewardVideoAD"), nullptr);
}

TEST_F(DesktopHostTest, AVideoClosedEarlyFailsOnceAndSaysSo) {
  Listen("ADInterface", {"AdGamePause", "AdGameResume", "FinishAdvertisement", "FailAdvertisement"});
  ShowAd("SceneVideoAD", "TurnButton");
  Frames(3);
  ASSERT_TRUE(Click("SceneVideoAD/Btn_Close"));
  engine.RunFrame(0.01f);
  // A reward timer that went on running after the close would fire within this time and add a line
  // to heard.
  Frames(kVideoSeconds);  // nothing more comes after it has gone
  std::vector<std::string> want = {"onAdLoad SceneVideoAD TurnButton",
                                   "onAdShow SceneVideoAD TurnButton",
                                   "AdGamePause",
                                   "onAdClose SceneVideoAD TurnButton",
                                   "FailAdvertisement",
                                   "AdGameResume"};
  EXPECT_EQ(heard, want);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Info, "desktop host: toast 视频没有看完"));
}

TEST_F(DesktopHostTest, AUserClosedCardReportsItsCloseAndNoReward) {
  Listen("ADInterface", {"AdGamePause", "AdGameResume", "FinishAdvertisement", "FailAdvertisement"});
  ShowAd("NativeAD_L", "WinPanel");
  engine.RunFrame(0.01f);
  // With the load and show reports gone, the one-entry list below also proves that closing a card
  // sends neither AdGameResume nor FinishAdvertisement. Those belong to ads that paused the game
  // or earned something.
  heard.clear();
  ASSERT_TRUE(Click("NativeAD_L/Btn_Close"));
  engine.RunFrame(0.01f);
  EXPECT_EQ(heard, std::vector<std::string>{"onAdClose NativeAD_L WinPanel"});
}

// The game closes its medium card when a panel goes; every other card shown
// at that spot goes with it, and cards at other spots stay.
TEST_F(DesktopHostTest, ClosingACardAtASpotClosesEveryCardThere) {
  ShowAd("NativeAD_L", "FailPanel");
  ShowAd("NativeStartAD", "WinPanel");
  engine.RunFrame(0.01f);
  // No medium card was ever shown at FailPanel. The closing name still takes the large card there,
  // because the spot decides which cards go.
  CloseAd("NativeAD_M_End", "FailPanel");
  engine.RunFrame(0.01f);
  EXPECT_EQ(Shown("DesktopHost/NativeAD_L"), nullptr);
  EXPECT_NE(Shown("DesktopHost/NativeStartAD"), nullptr);
  // Now two cards of different kinds share WinPanel, and the one close below must remove both.
  ShowAd("NativeAD_M", "WinPanel");
  engine.RunFrame(0.01f);
  CloseAd("NativeAD_M_End", "WinPanel");
  engine.RunFrame(0.01f);
  EXPECT_EQ(Shown("DesktopHost/NativeAD_M"), nullptr);
  EXPECT_EQ(Shown("DesktopHost/NativeStartAD"), nullptr);
}

// Strips and the timed card lie in the host's band, under the game's screen
// (its bottom edge at y -640); a panel's card lies on the screen, in the room
// under that panel's own card.
TEST_F(DesktopHostTest, TheStripAndTheTimedCardLieUnderTheGamesScreen) {
  struct Case {
    const char* kind;
    const char* spot;
    bool inBand;
  };
  // NativeAD_L appears twice with just the spot changed: LoopNativeL puts it in the band and
  // WinPanel puts it on the screen. The kind alone does not settle where a card lies.
  for (Case c : {Case{"NativeAD_S", "Banner", true}, Case{"BannerStartAD", "Banner", true},
                 Case{"NativeAD_L", "LoopNativeL", true}, Case{"NativeAD_L", "WinPanel", false},
                 Case{"NativeAD_M", "ResultPanel", false}}) {
    ShowAd(c.kind, c.spot);
    engine.RunFrame(0.01f);
    eng::SceneObject* ad = Shown(std::string("DesktopHost/") + c.kind);
    ASSERT_NE(ad, nullptr) << c.kind << " at " << c.spot;
    // The rectangle's y is its centre and grows upwards, so y plus half the height is the top
    // edge. A strip 60 high must have its centre at -670 or lower for its top edge to stay at or
    // below -640.
    eng::ui::Rect r = eng::ui::WorldRect(*ad);
    if (c.inBand) {
      EXPECT_LE(r.y + r.h / 2, -640.0f) << c.kind << " at " << c.spot;
      EXPECT_GE(r.y - r.h / 2, -640.0f - kAdBand) << c.kind << " at " << c.spot;
    } else {
      EXPECT_GE(r.y - r.h / 2, -640.0f) << c.kind << " at " << c.spot;
    }
    // Takes the ad away before the next case, which may show the same kind at another spot.
    CloseAd(c.kind, c.spot);
    engine.RunFrame(0.01f);
  }
}

// With ads off the host shows nothing, keeps no band, and a rewarded video
// pays at once.
TEST_F(DesktopHostTest, AdsOffShowNothingAndPayTheRewardAtOnce) {
  // The fixture's host stays alive beside this one, so the two band heights can be compared. The
  // game's proxy was registered through the fixture's host before this one existed, and the
  // expectation below rests on the ADInterface messages. The scoped backend is declared after the
  // host it points to, so it is destroyed first.
  HostSettings off;
  off.adEnable = false;
  DesktopHost other(recorder, off, dataDir);
  java::ScopedBackend use(other);
  EXPECT_EQ(other.BandHeight(), 0.0f);
  EXPECT_EQ(desktop->BandHeight(), kAdBand);
  Listen("ADInterface", {"AdGamePause", "FinishAdvertisement", "FailAdvertisement"});
  for (const char* kind : {"NativeAD_S", "NativeAD_L", "InsertAD", "RewardVideoAD"}) {
    ShowAd(kind, "GetCoin");
    engine.RunFrame(0.01f);
    EXPECT_EQ(Shown(std::string("DesktopHost/") + kind), nullptr) << kind;
  }
  // This is the sum over all four kinds: the strip, the card and the insert add nothing, and the
  // rewarded video adds its one message without any pause.
  EXPECT_EQ(heard, std::vector<std::string>{"FinishAdvertisement"});
}

TEST_F(DesktopHostTest, AFullScreenAdTakesThePressesMeantForTheGame) {
  auto& button = eng::CreateObject("GameButton");
  button.AddComponent<eng::RectSize>().size = {200, 100};
  button.AddComponent<eng::Image>();
  button.AddComponent<eng::Button>();
  // Proves the button can be pressed by itself, so the Covered answer further down can come from
  // nothing but the ad. No frame runs in between, which means the ad blocks presses as soon as
  // showAd returns.
  EXPECT_EQ(eng::ui::WhyClickIgnored("GameButton"), eng::ui::ClickRefusal::None);
  ShowAd("InsertAD", "WinPanel");
  EXPECT_EQ(eng::ui::WhyClickIgnored("GameButton"), eng::ui::ClickRefusal::Covered);
}

TEST_F(DesktopHostTest, CallsItCannotCarryOutAreNamedInOneLineAndShowNothing) {
  ShowAd("NativeAD_XL", "WinPanel");
  CloseAd("Everything_End", "WinPanel");
  ShowAd("NoAd", "WinPanel");  // the game's "nothing here": quietly nothing
  engine.RunFrame(0.01f);
  EXPECT_TRUE(heard.empty());
  // The two unknown names give one error each. A third would mean that "NoAd" had been complained
  // about too.
  EXPECT_EQ(log.Count(eng::LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "showAd: \"NativeAD_XL\" is no ad kind this host can show"));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "closeAd: \"Everything_End\" is no ad kind"));
  EXPECT_EQ(Shown("DesktopHost/NativeAD_XL"), nullptr);
  // An argument of the wrong type fails the call, as a real host's would.
  EXPECT_THROW(java::Class("com.ad.AdCall").Call<java::Object>("getInstance").Call("showAd", 3, "WinPanel", ""),
               java::Exception);
}

TEST_F(DesktopHostTest, IsADEnableAnswersTheSettingUnlessAScenarioConfiguredIt) {
  EXPECT_TRUE(java::HostActivity().Call<bool>("IsADEnable", "WinPanel"));
  HostSettings off;
  off.adEnable = false;
  DesktopHost other(recorder, off, dataDir);
  java::ScopedBackend use(other);
  EXPECT_FALSE(java::HostActivity().Call<bool>("IsADEnable", "GetCoin"));
  // This host has ads off and has just answered false, so the true that follows can come from
  // nowhere but the configured answer.
  recorder.Hostcfg("activity.IsADEnable returns true");
  EXPECT_TRUE(java::HostActivity().Call<bool>("IsADEnable", "GetCoin"));
  // A configured throw must come through the host to the caller, and the ad must not be shown on
  // the way.
  recorder.Hostcfg("com.ad.AdCall.showAd throws \"no network\"");
  EXPECT_THROW(ShowAd("NativeAD_M"), java::Exception);
  EXPECT_EQ(Shown("DesktopHost/NativeAD_M"), nullptr);
}

TEST_F(DesktopHostTest, AnalyticsGoToTheFileOneJsonLineEachWithGameTime) {
  // One frame of 1.5 seconds sets the game's clock, and no frame runs between the three calls, so
  // every line carries the same time.
  engine.RunFrame(1.5f);
  java::Object um = java::Class("com.vostrel.UMEvent").Call<java::Object>("getInstance");
  um.Call("SendEvent", "LevelStart", "LevelID-5");
  um.Call("gameEvent", "A_LevelStart_5.12.0", "LevelID.5");
  um.Call("PayEvent", 6.5f, "heart", 2, 1.0f, 3);
  // The file is read while the host is still alive, so each event has to reach the disk during its
  // own call and not when the host shuts down.
  std::ifstream in(dataDir / kAnalyticsFileName);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // The comparison is on raw text, so key order and the absence of spaces count. Argument types
  // survive as well: the float 1.0f is written as 1.0 and the integer 2 as 2.
  std::vector<std::string> want = {R"({"time":1.5,"method":"SendEvent","args":["LevelStart","LevelID-5"]})",
                                   R"({"time":1.5,"method":"gameEvent","args":["A_LevelStart_5.12.0","LevelID.5"]})",
                                   R"({"time":1.5,"method":"PayEvent","args":[6.5,"heart",2,1.0,3]})"};
  EXPECT_EQ(lines, want);
}

TEST_F(DesktopHostTest, AToastShowsForItsLengthAndTakesNoPress) {
  java::RunOnUiThread(java::Runnable([] {
    java::Class toast("android.widget.Toast");
    int length = toast.GetStatic<int>("LENGTH_LONG");
    toast.Call<java::Object>("makeText", java::HostActivity(), "已保存", length).Call("show");
  }));
  // No frame has run since RunOnUiThread, so the runnable must be carried out, and the toast put
  // up, before that call returns.
  eng::SceneObject* shown = Shown("DesktopHost/Toast");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetComponentInChildren<eng::Label>()->Text(), "已保存");
  EXPECT_EQ(eng::ui::HitTest(eng::ui::ClickPoint(*shown)), nullptr);
  // Thirteen frames of 0.25 leave the toast up at 3.25 seconds, and two more must have removed it
  // by 3.75. LENGTH_LONG may end anywhere between the two.
  Frames(3.25f);
  EXPECT_NE(Shown("DesktopHost/Toast"), nullptr);
  Frames(0.5f);
  EXPECT_EQ(Shown("DesktopHost/Toast"), nullptr);
}

TEST_F(DesktopHostTest, TheExitDialogQuitsTheEngineOnlyWhenConfirmed) {
  java::HostActivity().Call("OnExitGame");
  ASSERT_TRUE(Click("ExitDialog/Btn_Cancel"));
  engine.RunFrame(0.01f);
  EXPECT_EQ(Shown("ExitDialog"), nullptr);
  EXPECT_FALSE(engine.QuitRequested());
  // Asks again after the cancel, which shows that a cancelled dialog can come back and that its
  // confirm button still works.
  java::HostActivity().Call("OnExitGame");
  ASSERT_TRUE(Click("ExitDialog/Btn_Confirm"));
  EXPECT_TRUE(engine.QuitRequested());
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// The activity method to call, the name of the object it puts under DesktopHost and the name of
// that object's closing button. The first two can differ: OnAboutInfo shows AboutInfo.
struct ScreenCase {
  const char* method;
  const char* object;
  const char* close;
};

class EachScreen : public DesktopHostTest, public ::testing::WithParamInterface<ScreenCase> {};

// Each activity screen shows once however often it is asked for, covers the
// game, and its button takes it away again. (The exit dialog goes at a
// second asking instead: that is the back key again.)
TEST_P(EachScreen, ShowsOnceAndClosesByItsButton) {
  const ScreenCase& c = GetParam();
  java::HostActivity().Call(c.method);
  java::HostActivity().Call(c.method);
  engine.RunFrame(0.01f);
  int shown = 0;
  // Counts by name over the whole world, because a lookup by path returns a single object and
  // would hide a second copy.
  engine.GetWorld().ForEachObject([&](eng::SceneObject& o) { shown += o.Name() == c.object; }, false);
  EXPECT_EQ(shown, 1);
  eng::SceneObject* screen = Shown(std::string("DesktopHost/") + c.object);
  ASSERT_NE(screen, nullptr);
  // The centre and two opposite corners, each corner point 20 units inside the screen's top or
  // bottom edge at y 640 or -640.
  for (eng::Vec2 at : {eng::Vec2{0, 0}, eng::Vec2{-340, -620}, eng::Vec2{340, 620}}) {
    // The press may land on a child of the screen, so the loop climbs the parents until it meets
    // the screen. It ends at null when nothing was hit or when the hit belongs to something else,
    // and the check then fails.
    eng::SceneObject* hit = eng::ui::HitTest(at);
    while (hit && hit != screen) hit = hit->Parent();
    EXPECT_EQ(hit, screen) << "a press at " << at.x << "," << at.y << " reaches the game";
  }
  ASSERT_TRUE(Click(std::string(c.object) + "/" + c.close));
  engine.RunFrame(0.01f);
  EXPECT_EQ(Shown(std::string("DesktopHost/") + c.object), nullptr);
  java::HostActivity().Call(c.method);  // and it can come back
  EXPECT_NE(Shown(std::string("DesktopHost/") + c.object), nullptr);
  // The phone's back key leaves it too, and goes no further.
  engine.GetInput().Queue({eng::InputEvent::Kind::KeyDown, eng::Key::Back, {}, 0});
  // Starts as true so that the test fails if the hook never runs.
  bool seen = true;
  // The hook reads the key during the frame stage, as the game would, so the host must have taken
  // the key before that. It is removed ahead of the second frame, where the key is no longer newly
  // pressed and a further run would overwrite the result with false.
  int hook = engine.AddStageHook(eng::Stage::Frame, [&](float) { seen = engine.GetInput().KeyDown(eng::Key::Back); });
  engine.RunFrame(0.01f);
  engine.RemoveStageHook(hook);
  engine.RunFrame(0.01f);
  EXPECT_EQ(Shown(std::string("DesktopHost/") + c.object), nullptr);
  EXPECT_FALSE(seen) << "the back key went on to the game";
}

INSTANTIATE_TEST_SUITE_P(Screens, EachScreen,
                         ::testing::Values(ScreenCase{"MoreGame", "MoreGame", "Btn_Close"},
                                           ScreenCase{"OnAboutInfo", "AboutInfo", "Btn_Close"}),
                         [](const auto& info) { return std::string(info.param.method); });

}  // namespace
}  // namespace host
