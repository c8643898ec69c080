// The page around the game (platform/web): its options from the address, the download with its
// loading bar, the saves in the browser's storage, sound and fullscreen on the first touch, the
// page's visibility, the exit prompt, the service worker, and what the browser test reads:
//   window.bcTrace       the game's trace events (with ?trace), as the desktop trace writes them; a
//                        "store" event shows once the write is in the browser's storage (IndexedDB)
//   window.bcStats()     frame timing measured by the page
//   window.bcLoad        when the page's files arrived and the first frame was drawn (ms of page time)
//   window.bcSyncMs      how long each write to the browser's storage took (ms)
//   window.bcDesignToPage(x, y)   a design point (540 x 960, y up) in page coordinates
//   window.bcSceneDump(), window.bcStoreValue(key, def) and window.bcStoreSet(key, value)
"use strict";

(function () {
  var query = new URLSearchParams(window.location.search);
  var statusBox = document.getElementById("status");
  var statusText = document.getElementById("status-text");
  var bar = document.querySelector("#bar > div");
  var canvas = document.getElementById("canvas");
  var turnHint = document.getElementById("turn");
  var kTraceLimit = 200000;
  // Device pixels per CSS pixel the canvas gets at most: a sharp picture on a phone without
  // drawing (and blending) 9 device pixels for each point.
  var kMaxPixelRatio = 2;

  function show(text) {
    statusText.textContent = text;
    statusBox.hidden = false;
  }

  // --- the canvas's pixel ratio, capped (SDL sizes the canvas by window.devicePixelRatio) --------
  (function () {
    var real = Object.getOwnPropertyDescriptor(Window.prototype, "devicePixelRatio") ||
               Object.getOwnPropertyDescriptor(window, "devicePixelRatio");
    if (!real || !real.get) return;
    try {
      Object.defineProperty(window, "devicePixelRatio", {
        configurable: true,
        get: function () { return Math.min(kMaxPixelRatio, real.get.call(window) || 1); }
      });
    } catch (e) { /* a browser that refuses: the canvas takes the full ratio */ }
  })();

  // --- options: ?start=game, ?mute, ?clock=SECONDS, ?seed=N; ?trace collects the trace --------
  var args = [];
  if (query.get("start")) args.push("--start", query.get("start"));
  if (query.has("mute")) args.push("--mute");
  if (query.get("clock")) args.push("--clock", query.get("clock"));
  if (query.get("seed")) args.push("--seed", query.get("seed"));

  // --- saves: IDBFS at /save, loaded before the game starts, written back after each save --------
  // The game's "store" trace events wait here until the sync that carries their write is done:
  // in this host a store event means the write is in IndexedDB.
  var syncing = false, syncAgain = false, heldStores = [];
  function pushTrace(event) {
    var t = window.bcTrace;
    t.push(event);
    if (t.length > kTraceLimit) t.splice(0, t.length - kTraceLimit);
  }
  function syncSaves() {
    if (!Module.FS) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    var batch = heldStores, began = performance.now();
    heldStores = [];
    pushSaves(function (err) {
      syncing = false;
      var times = window.bcSyncMs = window.bcSyncMs || [];
      times.push(Math.round(performance.now() - began));
      if (times.length > 1000) times.shift();
      if (err) {
        console.warn("bamboo-climb: saving to the browser's storage failed:", err);
        heldStores = batch.concat(heldStores);  // told with the next sync that succeeds
      } else {
        batch.forEach(pushTrace);
        window.bcSaves = (window.bcSaves || 0) + 1;
      }
      if (syncAgain) { syncAgain = false; syncSaves(); }
    });
  }

  // Writes what changed in /save to IndexedDB in one transaction. IDBFS's own sync first reads
  // the stored set back (a cursor over every entry, a round trip each) to compare; the page keeps
  // that set from its last sync instead, so a write is stored as soon as one transaction allows,
  // and a tab closed right after a save has it. Falls back to the full sync when it has no set.
  var storedSet = null;
  function pushSaves(callback) {
    var FS = Module.FS, IDBFS = FS.filesystems.IDBFS, mount;
    try {
      mount = FS.lookupPath("/save").node.mount;
    } catch (e) {
      return callback(e);
    }
    var done = function (err, local) {
      storedSet = err ? null : local.entries;
      callback(err);
    };
    IDBFS.getLocalSet(mount, function (err, local) {
      if (err) return done(err);
      if (!storedSet) {
        return FS.syncfs(false, function (e) { done(e, local); });
      }
      IDBFS.getDB(mount.mountpoint, function (e, db) {
        if (e) return done(e);
        IDBFS.reconcile(local, { type: "remote", db: db, entries: storedSet }, function (e2) { done(e2, local); });
      });
    });
  }

  // --- frame timing: the work of each animation frame, and the time between them ---------------
  var timing = { frames: 0, work: [], intervals: [], start: 0, last: 0 };
  function record(list, value) {
    list.push(value);
    if (list.length > 36000) list.shift();
  }
  function summary(list) {
    if (!list.length) return null;
    var sorted = list.slice().sort(function (a, b) { return a - b; });
    var sum = 0;
    for (var i = 0; i < sorted.length; ++i) sum += sorted[i];
    return { count: sorted.length, mean: sum / sorted.length,
             p50: sorted[Math.floor(sorted.length * 0.5)],
             p95: sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.95))],
             max: sorted[sorted.length - 1] };
  }

  // --- sound: the audio context may start only in a gesture the browser counts ---------------
  // Touch starts do not count; a finger lifted, a click or a key do. Every such event tries until
  // the context runs, and the page listens again whenever it comes back from hiding.
  var kGestures = ["pointerup", "touchend", "click", "keydown"];
  var listening = false, left = false, fullscreenTried = false;
  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  function onGesture() {
    if (!fullscreenTried) {
      fullscreenTried = true;
      enterFullscreen();
    }
    var ctx = audioContext();
    if (left || document.hidden || !ctx) return;  // no context yet: the next gesture tries again
    if (ctx.state === "running") { stopListening(); return; }
    // A silent sound played in the gesture unlocks output on browsers that need one (iOS).
    try {
      var source = ctx.createBufferSource();
      source.buffer = ctx.createBuffer(1, 1, ctx.sampleRate);
      source.connect(ctx.destination);
      source.start(0);
    } catch (e) { /* the context refuses sources while closed */ }
    ctx.resume().then(function () { if (ctx.state === "running") stopListening(); }, function () {});
  }
  function listen() {
    if (listening) return;
    listening = true;
    kGestures.forEach(function (name) { window.addEventListener(name, onGesture, true); });
  }
  function stopListening() {
    if (!listening) return;
    listening = false;
    kGestures.forEach(function (name) { window.removeEventListener(name, onGesture, true); });
  }
  function resumeSound() {
    var ctx = audioContext();
    if (left || !ctx) return;
    if (ctx.state !== "running") ctx.resume().catch(function () {});
    listen();  // a browser that refuses the resume without a gesture gets it at the next one
  }
  listen();

  // --- fullscreen: asked for on the first touch (where the browser allows it) and by the page ----
  function fullscreenElement() { return document.fullscreenElement || document.webkitFullscreenElement; }
  function enterFullscreen() {
    var el = document.documentElement;
    var request = el.requestFullscreen || el.webkitRequestFullscreen;
    // An installed app already has the whole screen; a page without the call cannot.
    if (!request || fullscreenElement() || window.matchMedia("(display-mode: fullscreen)").matches ||
        query.has("nofullscreen")) return;
    try {
      var p = request.call(el, { navigationUI: "hide" });
      if (p && p.catch) p.catch(function () {});
    } catch (e) { /* refused */ }
  }
  window.bcToggleFullscreen = function () {
    if (fullscreenElement()) {
      var exit = document.exitFullscreen || document.webkitExitFullscreen;
      if (exit) exit.call(document);
    } else {
      enterFullscreen();
    }
  };

  // --- landscape: a hint over the menu to turn the phone ---------------------------------------
  var sceneName = "";
  var coarse = window.matchMedia("(pointer: coarse)");
  function updateTurnHint() {
    var sideways = window.innerWidth > window.innerHeight;
    turnHint.hidden = !(sideways && coarse.matches && sceneName === "MenuScene" && window.bcStarted);
  }
  window.addEventListener("resize", updateTurnHint);

  // --- the fullscreen switch, beside the settings (under their sound switch) ------------------
  var fullscreenSwitch = document.getElementById("fullscreen");
  var settingsShown = false, switchTimer = 0;
  function updateFullscreenSwitch() {
    var el = document.documentElement;
    // An installed app shown fullscreen by its manifest has nothing to switch.
    var possible = !!(el.requestFullscreen || el.webkitRequestFullscreen) &&
                   (!!fullscreenElement() || !window.matchMedia("(display-mode: fullscreen)").matches);
    fullscreenSwitch.textContent = "FULL SCREEN: " + (fullscreenElement() ? "ON" : "OFF");
    // Under the sound switch, in the settings card: design point (270, 335).
    var at = window.bcDesignToPage(270, 335), scale = canvas.getBoundingClientRect().height / 960;
    scale = Math.min(scale, canvas.getBoundingClientRect().width / 540);
    fullscreenSwitch.style.left = at.x + "px";
    fullscreenSwitch.style.top = at.y + "px";
    fullscreenSwitch.style.fontSize = Math.max(12, 22 * scale).toFixed(1) + "px";
    fullscreenSwitch.hidden = !(settingsShown && possible);
  }
  function panelShown(name) {
    if (name !== "settings") return;
    settingsShown = true;
    clearTimeout(switchTimer);
    switchTimer = setTimeout(updateFullscreenSwitch, 250);  // once the card has popped in
  }
  function panelHidden(name) {
    if (name !== "settings") return;
    settingsShown = false;
    clearTimeout(switchTimer);
    updateFullscreenSwitch();
  }
  fullscreenSwitch.addEventListener("click", function () { window.bcToggleFullscreen(); });
  document.addEventListener("fullscreenchange", updateFullscreenSwitch);
  document.addEventListener("webkitfullscreenchange", updateFullscreenSwitch);
  window.addEventListener("resize", function () { if (settingsShown) updateFullscreenSwitch(); });

  var page = {
    traceWanted: query.has("trace"),
    trace: function (line) {
      var event = JSON.parse(line);
      if (event.event === "panel") (event.show ? panelShown : panelHidden)(event.name);
      if (event.event === "store") heldStores.push(event);
      else pushTrace(event);
    },
    panelShown: panelShown,
    panelHidden: panelHidden,
    syncSaves: syncSaves,
    askExit: function () { document.getElementById("prompt").hidden = false; },
    scene: function (name) { sceneName = name || ""; updateTurnHint(); },
    started: function () {
      load.started = performance.now();
      statusBox.hidden = true;
      window.bcStarted = true;
      canvas.focus();
      updateTurnHint();
      registerWorker();
      tellLater();
    },
    failed: function (why) { show("Bamboo Climb cannot start: " + why); window.bcFailed = why; }
  };
  window.bcTrace = [];

  document.getElementById("stay").onclick = function () {
    document.getElementById("prompt").hidden = true;
    canvas.focus();
  };
  document.getElementById("leave").onclick = function () {
    document.getElementById("prompt").hidden = true;
    left = true;
    stopListening();
    Module._bc_web_quit();
    var ctx = audioContext();
    if (ctx) ctx.suspend();
    document.getElementById("ended").hidden = false;
  };
  document.getElementById("again").onclick = function () { window.location.reload(); };

  // --- visibility: the background and foreground events; no sound while hidden ----------------
  document.addEventListener("visibilitychange", function () {
    if (!window.bcStarted || left) return;
    Module._bc_web_set_hidden(document.hidden ? 1 : 0);
    var ctx = audioContext();
    if (document.hidden) {
      if (ctx) ctx.suspend();
      syncSaves();
    } else {
      resumeSound();
    }
  });
  window.addEventListener("pagehide", syncSaves);
  // Back from the browser's page cache: shown again without a visibility change on some browsers.
  window.addEventListener("pageshow", function (e) { if (e.persisted && window.bcStarted) resumeSound(); });

  // --- the service worker: the page offline, a new version on the next start ------------------
  function registerWorker() {
    if (!("serviceWorker" in navigator) || query.has("noworker")) return;
    // After the game has started, so that its files come first; the worker's copies of them are
    // checked against the browser's own and mostly not downloaded again.
    navigator.serviceWorker.register("sw.js").then(function (reg) {
      window.bcWorker = "registered";
      reg.addEventListener("updatefound", function () { window.bcWorker = "installing"; });
    }, function (e) {
      window.bcWorker = "failed: " + e.message;
      console.warn("bamboo-climb: no offline copy:", e.message);
    });
  }

  window.bcStats = function () {
    return { frames: timing.frames, workMs: summary(timing.work), intervalMs: summary(timing.intervals),
             seconds: (timing.last - timing.start) / 1000 };
  };
  window.bcDesignToPage = function (x, y) {
    var r = canvas.getBoundingClientRect();
    var scale = Math.min(r.width / 540, r.height / 960);
    return { x: r.left + (r.width - 540 * scale) / 2 + x * scale,
             y: r.top + (r.height - 960 * scale) / 2 + (960 - y) * scale };
  };
  window.bcSceneDump = function () { return JSON.parse(Module.UTF8ToString(Module._bc_web_scene_dump())); };
  window.bcStoreValue = function (key, def) {
    return Module.ccall("bc_web_store_value", "number", ["string", "number"], [key, def]);
  };
  window.bcStoreSet = function (key, value) {
    Module.ccall("bc_web_store_set", null, ["string", "number"], [key, value]);
  };
  window.bcSetSoundOn = function (on) { Module._bc_web_set_sound_on(on ? 1 : 0); };

  // --- the download: code, WebAssembly and data at once, one bar over all of them -------------
  var load = window.bcLoad = { start: performance.now() };
  var sizes = (window.bcBuild && window.bcBuild.sizes) || {};
  var received = {};
  function progress() {
    var got = 0, total = 0;
    for (var name in sizes) {
      total += sizes[name];
      got += Math.min(received[name] || 0, sizes[name]);
    }
    if (!total) return;
    var share = got / total;
    bar.style.width = (100 * share).toFixed(1) + "%";
    statusText.textContent = "Loading Bamboo Climb... " + Math.floor(100 * share) + " %";
  }
  // The response with its body counted as it arrives (decoded bytes, as the sizes are).
  function counted(name) {
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(name + ": HTTP " + response.status);
      if (!response.body || !window.ReadableStream) return response;
      var reader = response.body.getReader();
      received[name] = 0;
      var stream = new ReadableStream({
        pull: function (controller) {
          return reader.read().then(function (step) {
            if (step.done) {
              load[name] = performance.now();
              controller.close();
              return;
            }
            received[name] += step.value.byteLength;
            progress();
            controller.enqueue(step.value);
          });
        }
      });
      return new Response(stream, { headers: response.headers });
    });
  }
  function failLoad(e) { show("Bamboo Climb cannot load: " + e.message); window.bcFailed = e.message; }
  var wasm = counted("bamboo-climb.wasm").then(function (response) {
    return WebAssembly.compileStreaming ? WebAssembly.compileStreaming(response)
      : response.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
  });
  var data = counted("bamboo-climb.data").then(function (r) { return r.arrayBuffer(); });
  var code = counted("bamboo-climb.js").then(function (r) { return r.text(); });
  wasm.catch(failLoad);

  var tickStart = 0;
  window.Module = {
    canvas: canvas,
    arguments: args,
    bcPage: page,
    // The data package and the compiled code come from the downloads above.
    getPreloadedPackage: function () { return data.value; },
    instantiateWasm: function (imports, done) {
      wasm.then(function (module) {
        load.compiled = performance.now();
        return WebAssembly.instantiate(module, imports);
      }).then(function (instance) {
        load.instantiated = performance.now();
        done(instance);
      }, failLoad);
      return {};
    },
    onRuntimeInitialized: function () { load.runtime = performance.now(); },
    preRun: [function () {
      load.preRun = performance.now();
      var FS = Module.FS;
      later.fsReady = true;
      mountLater();
      FS.mkdir("/save");
      FS.mount(FS.filesystems.IDBFS, {}, "/save");
      Module.addRunDependency("bc-saves");
      FS.syncfs(true, function (err) {
        if (err) console.warn("bamboo-climb: reading the browser's storage failed:", err);
        // What is stored now: the files just read in, with the stored times.
        if (!err) {
          FS.filesystems.IDBFS.getLocalSet(FS.lookupPath("/save").node.mount, function (e, local) {
            storedSet = e ? null : local.entries;
          });
        }
        Module.removeRunDependency("bc-saves");
      });
    }],
    preMainLoop: function () {
      tickStart = performance.now();
      if (timing.last) record(timing.intervals, tickStart - timing.last);
      else timing.start = tickStart;
      timing.last = tickStart;
    },
    postMainLoop: function () {
      timing.frames += 1;
      record(timing.work, performance.now() - tickStart);
      if (!load.firstFrame) load.firstFrame = performance.now();
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) { if (text && !window.bcStarted && !sizes["bamboo-climb.data"]) show(text); },
    onAbort: function (what) { show("Bamboo Climb stopped: " + what); window.bcFailed = String(what); }
  };
  // --- the later pack: what the menu never reads (a run's images, the chunks, the sounds) --------
  // Fetched once the game's own files are in, so that it does not share the link with them; its
  // files are written into /assets as soon as both it and the file system are there, and the game
  // is told (until then it holds its sounds and any run back). A game started on a run waits for it.
  var later = { files: null, fsReady: false, mounted: false, told: false, tries: 0 };
  function fetchLater() {
    fetch("bamboo-climb-later.data").then(function (response) {
      if (!response.ok) throw new Error("bamboo-climb-later.data: HTTP " + response.status);
      return response.arrayBuffer();
    }).then(function (buffer) {
      load["bamboo-climb-later.data"] = performance.now();
      later.files = readLaterPack(buffer);
      if (startWhenLater) startWhenLater();
      mountLater();
    }).catch(function (e) {
      // Offline without a worker, or the server went away: the menu plays on, and it tries again.
      console.warn("bamboo-climb: the run's files did not arrive (" + e.message + "); trying again");
      setTimeout(fetchLater, Math.min(30000, 1000 * Math.pow(2, later.tries++)));
    });
  }
  // "BCPK", the index's length (4 bytes, little-endian), the JSON index [[path, bytes], ...], the
  // files' bytes in its order (platform/web/pack-assets).
  function readLaterPack(buffer) {
    var bytes = new Uint8Array(buffer);
    if (bytes.length < 8 || String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]) !== "BCPK")
      throw new Error("bamboo-climb-later.data: not a pack");
    var length = new DataView(buffer).getUint32(4, true);
    if (8 + length > bytes.length) throw new Error("bamboo-climb-later.data: its index is cut short");
    var index = JSON.parse(new TextDecoder().decode(bytes.subarray(8, 8 + length)));
    var at = 8 + length, files = [];
    index.forEach(function (entry) {
      var path = String(entry[0]), size = entry[1];
      if (!/^[A-Za-z0-9_.\/-]+$/.test(path) || path.indexOf("..") >= 0 || !(size >= 0) || at + size > bytes.length)
        throw new Error("bamboo-climb-later.data: a damaged entry (" + path + ")");
      files.push({ path: path, bytes: bytes.subarray(at, at + size) });
      at += size;
    });
    return files;
  }
  function mountLater() {
    var FS = Module.FS;
    // The file system takes files once the runtime has its memory: from its preRun on.
    if (!later.files || !later.fsReady || later.mounted) return tellLater();
    later.files.forEach(function (f) {
      var slash = f.path.lastIndexOf("/");
      if (slash > 0) FS.mkdirTree("/assets/" + f.path.slice(0, slash));
      FS.writeFile("/assets/" + f.path, f.bytes);
    });
    later.files = [];
    later.mounted = Module.bcLaterMounted = true;
    load.laterMounted = performance.now();
    tellLater();
  }
  // The game, once running, is told that the files are there (before, it asks at its start).
  function tellLater() {
    if (!later.mounted || later.told || !window.bcStarted) return;
    later.told = true;
    Module._bc_web_later_assets();
  }
  page.laterMounted = function () { return later.mounted; };

  // The game's code runs once the data is in (its package loader takes it from getPreloadedPackage);
  // a game started on a run (?start=game) once the later pack is in as well.
  var startWhenLater = null;
  Promise.all([data, code]).then(function (both) {
    data.value = both[0];
    var run = function () {
      startWhenLater = null;
      var script = document.createElement("script");
      script.text = both[1];
      document.body.appendChild(script);
    };
    if (query.get("start") === "game" && !later.files) startWhenLater = run;
    else run();
  }).catch(failLoad);
  Promise.all([data, code, wasm]).then(fetchLater, function () {});
})();
