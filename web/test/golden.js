// A canvas picture held against its golden, with the native goldens'
// tolerance (tests/support/golden.h): a pixel is off when a channel is off
// by more than 24, and the picture when more than 0.2% of its pixels are.
// LIECHAT_UPDATE_GOLDEN=1 writes the golden instead (look at it first).
"use strict";

const fs = require("fs");
const path = require("path");

const CHANNEL = 24;
const OUTLIER_SHARE = 0.002;

// Decoded in the browser, which reads PNGs already. Gives the share of
// pixels off and a picture of where (off in red over the faded golden).
async function measure(page, got, want) {
  return page.evaluate(
    async (gotB64, wantB64, channel) => {
      const pixels = async (b64) => {
        const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
        const c = new OffscreenCanvas(bitmap.width, bitmap.height);
        const g = c.getContext("2d");
        g.drawImage(bitmap, 0, 0);
        return g.getImageData(0, 0, bitmap.width, bitmap.height);
      };
      const a = await pixels(gotB64), b = await pixels(wantB64);
      if (a.width !== b.width || a.height !== b.height)
        return { size: `${a.width}x${a.height} against ${b.width}x${b.height}`, share: 1 };
      const diff = new ImageData(a.width, a.height);
      let off = 0;
      for (let i = 0; i < a.data.length; i += 4) {
        let bad = false;
        for (let k = 0; k < 3; k++) if (Math.abs(a.data[i + k] - b.data[i + k]) > channel) bad = true;
        if (bad) off++;
        const grey = (b.data[i] + b.data[i + 1] + b.data[i + 2]) / 6 + 128;
        diff.data.set(bad ? [255, 0, 0, 255] : [grey, grey, grey, 255], i);
      }
      const c = new OffscreenCanvas(a.width, a.height);
      c.getContext("2d").putImageData(diff, 0, 0);
      const blob = await c.convertToBlob({ type: "image/png" });
      const buf = new Uint8Array(await blob.arrayBuffer());
      let s = "";
      for (const x of buf) s += String.fromCharCode(x);
      return { share: off / (a.width * a.height), diff: btoa(s) };
    },
    got.toString("base64"),
    want.toString("base64"),
    CHANNEL,
  );
}

// Throws, naming NAME-actual.png and NAME-diff.png in `outDir`, on a mismatch.
async function expectMatches(page, got, golden, outDir, name) {
  if (process.env.LIECHAT_UPDATE_GOLDEN === "1") {
    fs.writeFileSync(golden, got);
    console.log(`web test: wrote ${golden}`);
    return;
  }
  if (!fs.existsSync(golden)) throw new Error(`no golden ${golden}; look at the page, then LIECHAT_UPDATE_GOLDEN=1`);
  const result = await measure(page, got, fs.readFileSync(golden));
  if (result.share <= OUTLIER_SHARE) return;
  fs.mkdirSync(outDir, { recursive: true });
  const actual = path.join(outDir, `${name}-actual.png`);
  fs.writeFileSync(actual, got);
  let told = `${name}: ${result.size ? "size " + result.size : (result.share * 100).toFixed(2) + "% of the pixels differ"}; see ${actual}`;
  if (result.diff) {
    const diff = path.join(outDir, `${name}-diff.png`);
    fs.writeFileSync(diff, Buffer.from(result.diff, "base64"));
    told += ` and ${diff}`;
  }
  throw new Error(told + " (after a deliberate change: LIECHAT_UPDATE_GOLDEN=1 web/test/run)");
}

module.exports = { expectMatches, CHANNEL, OUTLIER_SHARE };
