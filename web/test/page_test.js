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

// A console line without the log's level ("[info] ").
const said = (line) => line.replace(/^\[\w+\] /, "");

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

// The two replies on offer, as their buttons say them.
const offered = (page) =>
  page.evaluate(() => ["ChatUIpanel/Btn_Select1", "ChatUIpanel/Btn_Select2"].map((p) => window.liechat.where(p).text));

// Picks the truthful reply, or with `lie` the other one (the buttons come in
// either order), then waits for it to be taken.
async function reply(page, { lie = false } = {}) {
  await waitFor(page, "the replies", () => window.liechat.where("ChatUIpanel/Btn_Select1").clickable);
  const second = await page.evaluate(() => window.liechat.where("ChatUIpanel/Btn_Select2"));
  const secondTrue = second.clickable && second.text.includes("(实话)");
  const button = secondTrue !== lie ? "ChatUIpanel/Btn_Select2" : "ChatUIpanel/Btn_Select1";
  await click(page, button);
  await waitFor(page, "the reply to be taken", () => !window.liechat.where("ChatUIpanel/Btn_Select1").clickable);
}

// Waits for the reward video at SPOT to pay, then closes it as a player
// would; gives the host's report lines for that video, in order.
async function watchVideo(tab, spot) {
  const { page } = tab;
  const shown = `desktop host: onAdShow("RewardVideoAD","${spot}")`;
  await waitForLine(tab, `the video at ${spot} shown`, (l) => l.includes(shown));
  await waitForLine(tab, `the reward at ${spot} earned`, (l) => l.includes(`desktop host: onUserReward("RewardVideoAD","${spot}")`));
  await click(page, "RewardVideoAD/Btn_Close");
  await waitForLine(tab, `the video at ${spot} closed`, (l) => l.includes(`desktop host: onAdClose("RewardVideoAD","${spot}")`));
  return tab.lines.filter((l) => l.includes(`("RewardVideoAD","${spot}")`)).map((l) => l.replace(/^.*desktop host: /, ""));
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

test("Escape is the back key too: the exit dialog's confirm closes the game, and play again starts it with the progress kept", async () => {
  const tab = await open(browser, server.url);
  const { page } = tab;
  await waitFor(page, "the first frame", () => window.liechat.firstFrame > 0);
  await waitFor(page, "the level select", hasPanel, "LevelPanel");
  const before = (await state(page)).record;
  assert.strictEqual(before._level, 2, "the first test's progress is in this browser");
  await page.keyboard.press("Escape");
  await waitForLine(tab, "the exit dialog", (l) => l.endsWith("desktop host: exit dialog"));
  // The saves after the confirm are held on their way to IndexedDB, to see that play again waits for them.
  await page.evaluate(() => {
    const real = FS.syncfs.bind(FS);
    window.heldSyncs = [];
    FS.syncfs = (populate, done) => real(populate, (err) => window.heldSyncs.push(() => done(err)));
    window.releaseSyncs = () => {
      FS.syncfs = real;
      window.heldSyncs.splice(0).forEach((release) => release());
    };
  });
  await click(page, "ExitDialog/Btn_Confirm");
  await waitFor(page, "the game closed", () => window.liechat.ended);
  await waitFor(page, "the closing save to reach IndexedDB", () => window.heldSyncs.length > 0);
  assert.ok(tab.lines.some((l) => l.endsWith("desktop host: exit confirmed")), tab.lines.join("\n"));
  const cover = await page.evaluate(() => ({
    canvas: !document.getElementById("canvas").hidden,
    cover: !document.getElementById("ended").hidden,
    says: document.getElementById("ended").innerText.replace(/\s+/g, " ").trim(),
    game: window.liechat.state(),
  }));
  assert.deepStrictEqual(cover, { canvas: false, cover: true, says: "游戏已退出，进度已保存。 再玩一次", game: null });
  fs.writeFileSync(path.join(shots, "exit-cover.png"), Buffer.from(await page.screenshot({ type: "png" })));

  // The back button on the cover leaves the game closed.
  await page.goBack();
  assert.strictEqual(await page.evaluate(() => window.liechat.ended), true);

  await page.click("#again");
  assert.strictEqual(await page.evaluate(() => window.liechat.reloadWaiting), true, "play again waits for the save");
  await Promise.all([
    page.waitForNavigation({ waitUntil: "load" }),
    // Released after this call returns: the reload it starts ends the call's page.
    page.evaluate(() => void setTimeout(window.releaseSyncs)),
  ]);
  await waitFor(page, "the first frame of the new game", () => window.liechat.firstFrame > 0);
  await waitFor(page, "the level select of the new game", hasPanel, "LevelPanel");
  assert.deepStrictEqual((await state(page)).record, before);
  await page.close();
});

// The rules' prices: a challenge costs this many hearts, or a video when the
// player has fewer; a won level's result panel pays the plain hearts, or the
// video's when its video is watched.
const CHALLENGE_PRICE = 20, PLAIN_HEARTS = 10, VIDEO_HEARTS = 20;
const progress = (record) => ({
  level: record._level,
  hearts: record.Coin,
  challenge: record._TurnLevel,
  parked: record._SaveLevel,
});

// Level 1 won, then challenged from the level select: with the result
// panel's video watched the player has the hearts; without, a video pays.
const challenges = [
  { name: "paid with hearts and won", rewardVideo: true, lie: false, end: "WinPanel" },
  { name: "paid with a video and lost", rewardVideo: false, lie: true, end: "FailPanel" },
];

for (const c of challenges) {
  test(`a passed level's challenge ${c.name}: the chat again, then the level select with the furthest level back`, async () => {
    const context = await browser.createBrowserContext();
    try {
      const tab = await open(context, server.url);
      const { page } = tab;
      const shotName = (what) => `challenge-${c.rewardVideo ? "hearts" : "video"}-${what}`;
      await waitFor(page, "the first frame", () => window.liechat.firstFrame > 0);
      await begin(page);
      const firstReplies = await offered(page);
      await reply(page);
      await reply(page);
      await waitFor(page, "the win panel", hasPanel, "WinPanel");
      await click(page, "WinPanel/Btn");
      await waitFor(page, "the result panel", hasPanel, "ResultPanel");
      await click(page, c.rewardVideo ? "ResultPanel/Btn_Ad" : "ResultPanel/Btn");
      if (c.rewardVideo) await watchVideo(tab, "GetCoin");
      await waitFor(page, "the level select", hasPanel, "LevelPanel");
      const hearts = c.rewardVideo ? VIDEO_HEARTS : PLAIN_HEARTS;
      const { parked: _, ...before } = progress((await state(page)).record);
      assert.deepStrictEqual(before, { level: 2, hearts, challenge: false });

      await click(page, "LevelPanel/LevelButton1");
      await waitFor(page, "the challenge panel", hasPanel, "TurnLevelPanel");
      const byHearts = hearts >= CHALLENGE_PRICE;
      const offer = await page.evaluate(() => window.liechat.where("TurnLevelPanel/Card/Text").text);
      assert.strictEqual(offer, byHearts ? "使用爱心挑战关卡？" : "爱心不够了！\n观看视频挑战关卡？");
      await waitFor(page, "the challenge panel at rest", () => window.liechat.still());
      await shot(page, shotName("offer"));
      await click(page, "TurnLevelPanel/Btn_Continue");
      if (!byHearts) {
        const reports = await watchVideo(tab, "TurnButton");
        assert.deepStrictEqual(
          reports.map((l) => l.replace(/\(.*$/, "")),
          ["onAdLoad", "onAdShow", "onUserReward", "onAdClose"],
        );
      }
      await waitFor(page, "the challenge's chat", hasPanel, "ChatUIpanel");
      const paid = byHearts ? hearts - CHALLENGE_PRICE : hearts;
      assert.deepStrictEqual(progress((await state(page)).record), { level: 1, hearts: paid, challenge: true, parked: 2 });

      await begin(page);
      assert.deepStrictEqual(await offered(page), firstReplies, "level 1's chat again");
      await shot(page, shotName("chat"));
      await reply(page, { lie: c.lie });
      if (!c.lie) await reply(page);
      await waitFor(page, c.end, hasPanel, c.end);
      await shot(page, shotName("end"));
      let left = paid;
      if (c.end === "WinPanel") {
        await click(page, "WinPanel/Btn");
        await waitFor(page, "the result panel", hasPanel, "ResultPanel");
        await click(page, "ResultPanel/Btn");
        left += PLAIN_HEARTS;
      } else {
        await click(page, "FailPanel/Btn");
      }
      await waitFor(page, "the level select after the challenge", hasPanel, "LevelPanel");
      await waitFor(page, "the level select at rest", () => window.liechat.still());
      await shot(page, shotName("level-select"));
      // The flag stays up until the furthest level is played again.
      assert.deepStrictEqual(progress((await state(page)).record), { level: 2, hearts: left, challenge: true, parked: 2 });
      assert.ok(!tab.lines.some((l) => l.startsWith("pageerror")), tab.lines.join("\n"));
      await page.close();
    } finally {
      await context.close();
    }
  });
}

// Browsers hold sound until the player acts: the game asks for its sound
// device at the first tap or key, and not before, though the start screen's
// music is playing from the start.
const firstActs = [
  { name: "tap", act: (page) => tap(page, 0.5, 0.5) },
  { name: "key", act: (page) => page.keyboard.press("KeyA") },
];

for (const c of firstActs) {
  test(`the sound device opens at the player's first ${c.name}, not before`, async () => {
    const context = await browser.createBrowserContext();
    try {
      const tab = await open(context, server.url);
      const { page } = tab;
      const sound = () =>
        page.evaluate(() => {
          const ctx = Module.SDL2 && Module.SDL2.audioContext;
          return { device: window.liechat.state().audio, browser: ctx ? ctx.state : "none" };
        });
      await waitFor(page, "the first frame", () => window.liechat.firstFrame > 0);
      assert.deepStrictEqual(await sound(), { device: "waiting", browser: "none" });
      await waitFor(page, "the tip to begin", () => window.liechat.where("TiptoBegin").found);
      assert.deepStrictEqual(await sound(), { device: "waiting", browser: "none" });
      assert.ok(!tab.lines.some((l) => said(l).startsWith("audio:")), tab.lines.join("\n"));

      await c.act(page);
      await waitFor(page, "the sound device", () => window.liechat.state().audio !== "waiting");
      await waitFor(page, "the browser's audio", () => Module.SDL2 && Module.SDL2.audioContext);
      assert.strictEqual((await sound()).device, "open", tab.lines.join("\n"));
      await waitFor(page, "the browser's audio to run", () => Module.SDL2.audioContext.state === "running");
      assert.deepStrictEqual(
        tab.lines.map(said).filter((l) => l.startsWith("audio:")),
        ["audio: device open"],
      );
      await page.close();
    } finally {
      await context.close();
    }
  });
}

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
