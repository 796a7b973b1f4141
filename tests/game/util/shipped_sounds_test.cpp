// The shipped audio list must name a playable clip for every sound and music
// id the game asks for; a missing or broken one is only silence at run time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_items.h"
#include "engine/base/resources.h"
#include "util/sound/MusicName.h"
#include "util/sound/SoundName.h"

namespace {

struct Expected {
  std::string id;
  std::string category;
  bool loop;
};

// Every id the game plays, taken from the game's own names.
std::vector<Expected> GameIds() {
  std::vector<Expected> out;
  for (auto s : {SoundName::click, SoundName::love, SoundName::lose, SoundName::notice, SoundName::win,
                 SoundName::click0, SoundName::explode}) {
    out.push_back({std::string(Name(s)), "Sound", false});
  }
  out.push_back({std::string(Name(MusicName::bg)), "Music", true});
  return out;
}

class ShippedSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    auto root = eng::Resources::FindBuiltinRootFromExecutable();
    ASSERT_FALSE(root.empty()) << "no content root next to the test executable";
    eng::Resources::ClearOverlays();
    eng::Resources::SetBuiltinRoot(root);
  }
};

TEST_F(ShippedSounds, EveryGameIdHasAClipOfItsCategory) {
  auto items = eng::AudioItems::Load();
  for (const auto& want : GameIds()) {
    SCOPED_TRACE(want.id);
    ASSERT_FALSE(want.id.empty());
    const auto* item = items.Find(want.id);
    ASSERT_NE(item, nullptr) << "not in Audio/AudioItems.json";
    EXPECT_EQ(item->category, want.category);
    EXPECT_EQ(item->loop, want.loop);

    auto file = eng::Resources::Find(item->file);
    ASSERT_TRUE(file) << item->file << " is not in the content root";
    auto length = eng::ClipLength(file->Read());
    ASSERT_TRUE(length) << file->Name() << " is not a WAV or Ogg Vorbis file the player reads";
    EXPECT_GT(*length, 0.0f) << file->Name();
  }
}

}  // namespace
