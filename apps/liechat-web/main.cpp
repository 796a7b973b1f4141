// The game's browser page: main() hands the run to the page, whose frames
// the browser drives from then on. The content is packaged at /content, the
// data folder is the page's IndexedDB mount (web/page.js).
#include <cstdio>
#include <exception>

#include "wiring/web_page.h"

int main() {
  try {
    AppOptions options;
    options.programFile = "/liechat";
    options.dataDir = "/data";
    RunPage(options);
  } catch (const std::exception& e) {
    // The page's console says why, where an abort would say nothing useful.
    std::fprintf(stderr, "liechat: %s\n", e.what());
    return 1;
  }
  return 0;
}
