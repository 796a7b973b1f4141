// The level select, result and start panels inside the game: what the level
// buttons show, the heart flight's copies and burst offsets, a reopened
// result panel, and the start screen's publisher block.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "chat/LevelConfigData.h"
#include "engine/audio/audio_items.h"
#include "engine/audio/audio_toolkit.h"
#include "engine/base/log.h"
#include "engine/base/prefs.h"
#include "engine/ui/widgets.h"
#include "panels/SettingsPanel.h"
#include "panels/UIStartPanel.h"
#include "platform/ADInterface.h"
#include "platform/BuildSetting.h"
#include "tests/support/game_run.h"

namespace {

// ---- level select pages ----

struct PageCase {
  int level;    // CurLevel
  int first;    // the level on the first button
  int current;  // position (from 0) of the current level
};

class LevelPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(LevelPages, ButtonsShowARunOfLevelsAroundTheCurrentOne) {
  const PageCase& c = GetParam();
  GameRun run(c.level == 1 ? 2 : c.level);  // a new player would start in the chat
  run.Record()._level = c.level;
  LevelPanel& levels = *UIManager::Instance().LevelPanel;
  levels.OpenPanel();
  const auto& sprites = LevelConfigData::Instance()->Buttonsprites;
  ASSERT_EQ(levels.Buttons().size(), 9u);
  for (int p = 0; p < 9; ++p) {
    LevelButton& button = *levels.Buttons()[static_cast<std::size_t>(p)];
    int level = c.first + p;
    int state = p == c.current ? 0 : p < c.current ? 1 : 2;
    EXPECT_EQ(button.Object().Name(), "LevelButton" + std::to_string(p + 1));
    EXPECT_EQ(button.index, level) << "position " << p;
    EXPECT_EQ(button.NumberLabel()->Text(), std::to_string(level)) << "position " << p;
    EXPECT_EQ(button.ImageComponent()->GetSprite(), sprites[static_cast<std::size_t>(state)]) << "position " << p;
    EXPECT_EQ(button.ButtonComponent()->Enabled(), state != 2) << "position " << p;
    EXPECT_EQ(eng::ui::WhyClickIgnored(button.Object()) == eng::ui::ClickRefusal::None, state != 2) << "position " << p;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LevelPages,
    ::testing::Values(PageCase{1, 1, 0}, PageCase{2, 1, 1}, PageCase{8, 1, 7}, PageCase{9, 5, 4}, PageCase{13, 5, 8},
                      PageCase{14, 12, 2}, PageCase{20, 12, 8}, PageCase{21, 19, 2}, PageCase{27, 19, 8},
                      PageCase{28, 26, 2}, PageCase{31, 26, 5},
                      // far past the content the numbers keep growing: 994 = 7 * 142, 1000 = 994 + 6
                      PageCase{994, 992, 2}, PageCase{1000, 992, 8}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return "L" + std::to_string(info.param.level); });

TEST(LevelSelect, TheHeartCountIsTheOneAtOpening) {
  GameRun run(3);
  LevelPanel& levels = *UIManager::Instance().LevelPanel;
  run.Record().Coin = 37;
  levels.OpenPanel();
  EXPECT_EQ(levels.text->Text(), "37");
  run.Record().Coin = 57;
  run.Run(0.5f);
  EXPECT_EQ(levels.text->Text(), "37");
  levels.ClosePanel();
  levels.OpenPanel();
  EXPECT_EQ(levels.text->Text(), "57");
}

// ---- the heart flight ----

std::vector<eng::SceneObject*> Copies(const eng::Button& source) {
  std::vector<eng::SceneObject*> out;
  for (const auto& child : source.Object().Children())
    if (child->Name() == "Coin" && !child->Destroyed()) out.push_back(child.get());
  return out;
}

// Plays a win's hand-over up to an open result panel.
ResultPanel& OpenResult(GameRun& run) {
  ResultPanel& result = *UIManager::Instance().ResultPanel;
  result.OpenPanel();
  run.Frame();
  return result;
}

TEST(HeartFlight, EachPaymentFliesItsCopiesFromItsOwnButtonAndPaysOnce) {
  for (bool video : {false, true}) {
    GameRun run(2);
    run.Record().Coin = 7;
    ResultPanel& result = OpenResult(run);
    eng::Button& source = video ? *result.Btn_Ad : *result.Btn;
    eng::Button& other = video ? *result.Btn : *result.Btn_Ad;
    eng::Vec3 home = result.Coin->GetTransform().Position();
    result.FlytoCoin(video);
    auto copies = Copies(source);
    ASSERT_EQ(copies.size(), video ? 10u : 5u);
    EXPECT_TRUE(Copies(other).empty());
    for (auto* copy : copies) EXPECT_EQ(copy->GetTransform().Position(), source.GetTransform().Position());
    EXPECT_FALSE(result.Btn->Enabled());
    EXPECT_FALSE(result.Btn_Ad->Enabled());

    run.Run(1.05f);  // burst, then flight: arrived and gone
    EXPECT_TRUE(Copies(source).empty());
    EXPECT_EQ(run.Record().Coin, 7);  // paid only after the shake
    run.Run(0.5f);
    EXPECT_EQ(run.Record().Coin, video ? 27 : 17);
    EXPECT_EQ(result.Coin->GetTransform().Position(), home);  // the shake ends where it began
    std::set<std::string> shown;
    for (int i = 0; i < 30; ++i) {
      run.Frame();
      shown.insert(result.CoinNum->Text());
    }
    EXPECT_EQ(result.CoinNum->Text(), video ? "27" : "17");
    EXPECT_GT(shown.size(), 2u) << "the label counts up rather than jumping";
  }
}

// A video's reward that arrives while the plain batch flies starts a batch of its own.
TEST(HeartFlight, OverlappingBatchesBothPayAndLeaveTheIconInPlace) {
  GameRun run(2);
  run.Record().Coin = 0;
  ResultPanel& result = OpenResult(run);
  eng::Vec3 home = result.Coin->GetTransform().LocalPosition();
  result.FlytoCoin(false);
  run.Run(0.25f);
  result.FlytoCoin(true);  // its shake starts while the first one still shakes the icon
  run.Run(1.6f);           // both batches have landed and shaken
  EXPECT_EQ(run.Record().Coin, 30);
  EXPECT_EQ(result.Coin->GetTransform().LocalPosition(), home);
}

TEST(HeartFlight, BurstOffsetsStayWithinBeginAndStopOverManySeeds) {
  struct Bounds {
    int begin, stop;
  };
  for (Bounds b : {Bounds{-100, 100}, Bounds{3, 5}}) {
    GameRun run(2);
    ResultPanel& result = OpenResult(run);
    result.Begin = b.begin;
    result.Stop = b.stop;
    std::set<int> seen;
    for (std::uint64_t seed = 1; seed <= 150; ++seed) {
      eng::Random::Seed(seed);
      bool video = seed % 2 == 0;
      result.FlytoCoin(video);
      run.Frame(0.5f);  // the burst's whole duration: each copy rests on its offset
      auto copies = Copies(video ? *result.Btn_Ad : *result.Btn);
      ASSERT_EQ(copies.size(), video ? 10u : 5u);
      for (auto* copy : copies) {
        eng::Vec3 p = copy->GetTransform().LocalPosition();
        for (float v : {p.x, p.y}) {
          EXPECT_EQ(v, static_cast<float>(static_cast<int>(v))) << "a whole number";
          EXPECT_GE(v, b.begin);
          EXPECT_LT(v, b.stop);
          seen.insert(static_cast<int>(v));
        }
        eng::Destroy(*copy);  // its flight ends here, unpaid; the next batch is on its own
      }
    }
    EXPECT_TRUE(seen.count(b.begin)) << "the lowest offset is drawn";
    EXPECT_TRUE(seen.count(b.stop - 1)) << "the highest offset is drawn";
    EXPECT_FALSE(seen.count(b.stop));
  }
}

TEST(HeartFlight, ReopeningSwitchesBothButtonsOnAndShowsTheCountAtOnce) {
  GameRun run(2);
  ResultPanel& result = OpenResult(run);
  result.FlytoCoin(false);
  run.Run(0.3f);
  result.ClosePanel();
  run.Record().Coin = 55;
  result.OpenPanel();
  EXPECT_TRUE(result.Btn->Enabled());
  EXPECT_TRUE(result.Btn_Ad->Enabled());
  EXPECT_EQ(result.CoinNum->Text(), "55");
  EXPECT_TRUE(result.TX_Open->IsPlaying());
}

// ---- sound settings ----

float CategoryVolume(const char* name) { return eng::Audio().GetCategory(name)->Volume(); }
float ShippedVolume(const char* name) {
  for (const auto& [category, volume] : eng::AudioItems::Load().categories)
    if (category == name) return volume;
  return -1;
}

TEST(SoundSettings, StepsAndMutesAreSavedAndHeardAtOnce) {
  GameRun run(2);
  SettingsPanel& settings = *run.App().Engine().GetWorld().FindObject("Settings")->GetComponent<SettingsPanel>();
  const bool banner = ADInterface::Instance().canLoopBanner;
  EXPECT_FLOAT_EQ(CategoryVolume("Music"), ShippedVolume("Music")) << "untouched settings play as shipped";
  run.Click(*settings.Btn_Settings);
  ASSERT_TRUE(settings.IsOpen());
  EXPECT_EQ(settings.MusicValue->Text(), "10");
  EXPECT_FALSE(settings.Btn_MusicUp->Interactable()) << "already at the top";
  run.Click(*settings.Btn_MusicDown);
  run.Click(*settings.Btn_MusicDown);
  EXPECT_EQ(settings.MusicValue->Text(), "8");
  EXPECT_EQ(eng::Prefs::GetInt("MusicLevel", -1), 8);
  EXPECT_FLOAT_EQ(CategoryVolume("Music"), ShippedVolume("Music") * 0.8f);
  run.Click(*settings.Btn_SoundMute);
  EXPECT_EQ(settings.SoundMuteText->Text(), SettingsPanel::kMuteOn);
  EXPECT_FLOAT_EQ(CategoryVolume("Sound"), 0);
  EXPECT_FLOAT_EQ(CategoryVolume("Music"), ShippedVolume("Music") * 0.8f) << "each channel on its own";
  run.Click(*settings.Btn_SoundMute);
  EXPECT_EQ(settings.SoundMuteText->Text(), SettingsPanel::kMuteOff);
  EXPECT_FLOAT_EQ(CategoryVolume("Sound"), ShippedVolume("Sound"));
  // The window covers the level select: its buttons cannot be pressed through it.
  EXPECT_EQ(eng::ui::WhyClickIgnored("LevelPanel/Btn"), eng::ui::ClickRefusal::Covered);
  run.Click(*settings.Btn_Close);
  EXPECT_FALSE(settings.IsOpen());
  EXPECT_TRUE(UIManager::Instance().LevelPanel->m_IsShowing);
  EXPECT_EQ(ADInterface::Instance().canLoopBanner, banner) << "not a panel hand-over";
}

TEST(SoundSettings, StoredSettingsApplyWhenTheGameStarts) {
  struct Case {
    int musicLevel, soundLevel, soundMute;
    float music, sound;  // of the shipped volume
  } cases[] = {
      {3, 10, 1, 0.3f, 0}, {42, -3, 0, 1, 0},  // a hand-edited file: the nearest end
  };
  for (const Case& c : cases) {
    GameRun run(2, LIECHAT_TEST_CONTENT, [&] {
      eng::Prefs::SetInt("MusicLevel", c.musicLevel);
      eng::Prefs::SetInt("SoundLevel", c.soundLevel);
      eng::Prefs::SetInt("SoundMute", c.soundMute);
    });
    EXPECT_FLOAT_EQ(CategoryVolume("Music"), ShippedVolume("Music") * c.music) << c.musicLevel;
    EXPECT_FLOAT_EQ(CategoryVolume("Sound"), ShippedVolume("Sound") * c.sound) << c.soundLevel;
  }
}

// ---- the end cards' line ----

// The card quotes the NPC's last line only when the level ended on a line of
// the card's kind; a card opened otherwise keeps the scene's words.
TEST(EndingCards, QuoteTheLineThatEndedTheLevelThatWay) {
  GameRun run(1);
  WinPanel& win = *UIManager::Instance().WinPanel;
  FailPanel& fail = *UIManager::Instance().FailPanel;
  ASSERT_TRUE(win.Quote && fail.Quote);
  win.OpenPanel();
  const std::string winScene = win.Quote->Text();
  EXPECT_EQ(winScene, "对方没有起疑，这次聊天很顺利。");
  win.ClosePanel();

  ChatUIpanel& chat = run.Chat();
  chat.OpenPanel();
  run.BeginChat();
  run.Click(*chat.Btn_Select2);  // "还没吃" is answered "骗人，你在打游戏！", which loses
  run.Run(4.4f);
  ASSERT_TRUE(fail.m_IsShowing);
  EXPECT_EQ(fail.Quote->Text(), "测试妈妈：“骗人，你在打游戏！”");
  win.OpenPanel();  // not how a level ends: the last line lost it
  EXPECT_EQ(win.Quote->Text(), winScene);
}

// ---- the start screen ----

class StartScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir_ = std::filesystem::temp_directory_path() / ("liechat-start-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir_);
    AppOptions options;
    options.overlays = {LIECHAT_TEST_CONTENT};
    options.dataDir = dataDir_.string();
    options.seed = 1;
    app_ = std::make_unique<GameApp>(options);  // the build settings are read afresh after this
  }
  void TearDown() override {
    app_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
  }
  void Run(float seconds) {
    double until = app_->Engine().Now() + seconds;
    while (app_->Engine().Now() < until - 1e-6) app_->RunFrame(1.0f / 60);
  }
  void Say(const char* value) {
    app_->Engine().PostHostMessage("PlatformSetting", "IsShowCompanyInfo", value);
    app_->RunFrame(1.0f / 60);
  }
  eng::SceneObject* Info() { return eng::ui::FindByPath("UIStartPanel/obj_Info", true); }

  std::filesystem::path dataDir_;
  std::unique_ptr<GameApp> app_;
};

TEST_F(StartScreen, ThePublisherBlockFollowsTheSettingUntilTheSceneChanges) {
  BuildSetting::Instance().showCompanyInfo = false;
  std::size_t before = BuildSetting::Instance().EventChangeCount();
  app_->Start();
  ASSERT_NE(Info(), nullptr);
  EXPECT_FALSE(Info()->ActiveSelf());
  EXPECT_EQ(BuildSetting::Instance().EventChangeCount(), before + 1);
  Run(1.0f);
  EXPECT_FALSE(Info()->ActiveSelf()) << "hidden for as long as nothing says otherwise";
  Say("true");
  EXPECT_TRUE(Info()->ActiveSelf());
  Say("false");
  EXPECT_FALSE(Info()->ActiveSelf());
  Say("true");
  EXPECT_TRUE(Info()->ActiveSelf());

  int errors = 0;
  int sink = eng::Log::AddSink([&](eng::LogLevel level, std::string_view) { errors += level == eng::LogLevel::Error; });
  Run(2.0f);  // past 3 s: the game scene has replaced the start scene
  EXPECT_EQ(app_->Engine().GetWorld().LoadedBuildIndex(), 1);
  EXPECT_EQ(eng::FindFirst<UIStartPanel>(), nullptr);
  EXPECT_EQ(BuildSetting::Instance().EventChangeCount(), before);
  Say("false");
  Say("true");
  EXPECT_TRUE(BuildSetting::Instance().showCompanyInfo);
  eng::Log::RemoveSink(sink);
  EXPECT_EQ(errors, 0);
}

TEST_F(StartScreen, ShownFromTheStartWhenTheBuildSettingSaysSo) {
  BuildSetting::Instance().showCompanyInfo = true;
  app_->Start();
  ASSERT_NE(Info(), nullptr);
  EXPECT_TRUE(Info()->ActiveSelf());
}

}  // namespace
