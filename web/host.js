// The page's side of the game's host calls (the wire format is in
// engine/java/web/web_backend.h). The page answers what only a page can do:
// analytics go to the console and into the page's storage. Everything else
// (ads, the exit dialog, toasts, the more-games page) it declines, and the
// host's shared C++ part answers and draws it, as the desktop host does.
"use strict";

const ANALYTICS_CLASS = "com.vostrel.UMEvent";
const ANALYTICS_KEY = "liechat.analytics";
// Events kept in storage; the oldest go first. A long session must not fill it.
const ANALYTICS_KEEP = 500;

function makeHost({ storage, log }) {
  let analyticsId = 0;
  let nextId = 1;
  let warned = false;
  let kept = [];
  try {
    kept = JSON.parse((storage && storage.getItem(ANALYTICS_KEY)) || "[]");
    if (!Array.isArray(kept)) kept = [];
  } catch (e) {
    kept = [];
  }

  function keep(event) {
    kept.push(event);
    if (kept.length > ANALYTICS_KEEP) kept.splice(0, kept.length - ANALYTICS_KEEP);
    if (!storage) return;
    // A full store takes the newer half, and so on; a refused one, none.
    for (let stored = kept; ; stored = stored.slice(Math.ceil(stored.length / 2))) {
      try {
        storage.setItem(ANALYTICS_KEY, JSON.stringify(stored));
        return;
      } catch (e) {
        if (stored.length > 1) continue;
        if (!warned) log("warn", "page host: the page's storage takes no analytics (" + e + "); they go to the console only");
        warned = true;
        return;
      }
    }
  }

  function answer(request) {
    if (request.op === "static" && request.class === ANALYTICS_CLASS && request.method === "getInstance") {
      if (!analyticsId) analyticsId = nextId++;
      return { value: { class: ANALYTICS_CLASS, id: analyticsId } };
    }
    if (request.op === "instance" && request.target.class === ANALYTICS_CLASS) {
      const event = { time: request.time, method: request.method, args: request.args };
      log("info", "analytics " + JSON.stringify(event));
      keep(event);
      return { value: null };
    }
    return { declined: true };
  }

  return {
    call(text) {
      return JSON.stringify(answer(JSON.parse(text)));
    },
    // What storage holds, oldest first.
    analytics() {
      return kept.slice();
    },
  };
}

if (typeof module !== "undefined") module.exports = { makeHost, ANALYTICS_KEY, ANALYTICS_KEEP };
