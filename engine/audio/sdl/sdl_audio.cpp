#include "engine/audio/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#if !LIECHAT_NO_DLOPEN
#include <dlfcn.h>
#endif

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/audio/sdl/mixer_library.h"
#include "engine/base/log.h"
#include "engine/base/resources.h"
#include "engine/scene/scene_object.h"

namespace eng {
namespace {

bool g_open = false;
constexpr int kChannels = 32;

#if LIECHAT_NO_DLOPEN
// Nothing loads at run time here (a web page), and there is no ALSA to quiet.
struct QuietAlsa {
  QuietAlsa() {}  // NOLINT(modernize-use-equals-default): a guard in use, not an unused variable
};
#else
// ALSA writes a line to stderr for every step of every device it fails to
// open (eight or nine on a machine without sound); the one line saying the
// game plays without sound is enough. SDL links ALSA and calls it when it
// probes its drivers: while the device is opened, and only then, ALSA's error
// handler drops those lines.
class QuietAlsa {
 public:
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  QuietAlsa() {
    lib_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (lib_) set_ = reinterpret_cast<int (*)(Handler)>(dlsym(lib_, "snd_lib_error_set_handler"));
    if (set_) set_(&Drop);
  }
  ~QuietAlsa() {
    if (set_) set_(nullptr);  // ALSA's own reporting again for what comes later
    if (lib_) dlclose(lib_);
  }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  static void Drop(const char*, int, const char*, int, const char*, ...) {}
  void* lib_ = nullptr;
  int (*set_)(Handler) = nullptr;
};
#endif

const MixerLibrary& Mix() { return MixerLibrary::Get(); }

int Millis(float seconds) { return seconds > 0 ? static_cast<int>(std::lround(seconds * 1000)) : 0; }

// SDL_mixer marks a channel paused by storing SDL_GetTicks() in it, and a
// stored 0 reads as "not paused": a pause in the first millisecond after SDL
// starts its clock (or when the 32-bit count wraps) is silently dropped. Wait
// for the clock to move on and pause again.
void PauseChannel(int channel) {
  Mix().Pause(channel);
  while (Mix().Playing(channel) && !Mix().Paused(channel)) {
    SDL_Delay(1);
    Mix().Pause(channel);
  }
}

}  // namespace

// A throw from OpenDevice runs the destructor, which lets another one open.
SdlAudio::SdlAudio(AudioItems items) : SdlAudio(std::move(items), Deferred{}) { OpenDevice(); }

SdlAudio::SdlAudio(AudioItems items, Deferred) : items_(std::move(items)) {
  if (g_open) throw std::logic_error("an SdlAudio is open already: close it before opening another");
  g_open = true;
  categories_.reserve(items_.categories.size());
  for (const auto& [name, volume] : items_.categories) categories_.emplace_back(name, volume);
}

void SdlAudio::OpenDevice() {
  if (device_ != Device::Waiting) return;
  device_ = Device::Failed;  // until it has worked
  QuietAlsa quiet;
  Mix();  // loads SDL_mixer, or says why it cannot
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
      throw std::runtime_error(std::string("cannot start SDL audio: ") + SDL_GetError());
    ownsSubsystem_ = true;
  }
  if (Mix().OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    std::string why = SDL_GetError();
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw std::runtime_error("cannot open an audio device: " + why);
  }
  device_ = Device::Open;
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix().QuerySpec(&frequency, &format, &channels) != 0) {
    frameBytes_ = static_cast<int>(SDL_AUDIO_BITSIZE(format)) / 8 * channels;
    bytesPerSecond_ = frameBytes_ * frequency;
  }
  Mix().AllocateChannels(kChannels);
  Mix().ReserveChannels(1);  // kMusicChannel: sounds never take it
}

SdlAudio::~SdlAudio() {
  if (device_ == Device::Open) {
    Mix().HaltChannel(-1);
    for (auto& v : voices_) Forget(v);
    for (auto& [id, chunk] : clips_)
      if (chunk) Mix().FreeChunk(chunk);
    Mix().CloseAudio();
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  g_open = false;
}

Mix_Chunk* SdlAudio::Clip(const AudioItem& item) {
  if (auto it = clips_.find(item.id); it != clips_.end()) return it->second;
  Mix_Chunk* chunk = nullptr;
  auto file = Resources::Find(item.file);
  if (!file) {
    Log::Warning(fmt::format("audio: \"{}\": {} is in no content root; it plays nothing", item.id, item.file));
  } else {
    std::string bytes, error;
    try {
      bytes = file->Read();
    } catch (const std::exception& e) {
      error = e.what();
    }
    // The clip decodes into its own samples; the file's bytes go when this returns.
    if (error.empty() &&
        !(chunk = Mix().LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1)))
      error = SDL_GetError();
    if (!chunk)
      Log::Warning(fmt::format("audio: \"{}\": cannot load {} ({}); it plays nothing", item.id, file->Name(), error));
  }
  clips_.emplace(item.id, chunk);
  return chunk;
}

void SdlAudio::Forget(Voice& voice) {
  if (voice.offsetChunk) Mix().FreeChunk(voice.offsetChunk);  // frees the view only, not the clip's samples
  voice.offsetChunk = nullptr;
  voice.state.channel = -1;
}

void SdlAudio::ApplyVolume(const Voice& voice) const {
  if (voice.state.channel < 0) return;
  float v = std::clamp(voice.state.volume, 0.0f, 1.0f) * voice.state.categoryVolume;
  Mix().Volume(voice.state.channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

bool SdlAudio::WantsPause(const Voice& voice) const {
  return allPaused_ || pausedCategories_.contains(voice.state.category) || (voice.state.music && musicPaused_);
}

void SdlAudio::SyncPauses() {
  for (const auto& v : voices_) {
    if (v.state.channel < 0 || v.stopping) continue;
    if (WantsPause(v))
      PauseChannel(v.state.channel);
    else
      Mix().Resume(v.state.channel);
  }
}

bool SdlAudio::Launch(Voice& voice) {
  if (device_ != Device::Open) return false;
  const AudioItem* item = items_.Find(voice.state.id);
  Mix_Chunk* clip = item ? Clip(*item) : nullptr;
  if (!clip) return false;
  Mix_Chunk* play = clip;
  if (voice.startTime > 0 && !voice.loop) {
    auto offset = static_cast<Uint32>(voice.startTime * static_cast<float>(bytesPerSecond_)) /
                  static_cast<Uint32>(frameBytes_) * static_cast<Uint32>(frameBytes_);
    if (offset >= clip->alen) return false;  // starts past its end
    voice.offsetChunk = Mix().QuickLoad_RAW(clip->abuf + offset, clip->alen - offset);
    if (!voice.offsetChunk) return false;
    voice.offsetChunk->volume = clip->volume;
    play = voice.offsetChunk;
  }
  int channel = Mix().PlayChannel(voice.state.music ? kMusicChannel : -1, play, voice.loop ? -1 : 0);
  if (channel < 0) {
    Log::Warning(fmt::format("audio: \"{}\" cannot play: {}", voice.state.id, SDL_GetError()));
    Forget(voice);
    return false;
  }
  // A channel whose clip ended is free for the mixer to reuse before we notice.
  for (auto& other : voices_) {
    if (&other != &voice && other.state.channel == channel) {
      Forget(other);
      other.stopping = true;
    }
  }
  voice.state.channel = channel;
  ApplyVolume(voice);
  if (WantsPause(voice)) PauseChannel(channel);
  return true;
}

bool SdlAudio::Start(std::string_view id, Transform* parent, float volume, float delay, float startTime, bool music) {
  ForgetFinished();
  const AudioItem* item = items_.Find(id);
  if (!item) {
    Log::Warning(fmt::format("audio: no audio item \"{}\"; nothing plays", id));
    return false;
  }
  if (music) StopWhere([](const Voice& v) { return v.state.music; }, 0);
  const AudioCategory* category = GetCategory(item->category);
  Voice voice;
  voice.state.id = item->id;
  voice.state.category = item->category;
  voice.state.music = music;
  voice.state.volume = volume;
  voice.state.categoryVolume = category ? category->Volume() : 1.0f;
  voice.loop = item->loop;
  voice.delay = std::max(0.0f, delay);
  voice.startTime = std::max(0.0f, startTime);
  if (parent) {
    voice.parentRef = parent->ref();
    voice.hasParent = true;
  }
  voices_.push_back(std::move(voice));
  Voice& added = voices_.back();
  if (added.delay <= 0 && device_ != Device::Waiting && !Launch(added)) {
    Forget(added);
    voices_.pop_back();
  }
  return true;
}

void SdlAudio::PlaySound(std::string_view id, Transform* parent, float volume, float delay, float startTime) {
  if (Start(id, parent, volume, delay, startTime, false)) ReportSound(id, volume);
}

void SdlAudio::PlayMusic(std::string_view id, Transform* parent, float volume, float delay, float startTime) {
  if (Start(id, parent, volume, delay, startTime, true)) ReportMusic(id);
}

template <class Pred>
void SdlAudio::StopWhere(Pred pred, float fadeOut) {
  for (auto& v : voices_) {
    if (v.stopping || !pred(v)) continue;
    v.stopping = true;
    if (v.state.channel < 0) continue;
    // A paused channel would never finish its fade.
    if (fadeOut > 0 && !Mix().Paused(v.state.channel)) {
      Mix().FadeOutChannel(v.state.channel, Millis(fadeOut));
    } else {
      Mix().HaltChannel(v.state.channel);
      Forget(v);
    }
  }
  ForgetFinished();
}

void SdlAudio::ForgetFinished() {
  for (auto& v : voices_) {
    if (v.state.channel >= 0 && !Mix().Playing(v.state.channel)) {
      Forget(v);
      v.stopping = true;
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return v.stopping && v.state.channel < 0; });
}

void SdlAudio::Stop(std::string_view id) {
  StopWhere([&](const Voice& v) { return v.state.id == id; }, 0);
}

void SdlAudio::StopMusic(float fadeOut) {
  StopWhere([](const Voice& v) { return v.state.music; }, fadeOut);
}

void SdlAudio::PauseMusic(float) {
  musicPaused_ = true;
  SyncPauses();
}

void SdlAudio::ResumeMusic(float) {
  musicPaused_ = false;
  SyncPauses();
}

void SdlAudio::PauseCategory(std::string_view category, float) {
  if (!GetCategory(category)) {
    Log::Warning(fmt::format("audio: no category \"{}\" to pause", category));
    return;
  }
  pausedCategories_.emplace(category);
  SyncPauses();
}

void SdlAudio::ResumeCategory(std::string_view category, float) {
  if (!GetCategory(category)) {
    Log::Warning(fmt::format("audio: no category \"{}\" to resume", category));
    return;
  }
  if (auto it = pausedCategories_.find(category); it != pausedCategories_.end()) pausedCategories_.erase(it);
  SyncPauses();
}

void SdlAudio::StopAll(float fadeOut) {
  StopWhere([](const Voice&) { return true; }, fadeOut);
}

void SdlAudio::PauseAll(float) {
  allPaused_ = true;
  SyncPauses();
}

void SdlAudio::ResumeAll(float) {
  allPaused_ = false;
  musicPaused_ = false;
  pausedCategories_.clear();
  SyncPauses();
}

AudioCategory* SdlAudio::GetCategory(std::string_view name) {
  for (auto& c : categories_)
    if (c.Name() == name) return &c;
  return nullptr;
}

void SdlAudio::ApplyCategoryVolume(const AudioCategory& category) {
  for (auto& v : voices_) {
    if (v.state.category != category.Name()) continue;
    v.state.categoryVolume = category.Volume();
    ApplyVolume(v);
  }
}

void SdlAudio::Advance(float dt) {
  StopWhere([this](const Voice& v) { return !Alive(v); }, 0);
  for (Voice& v : voices_) {
    if (v.stopping || v.state.channel >= 0 || WantsPause(v)) continue;
    v.delay -= dt;
    if (v.delay <= 0 && device_ != Device::Waiting && !Launch(v)) v.stopping = true;
  }
  ForgetFinished();
}

Due SdlAudio::NextDue(double now) const {
  if (device_ == Device::Waiting) return Due::Never();  // the device's opening says when
  Due due = Due::Never();
  for (const Voice& v : voices_) {
    if (v.stopping || v.state.channel >= 0 || WantsPause(v)) continue;
    due = Earliest(due, Due::At(now + v.delay));
  }
  return due;
}

std::vector<SdlAudio::Instance> SdlAudio::Instances() const {
  std::vector<Instance> out;
  for (const auto& v : voices_) {
    if (v.stopping || !Alive(v)) continue;
    Instance i = v.state;
    i.paused = WantsPause(v);
    out.push_back(std::move(i));
  }
  return out;
}

void SdlAudio::ForEachPlaying(const std::function<void(const AudioInstance&)>& visit) const {
  for (const auto& i : Instances()) visit(i);
}

}  // namespace eng
