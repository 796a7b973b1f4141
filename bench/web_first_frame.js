// bench/web-first-frame: from navigation to the game's first drawn frame
// (performance.now() when the wasm side reports it), and the gzipped bytes
// the server sent by then.
"use strict";

const path = require("path");
const { launch, open, serve, waitFor } = require(path.join(__dirname, "../web/test/page.js"));

(async () => {
  const [pageDir, runsText] = process.argv.slice(2);
  const runs = Number(runsText);
  const firsts = [];
  for (let i = 0; i < runs; i++) {
    const server = await serve(pageDir);
    const browser = await launch();
    try {
      const { page } = await open(browser, server.url);
      await waitFor(page, "the first frame", () => window.liechat.firstFrame > 0);
      const first = await page.evaluate(() => window.liechat.firstFrame);
      firsts.push(first);
      console.log(`run ${i + 1}: first frame at ${first.toFixed(0)} ms, ${(server.sent() / 1048576).toFixed(2)} MiB sent gzipped`);
    } finally {
      await browser.close();
      server.server.close();
    }
  }
  firsts.sort((a, b) => a - b);
  console.log(`median first frame: ${firsts[Math.floor(firsts.length / 2)].toFixed(0)} ms over ${runs} runs`);
})().catch((e) => {
  console.error("liechat: " + e.message);
  process.exit(1);
});
