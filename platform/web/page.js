// The page around the game (platform/web): its options from the address, the saves in the
// browser's storage, the page's visibility, the exit prompt, and what the browser test reads:
//   window.bcTrace       the game's trace events (with ?trace), as the desktop trace writes them
//   window.bcStats()     frame timing measured by the page
//   window.bcDesignToPage(x, y)   a design point (540 x 960, y up) in page coordinates
//   window.bcSceneDump(), window.bcStoreValue(key, def) and window.bcStoreSet(key, value)
"use strict";

(function () {
  var query = new URLSearchParams(window.location.search);
  var statusBox = document.getElementById("status");
  var canvas = document.getElementById("canvas");
  var kTraceLimit = 200000;

  function show(text) {
    statusBox.textContent = text;
    statusBox.hidden = false;
  }

  // --- options: ?start=game, ?mute, ?clock=SECONDS, ?seed=N; ?trace collects the trace --------
  var args = [];
  if (query.get("start")) args.push("--start", query.get("start"));
  if (query.has("mute")) args.push("--mute");
  if (query.get("clock")) args.push("--clock", query.get("clock"));
  if (query.get("seed")) args.push("--seed", query.get("seed"));

  // --- saves: IDBFS at /save, loaded before the game starts, written back after each save --------
  var syncing = false, syncAgain = false;
  function syncSaves() {
    if (!Module.FS) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn("bamboo-climb: saving to the browser's storage failed:", err);
      window.bcSaves = (window.bcSaves || 0) + 1;
      if (syncAgain) { syncAgain = false; syncSaves(); }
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

  var page = {
    traceWanted: query.has("trace"),
    trace: function (line) {
      var t = window.bcTrace;
      t.push(JSON.parse(line));
      if (t.length > kTraceLimit) t.splice(0, t.length - kTraceLimit);
    },
    syncSaves: syncSaves,
    askExit: function () { document.getElementById("prompt").hidden = false; },
    started: function () { statusBox.hidden = true; window.bcStarted = true; canvas.focus(); },
    failed: function (why) { show("Bamboo Climb cannot start: " + why); window.bcFailed = why; }
  };
  window.bcTrace = [];

  document.getElementById("stay").onclick = function () {
    document.getElementById("prompt").hidden = true;
    canvas.focus();
  };
  document.getElementById("leave").onclick = function () {
    document.getElementById("prompt").hidden = true;
    Module._bc_web_quit();
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx) ctx.suspend();
    document.getElementById("ended").hidden = false;
  };
  document.getElementById("again").onclick = function () { window.location.reload(); };

  // --- visibility: the background and foreground events; no sound while hidden ----------------
  document.addEventListener("visibilitychange", function () {
    if (!window.bcStarted) return;
    Module._bc_web_set_hidden(document.hidden ? 1 : 0);
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx) {
      if (document.hidden) ctx.suspend(); else ctx.resume();
    }
    if (document.hidden) syncSaves();
  });
  window.addEventListener("pagehide", syncSaves);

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

  var tickStart = 0;
  window.Module = {
    canvas: canvas,
    arguments: args,
    bcPage: page,
    preRun: [function () {
      var FS = Module.FS;
      FS.mkdir("/save");
      FS.mount(FS.filesystems.IDBFS, {}, "/save");
      Module.addRunDependency("bc-saves");
      FS.syncfs(true, function (err) {
        if (err) console.warn("bamboo-climb: reading the browser's storage failed:", err);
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
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) { if (text && !window.bcStarted) show(text); },
    onAbort: function (what) { show("Bamboo Climb stopped: " + what); window.bcFailed = String(what); }
  };
})();
