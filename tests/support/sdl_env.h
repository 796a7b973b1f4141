#pragma once
// The frontend tests run without a display or a sound card: SDL's dummy
// drivers, unless the caller chose others.
#include <cstdlib>

namespace fronttest {

inline void UseHeadlessSdl() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

}  // namespace fronttest
