/*
 * Checks the audio layer through the silent toolkit: which sounds are playing, how loud they are
 * and when they end, along with the item list parser, the clip length readers and the
 * current-toolkit setting. The fixture writes short WAV clips to a temporary folder, adds it as a
 * content root beside the committed items and loads a SilentAudio from them. Its tests start
 * sounds, move time on with Advance(), and read the outcome from Instances() and from the lines an
 * observer collects. Small builders make WAV and Ogg data byte by byte, so each expected length
 * follows from numbers in the test. Content roots and the current toolkit are shared by the whole
 * process, so tests that set them also reset them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_items.h"
#include "engine/audio/audio_toolkit.h"
#include "engine/audio/silent/silent_audio.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/scene/frame_loop.h"

namespace {

namespace fs = std::filesystem;
using eng::SilentAudio;

// Appends the value with its lowest byte first, as RIFF files store numbers: 8000 is 0x1F40 and
// becomes 40 1F 00 00.
void Put32(std::string& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void Put16(std::string& b, std::uint16_t v) {
  b.push_back(static_cast<char>(v & 0xff));
  b.push_back(static_cast<char>(v >> 8));
}

// A WAV file: `format` 1 is PCM; `extra` is a chunk placed before "fmt ".
std::string Wav(std::uint32_t dataBytes, std::uint32_t byteRate, std::uint16_t format = 1,
                const std::string& extra = "", bool dataFirst = false) {
  // The playing time is dataBytes / byteRate, so Wav(2000, 8000) lasts 0.25 s.
  std::string fmt;
  fmt += "fmt ";
  // The size of the fields that follow, without the id and the size itself: 2 + 2 + 4 + 4 + 2 + 2
  // = 16 bytes.
  Put32(fmt, 16);
  Put16(fmt, format);
  Put16(fmt, 1);         // channels
  Put32(fmt, byteRate);  // sample rate (8-bit mono: same as the byte rate)
  Put32(fmt, byteRate);
  Put16(fmt, 1);  // block align
  Put16(fmt, 8);  // bits
  std::string data = "data";
  Put32(data, dataBytes);
  // 8-bit PCM samples are unsigned with their middle at 0x80, so this is silence.
  data.append(dataBytes, '\x80');
  std::string body = "WAVE" + extra + (dataFirst ? data + fmt : fmt + data);
  std::string out = "RIFF";
  // The RIFF size counts from "WAVE" to the end and leaves out "RIFF" and these four bytes.
  Put32(out, static_cast<std::uint32_t>(body.size()));
  return out + body;
}

// Builds one RIFF chunk. A chunk of odd length is followed by a zero byte that its size does not
// count: "abc" has size 3 but takes 4 + 4 + 3 + 1 = 12 bytes. A reader that skips only the stated
// size lands one byte early.
std::string Chunk(std::string id, const std::string& bytes) {
  std::string c = std::move(id);
  Put32(c, static_cast<std::uint32_t>(bytes.size()));
  c += bytes;
  if (bytes.size() & 1) c.push_back('\0');
  return c;
}

// The committed fixture names the items; their clips are written here.
class AudioTest : public ::testing::Test {
 protected:
  AudioTest() {
    eng::Log::SetConsoleEnabled(false);
    // The test's name is part of the folder name, so different tests of this fixture run in
    // parallel processes do not write or delete each other's clips.
    clips_ = fs::temp_directory_path() /
             ("liechat-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(clips_ / "Sounds");
    Write("Sounds/bg.wav", Wav(16000, 8000));     // 2 s
    Write("Sounds/click0.wav", Wav(2000, 8000));  // 0.25 s
    Write("Sounds/win.wav", Wav(8000, 8000));     // 1 s
    eng::Resources::AddOverlay(LIECHAT_AUDIO_FIXTURES);
    eng::Resources::AddOverlay(clips_);
    // Both content roots have to be added before this, since Load() looks for the item list in
    // them.
    audio_ = std::make_unique<SilentAudio>(eng::AudioItems::Load());
    // Joins the two parts of a report with a space, which gives lines such as "sound win 0.5" for
    // the tests to compare.
    audio_->AddObserver([this](std::string_view kind, std::string_view rest) {
      lines_.push_back(std::string(kind) + " " + std::string(rest));
    });
  }
  // Takes away the roots before deleting the folder one of them points to, then turns the console
  // log back on for the tests that follow in this process.
  ~AudioTest() override {
    eng::Resources::ClearOverlays();
    fs::remove_all(clips_);
    eng::Log::SetConsoleEnabled(true);
  }
  void Write(const std::string& rel, const std::string& bytes) {
    std::ofstream(clips_ / rel, std::ios::binary) << bytes;
  }
  // Makes a new object on each call, so a test that needs one parent twice keeps the reference.
  eng::Transform& Pool() { return engine_.GetWorld().CreateObject("AudioPool").GetTransform(); }

  // Declared before audio_ and so destroyed after it: playing instances hold pointers to parents
  // that live in this engine's world.
  eng::Engine engine_;
  fs::path clips_;
  std::unique_ptr<SilentAudio> audio_;
  std::vector<std::string> lines_;
};

TEST_F(AudioTest, LoadsItemsAndCategoriesFromTheContentRoots) {
  const auto& items = audio_->Items();
  ASSERT_EQ(items.items.size(), 4u);
  EXPECT_EQ(items.Find("bg")->category, "Music");
  EXPECT_TRUE(items.Find("bg")->loop);
  EXPECT_FALSE(items.Find("click0")->loop);
  EXPECT_EQ(items.Find("Click0"), nullptr);  // ids are case sensitive
  EXPECT_FLOAT_EQ(audio_->GetCategory("Music")->Volume(), 0.6f);
  EXPECT_FLOAT_EQ(audio_->GetCategory("Sound")->Volume(), 1.0f);
  EXPECT_EQ(audio_->GetCategory("Voice"), nullptr);
}

// The effective volume is the instance's own volume times its category's: 0.5 * 1.0 = 0.5 for
// "win" and 1.0 * 0.6 = 0.6 for "bg". The report of a sound carries the asked volume, while the
// report of music carries only the id.
TEST_F(AudioTest, PlaysAtTheAskedVolumeUnderTheParent) {
  eng::Transform& pool = Pool();
  audio_->PlaySound("click0", &pool, 1.0f, 0, 0);
  audio_->PlaySound("win", &pool, 0.5f, 0, 0);
  audio_->PlayMusic("bg", &pool, 1.0f, 0, 0);

  auto playing = audio_->Instances();
  ASSERT_EQ(playing.size(), 3u);
  EXPECT_EQ(playing[0].id, "click0");
  EXPECT_EQ(playing[0].parent, &pool);
  EXPECT_FLOAT_EQ(playing[1].volume, 0.5f);
  EXPECT_FLOAT_EQ(playing[1].EffectiveVolume(), 0.5f);
  EXPECT_TRUE(playing[2].music);
  EXPECT_FLOAT_EQ(playing[2].EffectiveVolume(), 0.6f);  // scaled by the Music category
  EXPECT_EQ(audio_->MusicId(), "bg");
  EXPECT_EQ(lines_, (std::vector<std::string>{"sound click0 1", "sound win 0.5", "music bg"}));

  // The instances live under the parent and go with it.
  engine_.GetWorld().Destroy(pool.Object());
  // There is no Advance() in between: the instances must be gone as soon as their parent is
  // destroyed.
  EXPECT_TRUE(audio_->Instances().empty());
  EXPECT_EQ(audio_->MusicId(), "");
}

// "Click0" differs from a real id only in case. Observers are told nothing about an id that is not
// in the list, so a play is reported only once its item has been found.
TEST_F(AudioTest, AnUnknownIdPlaysNothingAndWarns) {
  eng::LogCapture log;
  audio_->PlaySound("Click0", nullptr, 1.0f, 0, 0);
  audio_->PlayMusic("theme", nullptr, 1.0f, 0, 0);
  EXPECT_TRUE(audio_->Instances().empty());
  EXPECT_TRUE(lines_.empty());
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "\"Click0\""));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "\"theme\""));
}

// SetVolume() changes only the number kept in the category. Sounds already playing take it over in
// ApplyCategoryVolume(), while sounds started later use it from the start.
TEST_F(AudioTest, CategoryVolumeIsReadBackAndAppliedOnRequest) {
  audio_->PlaySound("win", nullptr, 0.5f, 0, 0);
  audio_->PlayMusic("bg", nullptr, 1.0f, 0, 0);
  eng::AudioCategory* sound = audio_->GetCategory("Sound");
  sound->SetVolume(0.3f);
  EXPECT_FLOAT_EQ(sound->Volume(), 0.3f);
  EXPECT_FLOAT_EQ(audio_->GetCategory("Sound")->Volume(), 0.3f);
  EXPECT_FLOAT_EQ(audio_->Instances()[0].EffectiveVolume(), 0.5f);  // not yet applied

  audio_->ApplyCategoryVolume(*sound);
  // 0.5 of its own times the category's new 0.3.
  EXPECT_FLOAT_EQ(audio_->Instances()[0].EffectiveVolume(), 0.15f);
  EXPECT_FLOAT_EQ(audio_->Instances()[1].EffectiveVolume(), 0.6f);  // the music is another category
  audio_->PlaySound("click0", nullptr, 1.0f, 0, 0);
  EXPECT_FLOAT_EQ(audio_->Instances()[2].EffectiveVolume(), 0.3f);

  // Values outside 0..1 are clamped to the nearer end instead of being refused.
  sound->SetVolume(1.7f);
  EXPECT_FLOAT_EQ(sound->Volume(), 1.0f);
  sound->SetVolume(-1.0f);
  EXPECT_FLOAT_EQ(sound->Volume(), 0.0f);
}

TEST_F(AudioTest, PausingACategoryHoldsOnlyItsItems) {
  audio_->PlaySound("win", nullptr, 1.0f, 0, 0);
  audio_->PlayMusic("bg", nullptr, 1.0f, 0, 0);
  audio_->PauseCategory("Sound", 0);
  audio_->Advance(0.5f);
  auto playing = audio_->Instances();
  EXPECT_TRUE(playing[0].paused);
  // A paused sound does not move on: half a second passed for the music and none for "win".
  EXPECT_FLOAT_EQ(playing[0].position, 0.0f);
  EXPECT_FALSE(playing[1].paused);
  EXPECT_FLOAT_EQ(playing[1].position, 0.5f);
  audio_->PlaySound("click0", nullptr, 1.0f, 0, 0);  // starts held, like the rest of its category
  EXPECT_TRUE(audio_->Instances()[2].paused);

  audio_->ResumeCategory("Sound", 0);
  audio_->Advance(0.5f);
  // The list is read again here, since `playing` still shows the state before the resume.
  playing = audio_->Instances();
  ASSERT_EQ(playing.size(), 2u);  // click0 (0.25 s) has run out
  EXPECT_FLOAT_EQ(playing[0].position, 0.5f);
  EXPECT_FALSE(playing[0].paused);

  eng::LogCapture log;
  audio_->PauseCategory("Voice", 0);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "\"Voice\""));
  EXPECT_FALSE(audio_->Instances()[0].paused);
}

// Pausing everything, pausing a category and pausing the music are three separate holds on a
// sound. The second half sets all three and expects a single ResumeAll() to lift them together.
TEST_F(AudioTest, PauseAllAndPauseMusicAreUndoneByResumeAll) {
  audio_->PlaySound("win", nullptr, 1.0f, 0, 0);
  audio_->PlayMusic("bg", nullptr, 1.0f, 0, 0);
  audio_->PauseMusic(0);
  EXPECT_FALSE(audio_->Instances()[0].paused);
  EXPECT_TRUE(audio_->Instances()[1].paused);
  audio_->ResumeMusic(0);
  EXPECT_FALSE(audio_->Instances()[1].paused);

  audio_->PauseAll(0);
  audio_->PauseCategory("Sound", 0);
  audio_->PauseMusic(0);
  for (const auto& i : audio_->Instances()) EXPECT_TRUE(i.paused) << i.id;
  audio_->ResumeAll(0);
  for (const auto& i : audio_->Instances()) EXPECT_FALSE(i.paused) << i.id;
}

TEST_F(AudioTest, StopByIdStopsEveryInstance) {
  for (int i = 0; i < 3; ++i) audio_->PlaySound("click0", nullptr, 1.0f, 0, 0);
  audio_->PlaySound("win", nullptr, 1.0f, 0, 0);
  audio_->PlayMusic("bg", nullptr, 1.0f, 0, 0);
  EXPECT_EQ(audio_->CountPlaying("click0"), 3);

  audio_->Stop("click0");
  EXPECT_EQ(audio_->CountPlaying("click0"), 0);
  EXPECT_EQ(audio_->CountPlaying("win"), 1);
  audio_->Stop("nothing-like-it");  // not an id: nothing to stop
  // What is left is one "win" and the music.
  EXPECT_EQ(audio_->Instances().size(), 2u);

  audio_->Stop("bg");  // the music track is an instance too
  EXPECT_EQ(audio_->MusicId(), "");
  // Started again so that StopMusic() has a track to stop; the "win" still playing shows that it
  // leaves sounds alone.
  audio_->PlayMusic("bg", nullptr, 1.0f, 0, 0);
  audio_->StopMusic(0);
  EXPECT_EQ(audio_->MusicId(), "");
  EXPECT_EQ(audio_->CountPlaying("win"), 1);
  audio_->StopAll(0);
  EXPECT_TRUE(audio_->Instances().empty());
}

TEST_F(AudioTest, MusicReplacesTheTrackPlaying) {
  audio_->PlayMusic("bg", nullptr, 1.0f, 0, 0);
  audio_->PlayMusic("win", nullptr, 1.0f, 0, 0);  // any item can be the track
  EXPECT_EQ(audio_->MusicId(), "win");
  // The old track leaves the list at once and does not play on beneath the new one.
  EXPECT_EQ(audio_->CountPlaying("bg"), 0);
}

// Follows five plays through 2.6 s in steps of 0.2, 0.2, 1.0, 0.2 and 1.0. A delay puts off the
// end of a sound and a start offset brings it closer, so the two plays of "win" end at 1.5 s and
// at 0.1 s.
TEST_F(AudioTest, SoundsEndAfterTheirClipsWhileLoopsGoOn) {
  audio_->PlaySound("click0", nullptr, 1.0f, 0, 0);   // 0.25 s
  audio_->PlaySound("win", nullptr, 1.0f, 0.5f, 0);   // 1 s after a 0.5 s delay
  audio_->PlaySound("win", nullptr, 1.0f, 0, 0.9f);   // starts 0.9 s in
  audio_->PlaySound("silence", nullptr, 1.0f, 0, 0);  // no readable clip
  audio_->PlayMusic("bg", nullptr, 1.0f, 0, 0);       // 2 s, loops
  audio_->Advance(0.2f);
  EXPECT_EQ(audio_->CountPlaying("click0"), 1);
  EXPECT_EQ(audio_->CountPlaying("win"), 1);  // the late start has run out
  // With no known length there is nothing to wait for, so it is dropped at the first step.
  EXPECT_EQ(audio_->CountPlaying("silence"), 0);
  audio_->Advance(0.2f);
  EXPECT_EQ(audio_->CountPlaying("click0"), 0);
  audio_->Advance(1.0f);  // 1.4 s: the delayed win is 0.9 s in
  EXPECT_EQ(audio_->CountPlaying("win"), 1);
  // 1.6 s in all: the delayed "win" would be 1.1 s into its 1 s clip.
  audio_->Advance(0.2f);
  EXPECT_EQ(audio_->CountPlaying("win"), 0);
  audio_->Advance(1.0f);
  ASSERT_EQ(audio_->MusicId(), "bg");
  // Index 0 is the music because the other plays have ended. The position is a sum of float steps,
  // hence the tolerance.
  EXPECT_NEAR(audio_->Instances()[0].position, 0.6f, 1e-4);  // 2.6 s into a 2 s loop
}

TEST(AudioItems, RejectsBadItemsNamingTheFile) {
  struct Case {
    const char* json;
    const char* fragment;
  };
  // The cases without "categories" still use "Sound" and "Music", which exist in any list, so each
  // of them fails for the reason named and not for an unknown category. "Voice" is not built in
  // and has to be declared.
  const Case cases[] = {
      {R"([])", "a JSON object"},
      {R"({"categories":[],"items":[]})", "\"categories\" maps"},
      {R"({"categories":{"Music":"loud"},"items":[]})", "needs a number volume"},
      {R"({"categories":{"Music":1.5},"items":[]})", "not within 0..1"},
      {R"({"categories":{}})", "\"items\" must be a list"},
      {R"({"items":[7]})", "items[0] is not an object"},
      {R"({"items":[{"file":"a.wav","category":"Sound"}]})", "items[0] needs a non-empty text \"id\""},
      {R"({"items":[{"id":"a","file":"","category":"Sound"}]})", "needs a non-empty text \"file\""},
      {R"({"items":[{"id":"a","file":"a.wav","category":"Sound","loop":"yes"}]})", "\"loop\" is true or false"},
      {R"({"items":[{"id":"a","file":"a.wav","category":"Voice"}]})", "category \"Voice\", which"},
      {R"({"items":[{"id":"a","file":"a.wav","category":"Sound"},{"id":"a","file":"b.wav","category":"Music"}]})",
       "items[1]: the id \"a\" is used twice"},
  };
  for (const auto& c : cases) {
    try {
      eng::AudioItems::FromJson(nlohmann::json::parse(c.json), "Audio/AudioItems.json");
      // Reached only when nothing was thrown, which means that bad input was accepted.
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const std::runtime_error& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(c.fragment), std::string::npos) << c.json << " -> " << what;
      // rfind() with position 0 can match only at the start, so this checks that the message
      // begins with the file's name.
      EXPECT_EQ(what.rfind("Audio/AudioItems.json: ", 0), 0u) << what;
    }
  }
}

TEST(AudioItems, TheGameCategoriesAlwaysExist) {
  auto items = eng::AudioItems::FromJson(
      nlohmann::json::parse(R"({"categories":{"Voice":0.5},"items":[{"id":"v","file":"v.wav","category":"Voice"}]})"),
      "x");
  using C = std::vector<std::pair<std::string, float>>;
  // The declared category comes first with its own volume, and the missing ones are added after it
  // at full volume.
  EXPECT_EQ(items.categories, (C{{"Voice", 0.5f}, {"Music", 1.0f}, {"Sound", 1.0f}}));
}

TEST(AudioItems, MissingAssetIsAnError) {
  EXPECT_THROW(eng::AudioItems::Load("Audio/NoSuchItems"), std::runtime_error);
}

TEST(WavLength, ReadsTheDataLengthOfPcmFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<float> length;
  };
  std::string truncated = Wav(8000, 8000);
  // The header still promises 8000 bytes but only 4000 are left, so the expected length is 4000 /
  // 8000 = 0.5 s: it follows the data present, not the stated size.
  truncated.resize(truncated.size() - 4000);
  // A length is expected only for uncompressed samples (format 1, and 3 for floats) whose "fmt "
  // chunk comes before the data, as the byte rate must be known by then. The odd chunk is there
  // for its padding byte.
  const Case cases[] = {
      {"plain", Wav(4000, 8000), 0.5f},
      {"float samples", Wav(8000, 8000, 3), 1.0f},
      {"odd chunk before fmt", Wav(800, 8000, 1, Chunk("LIST", "abc")), 0.1f},
      {"truncated data", truncated, 0.5f},
      {"compressed", Wav(800, 8000, 2), std::nullopt},
      {"data before fmt", Wav(800, 8000, 1, "", true), std::nullopt},
      {"not RIFF", "OggS" + std::string(40, '\0'), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = eng::WavLength(c.bytes);
    // Stops the test when only one side has a length, so that neither optional is read while
    // empty.
    ASSERT_EQ(got.has_value(), c.length.has_value()) << c.name;
    if (got) {
      EXPECT_FLOAT_EQ(*got, *c.length) << c.name;
    }
  }
}

// An Ogg page: capture pattern, version 0, header type, granule, serial,
// sequence, checksum (unchecked here), segment table, body.
std::string OggPage(std::uint64_t granule, const std::string& body) {
  std::string p = "OggS";
  p += '\0';
  p += '\0';
  // Lowest byte first: 88200 is 0x15888 and is written as 88 58 01, then five zeros.
  for (int i = 0; i < 8; ++i) p += static_cast<char>(granule >> (8 * i));
  p += std::string(12, '\0');
  // The body is a single segment, so its size has to fit one byte and stay under 255, a value that
  // in Ogg means the packet goes on. The longest body used here has 31 bytes.
  p += static_cast<char>(1);
  p += static_cast<char>(body.size());
  return p + body;
}

// The start of a Vorbis identification packet: type 1, the word "vorbis", a four-byte version of
// 0, one channel, then the sample rate with its lowest byte first. The rest is left at zero, as
// the length needs only the rate.
std::string VorbisId(std::uint32_t rate) {
  std::string h = std::string("\x01", 1) + "vorbis" + std::string(4, '\0') + '\1';
  for (int i = 0; i < 4; ++i) h += static_cast<char>(rate >> (8 * i));
  return h + std::string(15, '\0');
}

TEST(OggVorbisLength, ReadsTheLastPagesSampleCount) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<float> length;
  };
  const std::string id = OggPage(0, VorbisId(44100));
  // The length is the last page's granule position over the sample rate: 88200 / 44100 = 2 s. A
  // position with all bits set marks a page on which no packet ends, so the page before it counts:
  // 22050 / 44100 = 0.5 s. A zero rate has to be refused before the division.
  const Case cases[] = {
      {"two seconds", id + OggPage(1000, "x") + OggPage(88200, "y"), 2.0f},
      {"last page ends no packet", id + OggPage(22050, "x") + OggPage(~std::uint64_t{0}, "y"), 0.5f},
      {"header only", id, std::nullopt},
      {"not vorbis", OggPage(0, std::string("\x7f") + "FLAC" + std::string(20, '\0')) + OggPage(100, "x"),
       std::nullopt},
      {"zero rate", OggPage(0, VorbisId(0)) + OggPage(100, "x"), std::nullopt},
      {"a WAV", Wav(800, 8000), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = eng::OggVorbisLength(c.bytes);
    ASSERT_EQ(got.has_value(), c.length.has_value()) << c.name;
    if (got) {
      EXPECT_FLOAT_EQ(*got, *c.length) << c.name;
    }
  }
  // ClipLength() takes either format and finds out from the bytes which one it has. A missing
  // length turns into 0 and fails the comparison.
  EXPECT_FLOAT_EQ(eng::ClipLength(Wav(4000, 8000)).value_or(0), 0.5f);
  EXPECT_FLOAT_EQ(eng::ClipLength(id + OggPage(44100, "x")).value_or(0), 1.0f);
}

// Relies on no earlier test in the process leaving a toolkit set. SetAudioToolkit() returns the
// one that was set before, which lets a caller put it back.
TEST(AudioToolkit, TheCurrentToolkitMustBeSet) {
  ASSERT_EQ(eng::CurrentAudioToolkit(), nullptr);
  EXPECT_THROW(eng::Audio(), std::logic_error);
  SilentAudio a(eng::AudioItems{}), b(eng::AudioItems{});
  EXPECT_EQ(eng::SetAudioToolkit(&a), nullptr);
  EXPECT_EQ(&eng::Audio(), &a);
  EXPECT_EQ(eng::SetAudioToolkit(&b), &a);
  // The toolkits are locals of this test, so the shared pointer must be cleared before they go.
  eng::SetAudioToolkit(nullptr);
}

// The shortest text that stands for the float: 0.3f is written "0.3" and not with the digits of
// its exact binary value. The volumes in the report lines have this form.
TEST(AudioToolkit, VolumesAreWrittenShortest) {
  EXPECT_EQ(eng::FormatVolume(1.0f), "1");
  EXPECT_EQ(eng::FormatVolume(0.5f), "0.5");
  EXPECT_EQ(eng::FormatVolume(0.3f), "0.3");
  EXPECT_EQ(eng::FormatVolume(0.0f), "0");
}

}  // namespace
