// The web build played in a real browser: headless Chromium (Debian's), driven by puppeteer-core.
//
//   node tests/platform/web/browser-test.js SITE [SHOTS]
//
// SITE is the built page (build-web/); SHOTS, when given, keeps the screenshots there. Serves SITE
// on 127.0.0.1, opens it with ?trace, waits for the menu (or the game scene, when the game starts
// there), starts a run with the play button, plays it with mouse clicks and touch taps, and checks
// through the page's trace that the run started, the hero jumped and the distance rose; then
// reloads the page and checks that the save store kept what the first visit wrote. Screenshots of
// the menu and of the run are checked to be drawn. Prints the page's frame timing and the download
// size. Exit code 0 when every check passed.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");
const { serve } = require("../../../platform/web/serve.js");

const kChromium = process.env.BC_CHROMIUM || "/usr/bin/chromium";
const kWidth = 540, kHeight = 960;

let failures = 0, passes = 0;
function check(ok, what) {
  if (ok) {
    passes += 1;
    console.log(`  ok: ${what}`);
  } else {
    failures += 1;
    console.log(`  FAILED: ${what}`);
  }
  return ok;
}

// ---- PNG: decodes an 8-bit RGB/RGBA picture (what Chromium's screenshots are) -----------------
function decodePng(data) {
  if (data.subarray(0, 8).toString("binary") !== "\x89PNG\r\n\x1a\n") throw new Error("not a PNG");
  let pos = 8, width = 0, height = 0, colour = 0, depth = 0, interlace = 0;
  const idat = [];
  while (pos + 8 <= data.length) {
    const length = data.readUInt32BE(pos), kind = data.toString("ascii", pos + 4, pos + 8);
    const body = data.subarray(pos + 8, pos + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      depth = body[8]; colour = body[9]; interlace = body[12];
    } else if (kind === "IDAT") idat.push(body);
    else if (kind === "IEND") break;
    pos += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[colour];
  if (depth !== 8 || !channels || interlace !== 0) throw new Error(`PNG layout ${depth}/${colour}/${interlace}`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = out.subarray(y * stride, (y + 1) * stride), up = y ? out.subarray((y - 1) * stride, y * stride) : null;
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? row[x - channels] : 0, b = up ? up[x] : 0, c = up && x >= channels ? up[x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[x] = v & 255;
    }
  }
  return { width, height, channels, pixels: out };
}

// A drawn screen: the page's size, many colours, no colour covering nearly all of it.
function checkDrawn(file, what) {
  let png;
  try {
    png = decodePng(fs.readFileSync(file));
  } catch (e) {
    return check(false, `${what}: ${file}: ${e.message}`);
  }
  const counts = new Map();
  for (let i = 0; i < png.pixels.length; i += png.channels) {
    const key = (png.pixels[i] << 16) | (png.pixels[i + 1] << 8) | png.pixels[i + 2];
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  const total = png.width * png.height, top = Math.max(...counts.values());
  return check(png.width === kWidth && png.height === kHeight && counts.size >= 64 && top / total < 0.9,
    `${what} is drawn (${png.width} x ${png.height}, ${counts.size} colours, largest ${(100 * top / total).toFixed(0)} %)`);
}

// ---- the page -------------------------------------------------------------------------------
async function waitFor(page, what, fn, arg, timeoutMs) {
  try {
    return await page.waitForFunction(fn, { timeout: timeoutMs, polling: 100 }, arg);
  } catch (e) {
    const state = await page.evaluate(() => ({ failed: window.bcFailed, started: window.bcStarted,
      last: (window.bcTrace || []).slice(-3) })).catch(() => ({}));
    throw new Error(`${what}: not within ${timeoutMs / 1000} s (${JSON.stringify(state)})`);
  }
}

// Waits for the first scene; returns its class name.
async function waitForFirstScene(page) {
  await waitFor(page, "the game's first scene", () => window.bcFailed ||
    (window.bcTrace || []).some((e) => e.event === "scene" && (e.scene === "MenuScene" || e.scene === "GameScene")),
  undefined, 90000);
  const failed = await page.evaluate(() => window.bcFailed);
  if (failed) throw new Error(`the game did not start: ${failed}`);
  return page.evaluate(() => window.bcTrace.find((e) => e.event === "scene").scene);
}

// The trace events of one kind seen so far.
function events(page, kind) {
  return page.evaluate((k) => window.bcTrace.filter((e) => e.event === k), kind);
}

// The node reached from the running scene by a chain of tags (each searched for below the last),
// or null: {visible, point} with its world position as a page point.
async function findNode(page, tags) {
  return page.evaluate((chain) => {
    const find = (n, t) => {
      if (!n) return null;
      if (n.tag === t) return n;
      for (const c of n.children || []) {
        const hit = find(c, t);
        if (hit) return hit;
      }
      return null;
    };
    let node = window.bcSceneDump(), visible = true;
    for (const t of chain) {
      node = find(node, t);
      if (!node) return null;
      visible = visible && node.visible !== false;
    }
    // A button's centre is the middle of its box; a node without one is at its position.
    const [x, y] = node.bounds ? [(node.bounds[0] + node.bounds[2]) / 2, (node.bounds[1] + node.bounds[3]) / 2]
      : node.world;
    return { visible, point: window.bcDesignToPage(x, y) };
  }, tags);
}

async function tap(page, x, y, touch) {
  if (touch) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y, { delay: 30 });
}

function downloadSize(site) {
  let raw = 0, gz = 0;
  const files = fs.readdirSync(site).filter((f) => /\.(html|js|wasm|data)$/.test(f));
  for (const f of files) {
    const data = fs.readFileSync(path.join(site, f));
    raw += data.length;
    gz += zlib.gzipSync(data, { level: 9 }).length;
  }
  return { files, raw, gz };
}

async function main() {
  const site = path.resolve(process.argv[2] || "build-web");
  if (!fs.existsSync(path.join(site, "index.html"))) throw new Error(`${site}: no index.html (run scripts/web --build)`);
  const shots = process.argv[3] ? path.resolve(process.argv[3]) : fs.mkdtempSync(path.join(os.tmpdir(), "bc-shots-"));
  fs.mkdirSync(shots, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "bc-chromium-"));

  const server = await new Promise((resolve) => { const s = serve(site, 0, () => resolve(s)); });
  const url = `http://127.0.0.1:${server.address().port}/?trace`;
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--autoplay-policy=user-gesture-required", `--user-data-dir=${profile}`,
    `--window-size=${kWidth},${kHeight}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: kChromium, ignoreDefaultArgs: true, args,
    defaultViewport: { width: kWidth, height: kHeight, deviceScaleFactor: 1, hasTouch: true }, timeout: 60000 });
  try {
    const page = await browser.newPage();
    const logs = [];
    page.on("console", (m) => logs.push(`${m.type()}: ${m.text()}`));
    page.on("pageerror", (e) => logs.push(`page error: ${e.message}`));
    try {
      await play(page, url, shots);
    } finally {
      if (failures) console.log(`browser console (last lines):\n  ${logs.slice(-20).join("\n  ")}`);
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const size = downloadSize(site);
  console.log(`download: ${size.files.join(", ")}: ${(size.raw / 1048576).toFixed(2)} MiB, ` +
    `${(size.gz / 1048576).toFixed(2)} MiB gzip -9`);
  console.log(`screenshots: ${shots}`);
}

async function play(page, url, shots) {
  console.log(`browser test: ${url}`);
  await page.goto(url, { waitUntil: "load", timeout: 60000 });
  const first = await waitForFirstScene(page);
  check(true, `the page started the game on ${first}`);

  if (first === "MenuScene") {
    // The menu's intro plays first; then its buttons show.
    const kButtons = 10006, kPlay = 3;
    const deadline = Date.now() + 30000;
    let play = null;
    while (Date.now() < deadline) {
      play = await findNode(page, [kButtons, kPlay]);
      if (play && play.visible) break;
      await new Promise((r) => setTimeout(r, 200));
    }
    if (!check(play !== null && play.visible, "the menu shows its play button")) return;
    await new Promise((r) => setTimeout(r, 500));
    await page.screenshot({ path: path.join(shots, "menu.png") });
    checkDrawn(path.join(shots, "menu.png"), "the menu");
    // Browsers start sound only after a touch or a key: SDL's audio resumes on the first one.
    const audioBefore = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
    // Escape is the back key: a key released in the menu asks to leave, and the page asks the player.
    await page.keyboard.press("Escape");
    await waitFor(page, "the exit prompt after Escape", () => !document.getElementById("prompt").hidden,
      undefined, 5000);
    check(true, "Escape in the menu brings the page's exit prompt");
    await page.click("#stay");
    check(await page.evaluate(() => document.getElementById("prompt").hidden), "Stay closes the prompt");
    await tap(page, play.point.x, play.point.y, false);
    await waitFor(page, "the game scene after play", () =>
      window.bcTrace.some((e) => e.event === "scene" && e.scene === "GameScene"), undefined, 20000);
    check(true, "the play button opens the game scene");
    const audioAfter = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
    // (Headless Chromium may let it run before; a browser on a desktop or phone does not.)
    check(audioAfter === "running", `sound runs after the first touch (audio ${audioBefore} before, ${audioAfter} after)`);
  }

  // The very first run opens on the help page; its button starts the run.
  await waitFor(page, "the first run's help", () =>
    window.bcTrace.some((e) => e.event === "panel" && e.name === "help" && e.show), undefined, 20000);
  check(true, "the first run opens on the help page");
  await new Promise((r) => setTimeout(r, 600));  // its pop-in
  const kHelp = 5682, kHelpClose = 606;
  const close = await findNode(page, [kHelp, kHelpClose]);
  if (!check(close !== null && close.visible, "the help page shows its button")) return;
  await tap(page, close.point.x, close.point.y, false);

  await waitFor(page, "the run to start", () => window.bcTrace.some((e) => e.event === "run" && e.started),
    undefined, 30000);
  check(true, "the run started");
  const startRun = (await events(page, "run")).find((e) => e.started);

  // Jumps: a click or a tap anywhere, mouse and touch in turn, about one every 0.7 s.
  for (let i = 0; i < 14; ++i) {
    await tap(page, kWidth / 2, kHeight / 2, i % 2 === 1);
    await new Promise((r) => setTimeout(r, 700));
    if (i === 5) await page.screenshot({ path: path.join(shots, "run.png") });
  }
  checkDrawn(path.join(shots, "run.png"), "the run");
  const heroes = await events(page, "hero");
  check(heroes.some((e) => e.state === 2 || e.state === 3), `the hero jumped (${heroes.length} hero state changes)`);
  const touches = await events(page, "touch");
  check(touches.filter((e) => e.phase === "began").length >= 14, `the clicks and taps reached the game (${touches.length} touch events)`);
  const runs = await events(page, "run");
  const best = Math.max(...runs.map((e) => e.distance));
  check(best > startRun.distance, `the distance rose (from ${startRun.distance} to ${best})`);

  // A hidden page is the background event: no game frames until it shows again.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { value: h, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await setHidden(true);
  await new Promise((r) => setTimeout(r, 300));
  const before = (await events(page, "run")).length;
  await new Promise((r) => setTimeout(r, 1000));
  const during = (await events(page, "run")).length - before;
  await setHidden(false);
  await new Promise((r) => setTimeout(r, 1000));
  const after = (await events(page, "run")).length - before - during;
  check(during === 0 && after > 30, `a hidden page holds the game (${during} frames hidden, ${after} after)`);

  // Show-all: on a landscape page the whole design area shows, centred, with empty strips beside.
  await page.setViewport({ width: 960, height: 640, deviceScaleFactor: 1, hasTouch: true });
  await new Promise((r) => setTimeout(r, 600));
  await page.screenshot({ path: path.join(shots, "landscape.png") });
  await page.setViewport({ width: kWidth, height: kHeight, deviceScaleFactor: 1, hasTouch: true });
  {
    const png = decodePng(fs.readFileSync(path.join(shots, "landscape.png")));
    const at = (x, y) => { const i = (y * png.width + x) * png.channels; return png.pixels[i] + png.pixels[i + 1] + png.pixels[i + 2]; };
    const area = 640 * 540 / 960, left = Math.round((960 - area) / 2);
    let stripDark = true, inside = new Set();
    for (let y = 0; y < 640; y += 8) {
      // Sprites at the walls may reach a little past the design area: the middles of the strips.
      stripDark = stripDark && at(10, y) === 0 && at(left >> 1, y) === 0 && at(960 - (left >> 1), y) === 0 &&
        at(949, y) === 0;
      for (let x = left + 4; x < 960 - left - 4; x += 8) inside.add(at(x, y));
    }
    check(stripDark && inside.size > 20, `a landscape page shows the design area whole and centred (${inside.size} shades inside)`);
  }

  const stats = await page.evaluate(() => window.bcStats());
  console.log(`frame timing: ${JSON.stringify(stats)}`);

  // The save: what this visit wrote is there after a reload. Besides what the game wrote, a probe
  // value is written through the store as the game writes, so the check does not hang on which
  // screens write what.
  const probe = 1000 + Math.floor(Math.random() * 100000);
  const synced = await page.evaluate(() => window.bcSaves || 0);
  await page.evaluate((v) => window.bcStoreSet("web_test_probe", v), probe);
  // The page gets the frame's trace events after the frame.
  await waitFor(page, "the probe's write in the trace", (v) => window.bcTrace.some((e) =>
    e.event === "store" && e.key === "web_test_probe" && e.value === v), probe, 5000).catch(() => {});
  const writes = {};
  for (const e of await events(page, "store")) writes[e.key] = e.value;
  const keys = Object.keys(writes);
  check(writes.web_test_probe === probe, `the store's writes show in the trace (${keys.join(", ")})`);
  // Synced after the frame that committed the write.
  await waitFor(page, "the saves to reach the browser's storage", (n) => (window.bcSaves || 0) > n, synced, 10000);
  await page.reload({ waitUntil: "load", timeout: 60000 });
  await waitForFirstScene(page);
  const kept = await page.evaluate((ks) => ks.map((k) => window.bcStoreValue(k, -987654)), keys);
  check(keys.length > 0 && keys.every((k, i) => kept[i] === writes[k]),
    `the save was kept across the reload (${keys.map((k, i) => `${k}=${kept[i]}`).join(", ")})`);

  // A damaged stored file is set aside, and the game starts on a fresh store.
  const saves = await page.evaluate(() => window.bcSaves || 0);
  await page.evaluate(() => {
    const FS = Module.FS;
    for (const f of FS.readdir("/save")) if (f.startsWith("save.db-")) FS.unlink("/save/" + f);
    FS.writeFile("/save/save.db", "this is not a database, but it is what the storage holds now");
    Module.bcPage.syncSaves();
  });
  await waitFor(page, "the damaged file to reach the storage", (n) => (window.bcSaves || 0) > n, saves, 10000);
  await page.reload({ waitUntil: "load", timeout: 60000 });
  await waitForFirstScene(page);
  const files = await page.evaluate(() => Module.FS.readdir("/save"));
  const fresh = await page.evaluate(() => window.bcStoreValue("web_test_probe", -1));
  check(files.some((f) => f.startsWith("save.db.broken-")) && files.includes("save.db") && fresh === -1,
    `a damaged save is set aside and a fresh one started (${files.filter((f) => f[0] !== ".").join(", ")})`);
}

main().then(() => {
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
}, (e) => {
  console.log(`browser test: ${e.message}`);
  console.log(`${passes} passed, ${failures + 1} failed`);
  process.exit(1);
});
