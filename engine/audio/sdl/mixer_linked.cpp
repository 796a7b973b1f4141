#include "engine/audio/sdl/mixer_library.h"

namespace eng {

// Where nothing can be loaded at run time (a web page), SDL_mixer is linked
// and the table names its functions.
const MixerLibrary& MixerLibrary::Get() {
  static const MixerLibrary library{
      .OpenAudio = &::Mix_OpenAudio,
      .CloseAudio = &::Mix_CloseAudio,
      .QuerySpec = &::Mix_QuerySpec,
      .AllocateChannels = &::Mix_AllocateChannels,
      .ReserveChannels = &::Mix_ReserveChannels,
      .LoadWAV_RW = &::Mix_LoadWAV_RW,
      .QuickLoad_RAW = &::Mix_QuickLoad_RAW,
      .FreeChunk = &::Mix_FreeChunk,
      .PlayChannel = &::Mix_PlayChannel,
      .HaltChannel = &::Mix_HaltChannel,
      .FadeOutChannel = &::Mix_FadeOutChannel,
      .Pause = &::Mix_Pause,
      .Resume = &::Mix_Resume,
      .Paused = &::Mix_Paused,
      .Playing = &::Mix_Playing,
      .Volume = &::Mix_Volume,
  };
  return library;
}

}  // namespace eng
