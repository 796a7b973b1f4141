/*
 * Backend-independent audio parts: volume clamping, queries, observer reports and the process-wide
 * toolkit pointer. The queries walk the backend's ForEachPlaying, and ReportSound and ReportMusic
 * both reach observers through Report. Audio() throws until SetAudioToolkit has been given a
 * toolkit.
 */
#include "engine/audio/audio_toolkit.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace eng {
namespace {
AudioToolkit* g_toolkit = nullptr;
}

// NaN is tested first because std::clamp would return it unchanged.
void AudioCategory::SetVolume(float volume) { volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

int AudioToolkit::CountPlaying(std::string_view id) const {
  int n = 0;
  ForEachPlaying([&](const AudioInstance& i) { n += i.id == id; });
  return n;
}

std::string AudioToolkit::MusicId() const {
  std::string id;
  // The visit cannot end early, so the empty check keeps the first music instance.
  ForEachPlaying([&](const AudioInstance& i) {
    if (i.music && id.empty()) id = i.id;
  });
  return id;
}

int AudioToolkit::AddObserver(Observer observer) {
  int id = nextObserverId_++;
  observers_.emplace_back(id, std::move(observer));
  return id;
}

void AudioToolkit::RemoveObserver(int id) {
  std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void AudioToolkit::Report(std::string_view kind, std::string_view rest) {
  // Iterates over a copy, so an observer may add or remove observers while it runs; one removed
  // midway still gets this line.
  for (auto& [id, observer] : std::vector(observers_)) observer(kind, rest);
}

void AudioToolkit::ReportSound(std::string_view id, float volume) {
  Report("sound", fmt::format("{} {}", id, FormatVolume(volume)));
}

void AudioToolkit::ReportMusic(std::string_view id) { Report("music", id); }

std::string FormatVolume(float volume) { return fmt::format("{}", volume); }

AudioToolkit* SetAudioToolkit(AudioToolkit* toolkit) {
  AudioToolkit* previous = g_toolkit;
  g_toolkit = toolkit;
  return previous;
}

AudioToolkit* CurrentAudioToolkit() { return g_toolkit; }

AudioToolkit& Audio() {
  if (!g_toolkit)
    throw std::logic_error(
        "no audio toolkit is set: make one (SilentAudio when headless) and pass it to SetAudioToolkit");
  return *g_toolkit;
}

}  // namespace eng
