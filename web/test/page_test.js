// The built page (build-web/page) in Debian's headless Chromium, played as
// a player would: real clicks and taps on the canvas, found where the
// buttons are drawn. Every wait is on a state of the page or a console
// line; the time-outs only stop a run that hangs.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const fs = require("fs");
const path = require("path");
const { launch, open, serve, waitFor, waitForLine, state, click, tap, root } = require("./page.js");
const { expectMatches } = require("./golden.js");

const pageDir = process.env.LIECHAT_WEB_PAGE || path.join(root, "build-web/page");
const shots = path.join(root, "build-web/test-shots");
const goldens = path.join(__dirname, "golden");

let server, browser;
test.before(async () => {
  server = await serve(pageDir);
  browser = await launch();
  fs.mkdirSync(shots, { recursive: true });
});
test.after(async () => {
  if (browser) await browser.close();
  if (server) server.server.close();
});

const hasPanel = (p) => window.liechat.started && window.liechat.state().panels.includes(p);

async function shot(page, name) {
  const png = Buffer.from(await (await page.$("#canvas")).screenshot({ type: "png" }));
  fs.writeFileSync(path.join(shots, name + ".png"), png);
  return png;
}

// From the start screen to the chat's first offer: the tap that begins is
// taken once the tip to begin is up.
async function begin(page) {
  await waitFor(page, "the chat", hasPanel, "ChatUIpanel");
  await waitFor(page, "the tip to begin", () => window.liechat.where("TiptoBegin").found);
  for (let i = 0; i < 20; i++) {
    await tap(page, 0.5, 0.5);
    try {
      await page.waitForFunction(() => window.liechat.where("ChatUIpanel/Btn_Select1").clickable, { timeout: 3000 });
      return;
    } catch (e) {
      // not taken yet; tap again
    }
  }
  throw new Error("the tap to begin was never taken");
}

// Picks the truthful reply (the buttons come in either order), then waits
// for it to be taken.
async function reply(page) {
  await waitFor(page, "the replies", () => window.liechat.where("ChatUIpanel/Btn_Select1").clickable);
  const second = await page.evaluate(() => window.liechat.where("ChatUIpanel/Btn_Select2"));
  const button = second.clickable && second.text.includes("(实话)") ? "ChatUIpanel/Btn_Select2" : "ChatUIpanel/Btn_Select1";
  await click(page, button);
  await waitFor(page, "the reply to be taken", () => !window.liechat.where("ChatUIpanel/Btn_Select1").clickable);
}

test("a new player wins level 1 by clicks, watches the reward video, reaches the level select; a reload keeps it", async () => {
  const tab = await open(browser, server.url);
  const { page } = tab;
  await waitFor(page, "the first frame", () => window.liechat.firstFrame > 0);
  await shot(page, "start");
  await begin(page);
  await shot(page, "chat");
  await reply(page);
  await reply(page);
  await waitFor(page, "the win panel", hasPanel, "WinPanel");
  assert.strictEqual((await state(page)).record._level, 2);
  await shot(page, "win");

  await click(page, "WinPanel/Btn");
  await waitFor(page, "the result panel", hasPanel, "ResultPanel");
  await click(page, "ResultPanel/Btn_Ad");
  await waitForLine(tab, "the video shown", (l) => l.includes('desktop host: onAdShow("RewardVideoAD"'));
  await waitFor(page, "the video's close button", () => window.liechat.where("RewardVideoAD/Btn_Close").found);
  await shot(page, "video");
  await waitForLine(tab, "the reward earned", (l) => l.includes('desktop host: onUserReward("RewardVideoAD"'));
  await click(page, "RewardVideoAD/Btn_Close");
  await waitFor(page, "the level select", hasPanel, "LevelPanel");
  await shot(page, "reward");

  // The host's reports, in the desktop host's order.
  const reports = tab.lines
    .filter((l) => /desktop host: (on\w+\("RewardVideoAD"|ADInterface)/.test(l))
    .map((l) => l.replace(/^.*desktop host: /, "").replace(/\(.*$/, ""));
  assert.deepStrictEqual(reports, [
    "onAdLoad",
    "onAdShow",
    "ADInterface AdGamePause",
    "onUserReward",
    "onAdClose",
    "ADInterface FinishAdvertisement",
    "ADInterface AdGameResume",
  ]);
  const record = (await state(page)).record;
  assert.strictEqual(record._level, 2);
  assert.strictEqual(record.Coin, 20);

  // Analytics: on the console and in the page's storage.
  assert.ok(tab.lines.some((l) => l.startsWith("analytics ") && l.includes('"LevelSuccess","LevelID-1"')));
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("liechat.analytics")));
  assert.ok(stored.some((e) => e.method === "SendEvent" && e.args[0] === "ADManyLoveFinish"), JSON.stringify(stored));

  // Every write has reached IndexedDB: the reload finds the progress.
  await waitFor(page, "the saves synced", () => window.liechat.writes > 0 && window.liechat.synced === window.liechat.writes);
  await page.reload({ waitUntil: "load" });
  await waitFor(page, "the first frame after the reload", () => window.liechat.firstFrame > 0);
  await waitFor(page, "the level select after the reload", hasPanel, "LevelPanel");
  const again = (await state(page)).record;
  assert.strictEqual(again._level, 2);
  assert.strictEqual(again.Coin, 20);
  await waitFor(page, "the level select still", () => window.liechat.still());
  await expectMatches(page, await shot(page, "level-select"), path.join(goldens, "level_select.png"), shots, "level_select");
  await page.close();
});

test("the browser's back button is the back key: the exit dialog, and back again closes it", async () => {
  const tab = await open(browser, server.url);
  const { page } = tab;
  await waitFor(page, "the first frame", () => window.liechat.firstFrame > 0);
  await waitFor(page, "the level select", hasPanel, "LevelPanel");
  await page.goBack();
  await waitForLine(tab, "the exit dialog", (l) => l.includes("desktop host: exit dialog") && !l.includes("dismissed"));
  await waitFor(page, "the dialog's buttons", () => window.liechat.where("ExitDialog/Btn_Cancel").clickable);
  await shot(page, "exit-dialog");
  await page.goBack();
  await waitForLine(tab, "the dialog dismissed", (l) => l.includes("desktop host: exit dialog dismissed"));
  assert.strictEqual(page.url(), server.url, "the page stays");
  await page.close();
});

// IndexedDB that will not open, or that is full when the game saves.
const brokenStorage = [
  {
    name: "refused",
    beforeLoad: () => {
      IDBFactory.prototype.open = function () {
        throw new DOMException("IndexedDB is off in this browser", "SecurityError");
      };
    },
  },
  {
    name: "full",
    beforeLoad: () => {
      IDBObjectStore.prototype.put = function () {
        throw new DOMException("the quota is used up", "QuotaExceededError");
      };
    },
  },
];

for (const c of brokenStorage) {
  test(`storage that is ${c.name} is one message to the player, and the game goes on`, async () => {
    const context = await browser.createBrowserContext();
    try {
      const tab = await open(context, server.url, { beforeLoad: c.beforeLoad });
      const { page } = tab;
      await waitFor(page, "the first frame", () => window.liechat.firstFrame > 0);
      await begin(page);
      await reply(page);
      await waitForLine(tab, "the toast", (l) => l.includes("desktop host: toast 进度未能保存"));
      await reply(page);
      await waitFor(page, "the win panel", hasPanel, "WinPanel");
      const toasts = tab.lines.filter((l) => l.includes("desktop host: toast "));
      assert.strictEqual(toasts.length, 1, toasts.join("\n"));
      assert.ok(!tab.lines.some((l) => l.startsWith("pageerror")), tab.lines.join("\n"));
      await page.close();
    } finally {
      await context.close();
    }
  });
}
