// The SDL_mixer toolkit on SDL's dummy audio driver: channels, volumes and
// pauses are read back from the mixer itself.
#include "engine/audio/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/scene/frame_loop.h"
#include "tests/support/sdl_env.h"

namespace eng {
namespace {

// The mixer counts volume in whole steps from 0 to MIX_MAX_VOLUME, which is 128. For example 0.5 *
// 0.8 = 0.4 gives 51.2, rounded to 51.
int MixerVolume(float v) { return static_cast<int>(std::lround(v * MIX_MAX_VOLUME)); }

// Opens a fresh SdlAudio for each test. Only one may be open at a time, so it has to be destroyed
// before the next test makes its own, which the unique_ptr sees to.
class SdlAudioTest : public ::testing::Test {
 protected:
  SdlAudioTest() {
    // Comes first, because the driver must be chosen before SdlAudio opens the device.
    fronttest::UseHeadlessSdl();
    Resources::SetBuiltinRoot(LIECHAT_FRONTEND_FIXTURES);
    Resources::ClearOverlays();
    audio = std::make_unique<SdlAudio>(AudioItems::Load());
    audio->AddObserver([this](std::string_view kind, std::string_view rest) {
      reports.push_back(std::string(kind) + " " + std::string(rest));
    });
  }

  // Copies the list into `instances` and returns a pointer into that copy. The next Find() or
  // Channel() call replaces the copy, so use the result at once and do not keep it.
  const SdlAudio::Instance* Find(std::string_view id) const {
    for (const auto& i : (instances = audio->Instances()))
      if (i.id == id) return &i;
    return nullptr;
  }
  // Gives -1 both for an id that is not playing and for one that is listed but has no channel yet.
  // A test that must tell them apart checks Find() as well.
  int Channel(std::string_view id) const {
    const SdlAudio::Instance* i = Find(id);
    return i ? i->channel : -1;
  }

  std::unique_ptr<SdlAudio> audio;
  std::vector<std::string> reports;
  mutable std::vector<SdlAudio::Instance> instances;
};

// Without a sound card, ALSA reports each step of each device it fails to
// open on stderr; opening the device says nothing there (the caller logs the
// one line). Run in a child, whose stderr is a file.
TEST(SdlAudioWithoutDevice, LeavesStderrQuiet) {
  // Built before the fork, so parent and child agree on the name although their process ids
  // differ.
  const auto err = std::filesystem::temp_directory_path() / ("liechat-alsa-" + std::to_string(::getpid()));
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports through its exit code: 0 when opening threw as expected, 3 when a device
  // opened, 4 when stderr could not be redirected. It leaves with _exit() so that it neither runs
  // the parent's exit handlers nor flushes its copies of buffered output.
  if (child == 0) {
    int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Descriptor 2 itself is replaced, since a C library writes to it directly and redirecting
    // std::cerr would not catch that.
    if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(4);
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("ALSA_CARD", "liechat-no-such-card", 1);
    Resources::SetBuiltinRoot(LIECHAT_FRONTEND_FIXTURES);
    try {
      SdlAudio audio(AudioItems::Load());
      ::_exit(3);  // a device opened after all
    } catch (const std::exception&) {
      ::_exit(0);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  // Removed before the checks, so a failed or skipped test leaves no file behind.
  std::filesystem::remove(err);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "this machine opened an ALSA device";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(text.str(), "");
}

TEST_F(SdlAudioTest, ASoundPlaysOnAChannelOfItsOwnAtItsVolumeTimesItsCategorys) {
  audio->PlaySound("tone", nullptr, 0.5f, 0, 0);
  int channel = Channel("tone");
  ASSERT_GT(channel, SdlAudio::kMusicChannel);
  EXPECT_TRUE(Mix_Playing(channel));
  // A volume of -1 makes Mix_Volume() return the current value without changing it.
  EXPECT_EQ(Mix_Volume(channel, -1), MixerVolume(0.5f * 0.8f));
  EXPECT_EQ(reports, (std::vector<std::string>{"sound tone 0.5"}));

  audio->PlaySound("tone", nullptr, 1, 0, 0);
  EXPECT_EQ(audio->CountPlaying("tone"), 2);
  audio->Stop("tone");
  EXPECT_EQ(audio->CountPlaying("tone"), 0);
  // The channel number was kept from before the stop, so this asks the mixer itself and not the
  // toolkit's list.
  EXPECT_FALSE(Mix_Playing(channel));
}

TEST_F(SdlAudioTest, UnknownIdsAndUnreadableClipsPlayNothing) {
  LogCapture log;
  audio->PlaySound("nope", nullptr, 1, 0, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no audio item \"nope\""));
  audio->PlaySound("ghost", nullptr, 1, 0, 0);
  audio->PlaySound("ghost", nullptr, 1, 0, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Sounds/missing.wav"));
  // One warning is for "nope" and one for the first play of "ghost"; the second play of "ghost"
  // adds none.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2) << "the unreadable clip is reported once";
  EXPECT_TRUE(audio->Instances().empty());
  // The item exists, so its plays are reported as the silent toolkit does.
  EXPECT_EQ(reports, (std::vector<std::string>{"sound ghost 1", "sound ghost 1"}));
}

TEST_F(SdlAudioTest, MusicHasTheReservedChannelAndANewTrackReplacesTheOld) {
  // A sound goes first, so the test fails if sounds can take the channel reserved for music while
  // it is free.
  audio->PlaySound("hum", nullptr, 1, 0, 0);
  audio->PlayMusic("theme", nullptr, 1, 0, 0);
  EXPECT_EQ(Channel("theme"), SdlAudio::kMusicChannel);
  EXPECT_NE(Channel("hum"), SdlAudio::kMusicChannel);
  audio->PlayMusic("theme2", nullptr, 1, 0, 0);
  EXPECT_EQ(audio->MusicId(), "theme2");
  EXPECT_EQ(Find("theme"), nullptr);
  EXPECT_EQ(Channel("theme2"), SdlAudio::kMusicChannel);
  EXPECT_EQ(Mix_Volume(SdlAudio::kMusicChannel, -1), MixerVolume(0.5f));
  EXPECT_EQ(reports, (std::vector<std::string>{"sound hum 1", "music theme", "music theme2"}));
}

// A voice is heard only when no reason to pause it is left. Resuming a category does not undo
// PauseAll(), and resuming the music does not undo a pause of the category it belongs to;
// ResumeAll() clears every reason.
TEST_F(SdlAudioTest, PausesFollowEveryReasonToPause) {
  struct Case {
    const char* what;
    std::function<void(SdlAudio&)> act;
    bool soundPaused, musicPaused;
  } cases[] = {
      {"sound category", [](SdlAudio& a) { a.PauseCategory("Sound", 0); }, true, false},
      {"music", [](SdlAudio& a) { a.PauseMusic(0); }, false, true},
      {"all", [](SdlAudio& a) { a.PauseAll(0); }, true, true},
      {"all, then one category back",
       [](SdlAudio& a) {
         a.PauseAll(0);
         a.ResumeCategory("Sound", 0);
       },
       true, true},
      {"music's category, then the music back",
       [](SdlAudio& a) {
         a.PauseCategory("Music", 0);
         a.ResumeMusic(0);
       },
       false, true},
      {"everything, then all back",
       [](SdlAudio& a) {
         a.PauseCategory("Sound", 0);
         a.PauseMusic(0);
         a.PauseAll(0);
         a.ResumeAll(0);
       },
       false, false},
  };
  for (const auto& c : cases) {
    // StopAll() alone would not be enough between cases: a paused category stays paused with
    // nothing playing, and the next case's sounds would start paused.
    audio->ResumeAll(0);
    audio->StopAll(0);
    audio->PlaySound("hum", nullptr, 1, 0, 0);
    audio->PlayMusic("theme", nullptr, 1, 0, 0);
    c.act(*audio);
    // The mixer's own state and the toolkit's list are both checked, as they could drift apart.
    EXPECT_EQ(Mix_Paused(Channel("hum")) != 0, c.soundPaused) << c.what;
    EXPECT_EQ(Mix_Paused(SdlAudio::kMusicChannel) != 0, c.musicPaused) << c.what;
    EXPECT_EQ(Find("hum")->paused, c.soundPaused) << c.what;
    EXPECT_EQ(Find("theme")->paused, c.musicPaused) << c.what;
  }
}

// The pause belongs to the category and not to the sounds playing when it was made, so it also
// holds one started later.
TEST_F(SdlAudioTest, ASoundStartedWhileItsCategoryIsPausedStartsPaused) {
  audio->PauseCategory("Sound", 0);
  audio->PlaySound("hum", nullptr, 1, 0, 0);
  EXPECT_TRUE(Mix_Paused(Channel("hum")));
  audio->ResumeCategory("Sound", 0);
  EXPECT_FALSE(Mix_Paused(Channel("hum")));
}

// In mixer steps, "hum" stays at 51 (0.5 * 0.8) until the new volume is applied and then goes to
// 16 (0.5 * 0.25). The "tone" started afterwards is at 32 from the beginning.
TEST_F(SdlAudioTest, ACategorysNewVolumeReachesWhatPlaysWhenApplied) {
  audio->PlaySound("hum", nullptr, 0.5f, 0, 0);
  AudioCategory& sound = *audio->GetCategory("Sound");
  sound.SetVolume(0.25f);
  EXPECT_EQ(Mix_Volume(Channel("hum"), -1), MixerVolume(0.5f * 0.8f)) << "not before it is applied";
  audio->ApplyCategoryVolume(sound);
  EXPECT_EQ(Mix_Volume(Channel("hum"), -1), MixerVolume(0.5f * 0.25f));
  audio->PlaySound("tone", nullptr, 1, 0, 0);
  EXPECT_EQ(Mix_Volume(Channel("tone"), -1), MixerVolume(0.25f));
}

// The play is reported when it is asked for, but it has no channel until its 0.5 s are over. The
// steps are 0.3 s, then 1.0 s that does not count because of the pause, then 0.3 s, which makes
// 0.6 s.
TEST_F(SdlAudioTest, ADelayedSoundTakesAChannelWhenItsDelayHasPassed) {
  audio->PlaySound("tone", nullptr, 1, 0.5f, 0);
  EXPECT_EQ(reports, (std::vector<std::string>{"sound tone 1"}));
  ASSERT_NE(Find("tone"), nullptr);
  EXPECT_EQ(Channel("tone"), -1);
  audio->Advance(0.3f);
  EXPECT_EQ(Channel("tone"), -1);
  audio->PauseAll(0);
  audio->Advance(1.0f);
  EXPECT_EQ(Channel("tone"), -1) << "a paused delay does not run";
  audio->ResumeAll(0);
  audio->Advance(0.3f);
  ASSERT_GE(Channel("tone"), 0);
  EXPECT_TRUE(Mix_Playing(Channel("tone")));
}

TEST_F(SdlAudioTest, AStartOffsetPlaysTheRestOfTheClip) {
  audio->PlaySound("tone", nullptr, 1, 0, 0);
  // Read while the sound still plays: after StopAll() the id has no channel to look the chunk up
  // by. `alen` is the length of the sound data in bytes.
  Uint32 whole = Mix_GetChunk(Channel("tone"))->alen;
  audio->StopAll(0);
  audio->PlaySound("tone", nullptr, 1, 0, 1.0f);  // a quarter into a four-second clip
  ASSERT_GE(Channel("tone"), 0);
  // Starting 1 s into 4 s leaves three quarters of the bytes. The tolerance of one percent leaves
  // room for rounding.
  EXPECT_NEAR(Mix_GetChunk(Channel("tone"))->alen, whole * 3 / 4.0, whole / 100.0);
  audio->StopAll(0);
  audio->PlaySound("tone", nullptr, 1, 0, 9.0f);  // past its end
  EXPECT_EQ(Find("tone"), nullptr);
}

TEST_F(SdlAudioTest, ASoundStopsWithItsParent) {
  Engine engine;
  SceneObject& pool = engine.GetWorld().CreateObject("AudioPool");
  audio->PlaySound("hum", &pool.GetTransform(), 1, 0, 0);
  // Remembered now, because Find() no longer returns the sound once its parent is gone.
  int channel = Channel("hum");
  ASSERT_GE(channel, 0);
  engine.GetWorld().Destroy(pool);
  EXPECT_EQ(Find("hum"), nullptr);
  // The list forgets the sound at once, while the mixer's channel is checked only after the next
  // Advance().
  audio->Advance(0.016f);
  EXPECT_FALSE(Mix_Playing(channel));
}

// The track stops being the current music as soon as the fade is asked for, so a new one can start
// before the 0.5 s are over.
TEST_F(SdlAudioTest, AFadingStopIsNoLongerPlayingForTheGame) {
  audio->PlayMusic("theme", nullptr, 1, 0, 0);
  audio->StopMusic(0.5f);
  EXPECT_EQ(audio->MusicId(), "");
  audio->PlayMusic("theme2", nullptr, 1, 0, 0);
  EXPECT_EQ(audio->MusicId(), "theme2");
}

// Every item the game ships loads and plays through the mixer.
TEST(SdlAudioShipped, EveryShippedItemPlays) {
  fronttest::UseHeadlessSdl();
  Resources::SetBuiltinRoot(LIECHAT_SHIPPED_CONTENT);
  Resources::ClearOverlays();
  AudioItems items = AudioItems::Load();
  ASSERT_FALSE(items.items.empty());
  SdlAudio audio(items);
  LogCapture log;
  for (const auto& item : items.items) {
    audio.PlaySound(item.id, nullptr, 1, 0, 0);
    EXPECT_EQ(audio.CountPlaying(item.id), 1) << item.id << " from " << item.file;
    // Stopping each item before the next keeps the test from needing as many channels as there are
    // items.
    audio.StopAll(0);
  }
  // A clip that cannot be read is a warning and not an exception, so the log has to be checked
  // too. The first line is shown only if there is one.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0) << (log.Lines().empty() ? "" : log.Lines().front().text);
}

TEST(SdlAudioDevice, OnlyOneOpensAtATimeAndAMissingDeviceIsAnError) {
  fronttest::UseHeadlessSdl();
  Resources::SetBuiltinRoot(LIECHAT_FRONTEND_FIXTURES);
  {
    SdlAudio first(AudioItems::Load());
    // The second one is refused while `first` is alive; the block then closes `first` before the
    // driver is changed.
    EXPECT_THROW(SdlAudio second(AudioItems::Load()), std::logic_error);
  }
  // Copied into a string, because the pointer from getenv() may no longer be valid after setenv().
  std::string driver = getenv("SDL_AUDIODRIVER");
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_THROW(SdlAudio none(AudioItems::Load()), std::runtime_error);
  setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  EXPECT_NO_THROW(SdlAudio again(AudioItems::Load())) << "the failed one left nothing open";
}

// A window opens the device after its first frame: what the game played
// before then waits, and starts once the device is there.
TEST(SdlAudioDevice, PlaysWaitForADeviceOpenedLater) {
  fronttest::UseHeadlessSdl();
  Resources::SetBuiltinRoot(LIECHAT_FRONTEND_FIXTURES);
  SdlAudio audio(AudioItems::Load(), SdlAudio::Deferred{});
  audio.PlayMusic("theme", nullptr, 1, 0, 0);
  audio.PlaySound("tone", nullptr, 1, 0, 0);
  // Half a second passes without a device, and neither play may be lost or given a channel.
  audio.Advance(0.5f);
  EXPECT_EQ(audio.MusicId(), "theme");
  EXPECT_EQ(audio.CountPlaying("tone"), 1);
  for (const auto& i : audio.Instances()) EXPECT_EQ(i.channel, -1) << i.id << " has no device to play on yet";
  audio.OpenDevice();
  // The waiting plays get their channels in the first Advance() after the device has opened.
  audio.Advance(0.016f);
  ASSERT_EQ(audio.Instances().size(), 2u);
  for (const auto& i : audio.Instances()) {
    ASSERT_GE(i.channel, 0) << i.id;
    EXPECT_TRUE(Mix_Playing(i.channel)) << i.id;
  }
  // The music was asked for first, so it is first in the list.
  EXPECT_EQ(audio.Instances()[0].channel, SdlAudio::kMusicChannel);
}

// Without a device nothing waits for ever: a run without sound holds no voices.
TEST(SdlAudioDevice, AFailedLateOpenDropsWhatWaitedAndPlaysNothing) {
  fronttest::UseHeadlessSdl();
  Resources::SetBuiltinRoot(LIECHAT_FRONTEND_FIXTURES);
  std::string driver = getenv("SDL_AUDIODRIVER");
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    SdlAudio audio(AudioItems::Load(), SdlAudio::Deferred{});
    audio.PlaySound("tone", nullptr, 1, 0, 0);
    EXPECT_THROW(audio.OpenDevice(), std::runtime_error);
    // The failed open does not end the object: it stays usable, drops what was waiting, and takes
    // on no later plays.
    audio.Advance(0.016f);
    EXPECT_TRUE(audio.Instances().empty());
    audio.PlaySound("tone", nullptr, 1, 0, 0);
    EXPECT_TRUE(audio.Instances().empty());
  }
  // Put back so that this check and later tests in the process get a driver that opens.
  setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  EXPECT_NO_THROW(SdlAudio again(AudioItems::Load())) << "the failed one left nothing open";
}

}  // namespace
}  // namespace eng
