// The game's browser page: main() hands the run to the page, whose frames
// the browser drives from then on. The content is packaged at /content, the
// data folder is the page's IndexedDB mount (web/page.js).
#include "wiring/web_page.h"

int main() {
  AppOptions options;
  options.programFile = "/liechat";
  options.dataDir = "/data";
  RunPage(options);
  return 0;
}
