// The page around the game: the canvas letterboxed in the window, the
// browser's back button as the back key, sound from the first tap on, the
// record and preferences kept in IndexedDB, and the end of the game.
// The wasm side calls Module.liechat* (wiring/web_page.cpp); the page calls
// back through the exported _liechat_web_* functions.
"use strict";

(function () {
  const DATA_DIR = "/data";
  const canvas = document.getElementById("canvas");
  const status = document.getElementById("status");
  const ended = document.getElementById("ended");

  function storage() {
    try {
      return window.localStorage;
    } catch (e) {
      return null; // refused (a sandboxed frame, cookies off)
    }
  }

  const log = (level, text) => (level === "info" ? console.log : console.warn)(text);

  // What the page and its test can read of the game's run.
  const page = {
    started: false, // main has run: the game's first scene is loading
    firstFrame: 0, // performance.now() when the first frame was drawn; 0 before
    writes: 0, // store files the game wrote
    synced: 0, // of those, the ones known to be in IndexedDB
    storageFailed: false, // IndexedDB refused or full at least once
    ended: false,
    state: () => JSON.parse(Module.ccall("liechat_web_state", "string", [], [])),
    where: (path) => JSON.parse(Module.ccall("liechat_web_where", "string", ["string"], [path])),
    // Nothing drawn for half a second of frames: the screen is at rest.
    still: () => page.state().sinceDrawn >= 30,
  };
  window.liechat = page;

  // ---- the canvas: as large as the window lets it, the game's proportions kept ----
  function fit() {
    const w = canvas.width, h = canvas.height;
    if (!w || !h) return;
    const scale = Math.min(window.innerWidth / w, window.innerHeight / h);
    const cw = Math.floor(w * scale), ch = Math.floor(h * scale);
    canvas.style.width = cw + "px";
    canvas.style.height = ch + "px";
    canvas.style.left = Math.floor((window.innerWidth - cw) / 2) + "px";
    canvas.style.top = Math.floor((window.innerHeight - ch) / 2) + "px";
  }
  window.addEventListener("resize", fit);
  // SDL sets the canvas's own size when it opens its window.
  new MutationObserver(fit).observe(canvas, { attributes: true, attributeFilter: ["width", "height"] });

  // ---- the browser's back button is the back key ----
  // One entry of our own on the history: going back from it comes here, and
  // it is put back, so the page is left only by closing it or the exit dialog.
  function armBack() {
    history.pushState({ liechat: true }, "");
  }
  window.addEventListener("popstate", () => {
    if (page.ended) return;
    if (page.started) Module._liechat_web_back();
    armBack();
  });

  // ---- sound from the first tap: browsers hold audio until the player acts ----
  let soundAsked = false;
  function firstTap() {
    if (soundAsked || !page.started) return;
    soundAsked = true;
    Module._liechat_web_sound();
    // An audio context made earlier waits for a tap to be resumed in.
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === "suspended") ctx.resume();
  }
  for (const type of ["pointerdown", "touchstart", "keydown"]) window.addEventListener(type, firstTap, true);

  // ---- saves: IndexedDB under the data folder ----
  let syncing = false, again = false;
  // Play again reloads the page; a save still on its way to IndexedDB would be lost.
  let reloadWhenSynced = false;
  function storageFailed(why) {
    console.warn("page: the progress could not be kept in the browser: " + why);
    page.storageFailed = true;
    if (page.started && !page.ended) Module._liechat_web_storage_failed();
  }
  function sync() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    const writes = page.writes;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) storageFailed(err.message || String(err));
      else page.synced = writes;
      if (again) {
        again = false;
        sync();
      }
      if (!syncing && reloadWhenSynced) location.reload();
    });
  }

  window.Module = {
    canvas,
    liechatHost: makeHost({ storage: storage(), log }),
    print: (text) => console.log(text),
    printErr: (text) => (text.startsWith("[error]") ? console.error : console.warn)(text),
    setStatus: (text) => {
      status.textContent = text || "";
      status.hidden = !text;
    },
    preRun: [
      () => {
        FS.mkdir(DATA_DIR);
        FS.mount(IDBFS, {}, DATA_DIR);
        addRunDependency("liechat-data");
        let done = false;
        const go = () => {
          if (done) return;
          done = true;
          removeRunDependency("liechat-data");
        };
        try {
          FS.syncfs(true, (err) => {
            if (err) storageFailed(err.message || String(err));
            go();
          });
        } catch (e) {
          storageFailed(e.message || String(e));
          go();
        }
      },
    ],
    onRuntimeInitialized: () => {
      page.started = true;
      status.hidden = true;
      armBack();
      // Refused before the game ran: the game says so once it can.
      if (page.storageFailed) Module._liechat_web_storage_failed();
    },
    // From the game (wiring/web_page.cpp).
    liechatFirstFrame: () => {
      page.firstFrame = performance.now();
      fit();
    },
    liechatSaved: () => {
      page.writes++;
      sync();
    },
    liechatEnded: () => {
      page.ended = true;
      sync();
      canvas.hidden = true;
      ended.hidden = false;
    },
  };

  document.getElementById("again").addEventListener("click", () => {
    reloadWhenSynced = true;
    page.reloadWaiting = syncing;
    if (!syncing) location.reload();
  });
})();
