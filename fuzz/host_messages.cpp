// Host messages to "PlatformSetting" and "ADInterface" on a headless game:
// any message name and any text, delivered on the main loop between frames.
//
// Input: records of one byte (the object in its low bit, then the message)
// and a line of text; a message byte past the known names takes its name
// from the next line.
#include <cstdint>
#include <exception>
#include <string>

#include "engine/base/resources.h"
#include "fuzz_env.h"
#include "wiring/game_app.h"

namespace {

const char* const kPlatformSetting[] = {
    "SetAllAdsEnable",  "SetAdsDefaultEnable", "SetIsShowMoreGame",    "IsShowCompanyInfo",
    "IsShowOrvelToast", "SetAdChannel",        "SetExchangeCodeState", "SetCompanyInfoState",
};
const char* const kADInterface[] = {"FinishAdvertisement", "FailAdvertisement", "AdGamePause", "AdGameResume"};

}  // namespace

// The small chat asset of the scenario tests: each run loads it, and the shipped one is most of a run's time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  auto chat = eng::ReadWholeFile(LIECHAT_SMALL_CHAT);
  if (chat) fuzzenv::Write(fuzzenv::Content() / "AssetConfig/Chat.json", *chat);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AppOptions options;
  options.overlays = {fuzzenv::Content()};
  options.dataDir = fuzzenv::Data().string();
  options.headless = true;
  options.seed = 1;
  GameApp app(options);
  app.Start();
  app.RunFrame(1.0f / 60);

  fuzzenv::Reader in(data, size);
  for (int n = 0; !in.Empty() && n < 64; ++n) {
    std::uint8_t b = in.Byte();
    bool ad = b & 1;
    std::size_t count = ad ? std::size(kADInterface) : std::size(kPlatformSetting);
    std::size_t pick = (b >> 1) % (count + 1);
    std::string message = pick < count ? (ad ? kADInterface : kPlatformSetting)[pick] : in.Line();
    std::string text = in.Line();
    app.Engine().PostHostMessage(ad ? "ADInterface" : "PlatformSetting", message, text);
    // Now and then let game time pass, so that the ad loops run under what the host set.
    app.RunFrame((b & 0x80) ? 20.0f : 1.0f / 60);
  }
  app.RunFrame(1.0f / 60);
  return 0;
}
