#pragma once
// SDL_mixer, opened on first use rather than linked: a run that never opens an
// audio device (headless, offscreen pictures) never loads it, nor the dozens of
// codec and sound-server libraries it pulls in.
#include <SDL_mixer.h>

namespace eng {

struct MixerLibrary {
  decltype(&::Mix_OpenAudio) OpenAudio;
  decltype(&::Mix_CloseAudio) CloseAudio;
  decltype(&::Mix_QuerySpec) QuerySpec;
  decltype(&::Mix_AllocateChannels) AllocateChannels;
  decltype(&::Mix_ReserveChannels) ReserveChannels;
  decltype(&::Mix_LoadWAV_RW) LoadWAV_RW;
  decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW;
  decltype(&::Mix_FreeChunk) FreeChunk;
  decltype(&::Mix_PlayChannel) PlayChannel;
  decltype(&::Mix_HaltChannel) HaltChannel;
  decltype(&::Mix_FadeOutChannel) FadeOutChannel;
  decltype(&::Mix_Pause) Pause;
  decltype(&::Mix_Resume) Resume;
  decltype(&::Mix_Paused) Paused;
  decltype(&::Mix_Playing) Playing;
  decltype(&::Mix_Volume) Volume;

  // Loaded once for the process; throws std::runtime_error saying why when
  // the library or one of these functions is missing.
  static const MixerLibrary& Get();
};

}  // namespace eng
