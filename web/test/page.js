// Shared by the browser test and the first-frame benchmark: Debian's
// Chromium, headless, on the page served from 127.0.0.1, and the ways a
// player's hand reaches the canvas.
"use strict";

const path = require("path");
const puppeteer = require("puppeteer-core");
const { serve } = require("./serve.js");

const CHROMIUM = process.env.LIECHAT_CHROMIUM || "/usr/bin/chromium";
// A failure guard only: states are waited on, never timed.
const GUARD_MS = Number(process.env.LIECHAT_WEB_TIMEOUT_MS || 120000);

async function launch() {
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    // As root (CI) Chromium runs without its sandbox; no GPU here: SwiftShader draws WebGL.
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=user-gesture-required"],
    protocolTimeout: GUARD_MS * 2,
  });
}

// A page of the game with its console kept: `lines` holds every message.
async function open(browser, url, { viewport = { width: 540, height: 960 }, beforeLoad } = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const lines = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => lines.push("pageerror " + e.message));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.goto(url, { waitUntil: "load", timeout: GUARD_MS });
  return { page, lines };
}

async function waitFor(page, what, fn, ...args) {
  try {
    await page.waitForFunction(fn, { timeout: GUARD_MS, polling: 100 }, ...args);
  } catch (e) {
    throw new Error(`waited in vain for ${what}: ${e.message}`);
  }
}

async function waitForLine(tab, what, test) {
  const start = Date.now();
  while (!tab.lines.some(test)) {
    if (Date.now() - start > GUARD_MS) throw new Error(`waited in vain for the console line: ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
  return tab.lines.find(test);
}

const state = (page) => page.evaluate(() => window.liechat.state());

// A real mouse click where a player would press the button PATH.
async function click(page, buttonPath) {
  await waitFor(page, `${buttonPath} to be clickable`, (p) => {
    const w = window.liechat.where(p);
    return w && w.found && w.clickable;
  }, buttonPath);
  const where = await page.evaluate((p) => window.liechat.where(p), buttonPath);
  const box = await (await page.$("#canvas")).boundingBox();
  await page.mouse.click(box.x + where.x * box.width, box.y + where.y * box.height);
}

// A tap at a share of the canvas (0..1 from its top left), as a finger would.
async function tap(page, x, y) {
  const box = await (await page.$("#canvas")).boundingBox();
  await page.touchscreen.tap(box.x + x * box.width, box.y + y * box.height);
}

module.exports = { launch, open, serve, waitFor, waitForLine, state, click, tap, GUARD_MS, root: path.resolve(__dirname, "../..") };
