/*
 * Opens SDL_mixer with dlopen on the first Get and fills a table of function pointers that later
 * calls share. A missing library or symbol throws, so callers never get a partly filled table.
 */
#include "engine/audio/sdl/mixer_library.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace eng {
namespace {

MixerLibrary Load() {
  void* lib = nullptr;
  std::string why;
  for (const char* name : {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"}) {
    if ((lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    // Keeps the first failure's text, so the error tells of the preferred name.
    if (const char* e = ::dlerror(); why.empty() && e) why = e;
  }
  if (!lib) throw std::runtime_error("cannot load SDL_mixer: " + why);
  MixerLibrary m{};
  // The cast takes its type from the field, so nothing checks that the symbol name matches it.
  auto bind = [lib](auto& fn, const char* symbol) {
    void* p = ::dlsym(lib, symbol);
    if (!p) throw std::runtime_error(std::string("SDL_mixer has no ") + symbol);
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(p);
  };
  bind(m.OpenAudio, "Mix_OpenAudio");
  bind(m.CloseAudio, "Mix_CloseAudio");
  bind(m.QuerySpec, "Mix_QuerySpec");
  bind(m.AllocateChannels, "Mix_AllocateChannels");
  bind(m.ReserveChannels, "Mix_ReserveChannels");
  bind(m.LoadWAV_RW, "Mix_LoadWAV_RW");
  bind(m.QuickLoad_RAW, "Mix_QuickLoad_RAW");
  bind(m.FreeChunk, "Mix_FreeChunk");
  bind(m.PlayChannel, "Mix_PlayChannel");
  bind(m.HaltChannel, "Mix_HaltChannel");
  bind(m.FadeOutChannel, "Mix_FadeOutChannel");
  bind(m.Pause, "Mix_Pause");
  bind(m.Resume, "Mix_Resume");
  bind(m.Paused, "Mix_Paused");
  bind(m.Playing, "Mix_Playing");
  bind(m.Volume, "Mix_Volume");
  return m;  // the library stays loaded for the process
}

}  // namespace

const MixerLibrary& MixerLibrary::Get() {
  // If Load throws, the static stays uninitialized and the next call tries again.
  static const MixerLibrary library = Load();
  return library;
}

}  // namespace eng
