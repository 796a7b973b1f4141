// The sound front on the silent toolkit: ids, volumes, parents, names.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/silent/silent_audio.h"
#include "engine/engine.h"
#include "util/sound/AudioManager.h"

namespace {

class SoundFront : public ::testing::Test {
 protected:
  // Builds a small item list in memory. The category volumes, 0.6 for Music and 0.8 for Sound, are
  // the numbers that the volume checks below work from.
  SoundFront()
      : audio(eng::AudioItems::FromJson(nlohmann::json::parse(R"({
          "categories": {"Music": 0.6, "Sound": 0.8},
          "items": [{"id": "click0", "file": "a.wav", "category": "Sound"},
                    {"id": "win", "file": "b.wav", "category": "Sound"},
                    {"id": "bg", "file": "c.wav", "category": "Music", "loop": true}]})"),
                                        "test items")) {
    // The toolkit in use is global. Setting a new one hands back the old one, which is kept for
    // the destructor to restore.
    previous = eng::SetAudioToolkit(&audio);
    // The registry can already hold the type from an earlier test in the same process, so it is
    // registered only when the lookup fails.
    if (!eng::Registry::Find("AudioManager")) eng::Registry::Register<AudioManager>("AudioManager");
    manager = &eng::CreateObject("AudioPool").AddComponent<AudioManager>();
  }
  // Members are destroyed in reverse order, audio before engine, so the global must stop pointing
  // at audio here, before the engine takes its objects down.
  ~SoundFront() override { eng::SetAudioToolkit(previous); }

  eng::Engine engine;
  eng::SilentAudio audio;
  eng::AudioToolkit* previous = nullptr;
  AudioManager* manager = nullptr;
};

TEST_F(SoundFront, NamedSoundsPlayUnderThePoolAtFullOrHalfVolume) {
  AudioManager::Instance().PlaySound(SoundName::click0, true);
  AudioManager::Instance().PlaySound(SoundName::win, false);
  auto playing = audio.Instances();
  ASSERT_EQ(playing.size(), 2u);
  EXPECT_EQ(playing[0].id, "click0");
  EXPECT_FLOAT_EQ(playing[0].volume, 1.0f);
  // Sounds are attached to the transform of the manager's own object.
  EXPECT_EQ(playing[0].parent, &manager->Object().GetTransform());
  EXPECT_EQ(playing[1].id, "win");
  EXPECT_FLOAT_EQ(playing[1].volume, 0.5f);
  // 0.5 for the half-volume sound times 0.8 for its category gives 0.4.
  EXPECT_FLOAT_EQ(playing[1].EffectiveVolume(), 0.4f);  // scaled by the Sound category
}

TEST_F(SoundFront, EmptyNamesDoNothingAndStopPassesAnyTextOn) {
  manager->PlaySoundByName("");
  manager->PlayMusicByName("");
  EXPECT_TRUE(audio.Instances().empty());
  manager->PlaySoundByName("click0");
  manager->StopSoundByName("not-a-sound");  // handed on unchanged; stops nothing
  EXPECT_EQ(audio.CountPlaying("click0"), 1);
  manager->StopSoundByName("click0");
  EXPECT_EQ(audio.CountPlaying("click0"), 0);
  // An unknown id is an error when playing, unlike an empty name, which is ignored, and unlike
  // stopping, which accepts any text.
  EXPECT_THROW(manager->PlaySoundByName("Click0"), std::invalid_argument);  // letter case matters
}

TEST_F(SoundFront, MusicAndVolumesLiveInTheToolkit) {
  manager->PlayMusic(MusicName::bg);
  EXPECT_EQ(audio.MusicId(), "bg");
  // The manager reports the volume of the Music category, here still the 0.6 from the item list.
  EXPECT_FLOAT_EQ(manager->MusicVolume(), 0.6f);
  manager->SetMusicVolume(0.3f);
  EXPECT_FLOAT_EQ(manager->MusicVolume(), 0.3f);
  // The music was started before the volume changed, so this shows that the category's volume is
  // applied to sounds already playing.
  EXPECT_FLOAT_EQ(audio.Instances()[0].EffectiveVolume(), 0.3f);  // applied at once
  manager->SetSoundVolume(0.3f);
  EXPECT_FLOAT_EQ(manager->SoundVolume(), 0.3f);
  manager->StopMusic();
  EXPECT_EQ(audio.MusicId(), "");
}

TEST(SoundNames, EveryNameReadsBackAsItsValue) {
  // The position in this array is the enumerator's number, so reordering SoundName breaks the test
  // even if every name still parses.
  const char* names[] = {"click", "love", "lose", "notice", "win", "click0", "explode"};
  for (int v = 0; v < 7; ++v) {
    EXPECT_EQ(Name(static_cast<SoundName>(v)), names[v]);
    EXPECT_EQ(ParseSoundName(names[v]), static_cast<SoundName>(v));
  }
  EXPECT_EQ(ParseSoundName("CLICK"), std::nullopt);
  EXPECT_EQ(ParseMusicName("bg"), MusicName::bg);
  EXPECT_EQ(ParseMusicName("Bg"), std::nullopt);
}

}  // namespace
