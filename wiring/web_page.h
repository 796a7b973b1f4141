#pragma once
// The game in a browser page (web/): the window is the page's canvas, the
// browser drives the frames (requestAnimationFrame), the desktop host's
// screens answer the game with the page's script (web/host.js) in front of
// them, and the data folder is the page's IndexedDB (mounted and synced by
// web/page.js). Returns at once; the page runs the game from then on.
#include "wiring/game_app.h"

// Options as the page gives them: the content is the page's packaged one,
// the data folder the IndexedDB mount.
void RunPage(AppOptions options);
