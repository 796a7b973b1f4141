// SDL_mixer keeps a channel's pause as the SDL_GetTicks() value of the moment,
// so a pause while that clock reads 0 (the first millisecond after SDL starts
// it, or when the 32-bit count wraps) would be taken for no pause at all. A
// fast machine reaches the first pause of a test inside that millisecond.
//
// This program stands in for SDL's clock: its SDL_GetTicks and SDL_Delay take
// the place of SDL's for the libraries it loads (SDL_mixer among them), so the
// clock can be held at 0 until someone waits. It is a program of its own so
// that no other test runs on this clock.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>

#include "engine/audio/sdl/sdl_audio.h"
#include "engine/base/resources.h"
#include "tests/support/sdl_env.h"

namespace {
std::atomic<bool> g_clockAtZero{false};
}  // namespace

extern "C" Uint32 SDL_GetTicks(void) { return g_clockAtZero ? 0 : static_cast<Uint32>(SDL_GetTicks64()); }
// Waiting lets the clock run on.
extern "C" void SDL_Delay(Uint32 ms) {
  g_clockAtZero = false;
  usleep(ms * 1000);
}

namespace eng {
namespace {

class SdlClockTest : public ::testing::Test {
 protected:
  SdlClockTest() {
    fronttest::UseHeadlessSdl();
    Resources::SetBuiltinRoot(LIECHAT_FRONTEND_FIXTURES);
    Resources::ClearOverlays();
    audio = std::make_unique<SdlAudio>(AudioItems::Load());
  }
  ~SdlClockTest() override { g_clockAtZero = false; }

  int Channel(std::string_view id) const {
    for (const auto& i : audio->Instances())
      if (i.id == id) return i.channel;
    return -1;
  }

  std::unique_ptr<SdlAudio> audio;
};

TEST_F(SdlClockTest, APauseWhileTheMixersClockReadsZeroStillPauses) {
  audio->PlaySound("tone", nullptr, 1, 0, 0);  // loads the clips' decoder before the clock stops
  audio->StopAll(0);

  g_clockAtZero = true;
  audio->PauseCategory("Sound", 0);
  audio->PlaySound("hum", nullptr, 1, 0, 0);
  ASSERT_GE(Channel("hum"), 0);
  EXPECT_TRUE(Mix_Paused(Channel("hum"))) << "a sound started in a paused category";

  audio->ResumeCategory("Sound", 0);
  g_clockAtZero = true;
  audio->PauseAll(0);
  EXPECT_TRUE(Mix_Paused(Channel("hum"))) << "a playing sound paused";
  audio->ResumeAll(0);
  EXPECT_FALSE(Mix_Paused(Channel("hum")));
}

}  // namespace
}  // namespace eng
