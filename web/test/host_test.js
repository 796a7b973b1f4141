// The page's host script (web/host.js) on its own, under node's test runner.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const { makeHost, ANALYTICS_KEY, ANALYTICS_KEEP } = require("../host.js");

// A storage that holds `room` characters in all, as a browser's quota would.
function fakeStorage(room = Infinity) {
  const items = new Map();
  return {
    items,
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem(k, v) {
      if (v.length > room) throw new Error("QuotaExceededError");
      items.set(k, v);
    },
  };
}

function call(host, request) {
  return JSON.parse(host.call(JSON.stringify(request)));
}

const getInstance = { op: "static", class: "com.vostrel.UMEvent", method: "getInstance", args: [], result: "object", time: 0 };
const event = (id, time, name) => ({
  op: "instance",
  target: { class: "com.vostrel.UMEvent", id },
  method: "SendEvent",
  args: [name, "LevelID-1"],
  result: "void",
  time,
});

test("analytics go to the console and into storage, and outlive the page", () => {
  const storage = fakeStorage();
  const lines = [];
  const host = makeHost({ storage, log: (level, text) => lines.push(level + " " + text) });
  const made = call(host, getInstance);
  assert.deepStrictEqual(made, { value: { class: "com.vostrel.UMEvent", id: 1 } });
  assert.deepStrictEqual(call(host, getInstance), made, "one analytics object");
  assert.deepStrictEqual(call(host, event(1, 4.5, "LevelStart")), { value: null });
  assert.deepStrictEqual(lines, ['info analytics {"time":4.5,"method":"SendEvent","args":["LevelStart","LevelID-1"]}']);

  const again = makeHost({ storage, log: () => {} });
  call(again, event(1, 9, "LevelSuccess"));
  assert.deepStrictEqual(
    again.analytics().map((e) => e.args[0]),
    ["LevelStart", "LevelSuccess"],
  );
  assert.deepStrictEqual(JSON.parse(storage.items.get(ANALYTICS_KEY)), again.analytics());
});

test("what is not the page's is declined, for the shared host to answer", () => {
  const host = makeHost({ storage: fakeStorage(), log: () => {} });
  const declined = [
    { op: "static", class: "com.ad.AdCall", method: "getInstance", args: [], result: "object", time: 0 },
    { op: "instance", target: { class: "activity", id: 0 }, method: "IsADEnable", args: ["WinPanel"], result: "bool", time: 0 },
    { op: "instance", target: { class: "activity", id: 0 }, method: "OnExitGame", args: [], result: "void", time: 0 },
    { op: "field", class: "android.widget.Toast", field: "LENGTH_LONG", result: "int", time: 0 },
    { op: "static", class: "com.vostrel.UMEvent", method: "other", args: [], result: "void", time: 0 },
  ];
  for (const request of declined) assert.deepStrictEqual(call(host, request), { declined: true }, JSON.stringify(request));
});

test("a long session keeps the newest events; a full store drops the oldest; a refused one warns once", () => {
  const host = makeHost({ storage: fakeStorage(), log: () => {} });
  for (let i = 0; i < ANALYTICS_KEEP + 20; i++) call(host, event(1, i, "E" + i));
  const kept = host.analytics();
  assert.strictEqual(kept.length, ANALYTICS_KEEP);
  assert.strictEqual(kept[0].args[0], "E20");
  assert.strictEqual(kept[kept.length - 1].args[0], "E" + (ANALYTICS_KEEP + 19));

  const small = fakeStorage(2000);
  const tight = makeHost({ storage: small, log: () => {} });
  for (let i = 0; i < 100; i++) call(tight, event(1, i, "E" + i));
  const stored = JSON.parse(small.items.get(ANALYTICS_KEY));
  assert.ok(stored.length > 0 && stored.length < 100, `kept ${stored.length}`);
  assert.strictEqual(stored[stored.length - 1].args[0], "E99", "the newest event is kept");

  const warnings = [];
  const refused = makeHost({ storage: fakeStorage(0), log: (level, text) => warnings.push(level + " " + text) });
  for (let i = 0; i < 3; i++) call(refused, event(1, i, "E" + i));
  assert.strictEqual(warnings.filter((w) => w.startsWith("warn")).length, 1);
  assert.strictEqual(refused.analytics().length, 3, "the session still has them");
});

test("a page without storage still logs", () => {
  const lines = [];
  const host = makeHost({ storage: null, log: (level, text) => lines.push(text) });
  call(host, event(1, 1, "LevelStart"));
  assert.strictEqual(lines.length, 1);
});
