// The web build played in a real browser: headless Chromium (Debian's), driven by puppeteer-core.
//
//   node tests/platform/web/browser-test.js SITE [SHOTS]
//
// SITE is the built page (build-web/); SHOTS, when given, keeps the screenshots there. A copy of
// SITE is served on 127.0.0.1 (with its Brotli and gzip files, as scripts/web serves it), and:
// - the first visit on an emulated "Fast 4G" link with a 4x slower processor measures the bytes
//   transferred, the first frame and when the menu's buttons are usable;
// - on an emulated phone (390 x 844 points, 3 device pixels per point, touch) the first real tap
//   starts the sound, the whole loop plays by touch (menu, help, run, results), the pixels each run
//   frame blends are counted from the WebGL calls the page makes, a hidden page holds the game,
//   landscape shows the design area whole with the hint to turn the phone over the menu;
// - the saves: what a visit wrote is there after a reload, a page closed within 50 ms of a write
//   or of a bank keeps it, a damaged save is set aside;
// - the installed app: Chromium reports no installability error, the page reloads and plays
//   offline from its service worker, and a new version on the server replaces the old one on the
//   next start.
// Exit code 0 when every check passed; the figures are printed (docs/performance.md).
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { execFileSync } = require("child_process");
const puppeteer = require("puppeteer-core");
const { serve } = require("../../../platform/web/serve.js");

const kChromium = process.env.BC_CHROMIUM || "/usr/bin/chromium";
const kPhone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const kLandscape = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const kShot = { width: 540, height: 960, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
// Goals of the first visit on a phone's fast 4G link (docs/performance.md).
const kMaxTransferMiB = 2.0, kMaxFirstFrameMs = 3000, kMaxButtonsAfterMs = 1000;
// Pixels a run frame may blend, in design areas (the 540 x 960 area at the canvas's pixel ratio).
const kMaxBlendedAreas = 2.0;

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
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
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

// A drawn screen: the expected size, many colours, no colour covering nearly all of it.
function checkDrawn(file, what, width, height) {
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
  return check(png.width === width && png.height === height && counts.size >= 64 && top / total < 0.9,
    `${what} is drawn (${png.width} x ${png.height}, ${counts.size} colours, largest ${(100 * top / total).toFixed(0)} %)`);
}

// ---- the fill counter: installed in the page before its own scripts ---------------------------
// Follows the WebGL calls the page makes (SDL's renderer): the vertex buffers' contents, the
// position attribute, the projection and the viewport, and for each triangle drawn its area in
// device pixels (clipped to the canvas and the scissor box), blended or not. window.bcFill.frames[] holds one
// {blended, opaque, draws} per animation frame that drew, window.bcFill.canvas the canvas's size.
function installFillCounter() {
  // keepDraws: each frame also lists its draws ([blended or opaque, pixels, vertices]), to see
  // what costs the fill.
  const fill = window.bcFill = { frames: [], current: { blended: 0, opaque: 0, draws: 0 }, counting: true, keepDraws: false };
  const wrap = (proto) => {
    const st = new WeakMap();
    const state = (gl) => {
      let s = st.get(gl);
      if (!s) {
        s = { blend: false, scissorOn: false, scissor: null, array: null, attribs: {}, position: 0, projection: null, projectionAt: null,
          viewport: [0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight], program: null, locs: new Map() };
        st.set(gl, s);
      }
      return s;
    };
    const orig = {};
    for (const k of ["enable", "disable", "bindBuffer", "bufferData", "bufferSubData", "vertexAttribPointer",
      "viewport", "uniformMatrix4fv", "getUniformLocation", "bindAttribLocation", "drawArrays", "clear",
      "useProgram", "scissor"]) orig[k] = proto[k];
    proto.enable = function (cap) {
      if (cap === this.BLEND) state(this).blend = true;
      if (cap === this.SCISSOR_TEST) state(this).scissorOn = true;
      return orig.enable.call(this, cap);
    };
    proto.disable = function (cap) {
      if (cap === this.BLEND) state(this).blend = false;
      if (cap === this.SCISSOR_TEST) state(this).scissorOn = false;
      return orig.disable.call(this, cap);
    };
    proto.scissor = function (x, y, w, h) { state(this).scissor = [x, y, w, h]; return orig.scissor.apply(this, arguments); };
    proto.bindBuffer = function (target, buffer) {
      if (target === this.ARRAY_BUFFER) state(this).array = buffer;
      return orig.bindBuffer.call(this, target, buffer);
    };
    const copyOf = (data) => data && data.buffer ? new Uint8Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength))
      : data instanceof ArrayBuffer ? new Uint8Array(data.slice(0)) : null;
    proto.bufferData = function (target, data, usage) {
      const s = state(this);
      if (target === this.ARRAY_BUFFER && s.array) s.array.bcBytes = typeof data === "number" ? new Uint8Array(data) : copyOf(data);
      return orig.bufferData.apply(this, arguments);
    };
    proto.bufferSubData = function (target, offset, data) {
      const s = state(this);
      if (target === this.ARRAY_BUFFER && s.array && s.array.bcBytes) {
        const bytes = copyOf(data);
        if (bytes) {
          if (offset + bytes.length > s.array.bcBytes.length) {
            const grown = new Uint8Array(offset + bytes.length);
            grown.set(s.array.bcBytes);
            s.array.bcBytes = grown;
          }
          s.array.bcBytes.set(bytes, offset);
        }
      }
      return orig.bufferSubData.apply(this, arguments);
    };
    proto.vertexAttribPointer = function (index, size, type, normalized, stride, offset) {
      state(this).attribs[index] = { buffer: state(this).array, size, type, stride, offset };
      return orig.vertexAttribPointer.apply(this, arguments);
    };
    proto.bindAttribLocation = function (program, index, name) {
      if (name === "a_position") state(this).position = index;
      return orig.bindAttribLocation.apply(this, arguments);
    };
    proto.getUniformLocation = function (program, name) {
      const loc = orig.getUniformLocation.apply(this, arguments);
      if (loc && name === "u_projection") loc.bcProjection = true;
      return loc;
    };
    proto.uniformMatrix4fv = function (loc, transpose, value) {
      if (loc && loc.bcProjection) state(this).projection = Float32Array.from(value);
      return orig.uniformMatrix4fv.apply(this, arguments);
    };
    proto.viewport = function (x, y, w, h) { state(this).viewport = [x, y, w, h]; return orig.viewport.apply(this, arguments); };
    proto.clear = function (mask) {
      fill.canvas = [this.drawingBufferWidth, this.drawingBufferHeight];
      return orig.clear.apply(this, arguments);
    };
    // The area of a polygon clipped to a rectangle (Sutherland-Hodgman).
    const clippedArea = (pts, x0, y0, x1, y1) => {
      const clip = (poly, inside, cut) => {
        const out = [];
        for (let i = 0; i < poly.length; ++i) {
          const a = poly[i], b = poly[(i + 1) % poly.length];
          if (inside(b)) { if (!inside(a)) out.push(cut(a, b)); out.push(b); } else if (inside(a)) out.push(cut(a, b));
        }
        return out;
      };
      const atX = (x) => (a, b) => [x, a[1] + (b[1] - a[1]) * (x - a[0]) / (b[0] - a[0])];
      const atY = (y) => (a, b) => [a[0] + (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]), y];
      let p = pts;
      p = clip(p, (q) => q[0] >= x0, atX(x0)); if (!p.length) return 0;
      p = clip(p, (q) => q[0] <= x1, atX(x1)); if (!p.length) return 0;
      p = clip(p, (q) => q[1] >= y0, atY(y0)); if (!p.length) return 0;
      p = clip(p, (q) => q[1] <= y1, atY(y1)); if (!p.length) return 0;
      let a = 0;
      for (let i = 0; i < p.length; ++i) { const u = p[i], v = p[(i + 1) % p.length]; a += u[0] * v[1] - v[0] * u[1]; }
      return Math.abs(a) / 2;
    };
    proto.drawArrays = function (mode, first, count) {
      const s = state(this);
      const attr = s.attribs[s.position];
      if (attr && attr.buffer && attr.buffer.bcBytes && attr.type === this.FLOAT && s.projection) {
        const view = new DataView(attr.buffer.bcBytes.buffer);
        const stride = attr.stride || attr.size * 4, m = s.projection, [vx, vy, vw, vh] = s.viewport;
        const point = (i) => {
          const at = attr.offset + i * stride;
          if (at + 8 > view.byteLength) return [0, 0];
          const x = view.getFloat32(at, true), y = view.getFloat32(at + 4, true);
          const cx = m[0] * x + m[4] * y + m[12], cy = m[1] * x + m[5] * y + m[13], w = m[3] * x + m[7] * y + m[15] || 1;
          return [vx + (cx / w + 1) * vw / 2, vy + (cy / w + 1) * vh / 2];
        };
        // What reaches the canvas: inside it and inside the scissor box when that is on.
        let [x0, y0, x1, y1] = [0, 0, this.drawingBufferWidth, this.drawingBufferHeight];
        if (s.scissorOn && s.scissor) {
          const [sx, sy, sw, sh] = s.scissor;
          [x0, y0, x1, y1] = [Math.max(x0, sx), Math.max(y0, sy), Math.min(x1, sx + sw), Math.min(y1, sy + sh)];
        }
        let area = 0;
        const tri = (a, b, c) => { if (x1 > x0 && y1 > y0) area += clippedArea([point(a), point(b), point(c)], x0, y0, x1, y1); };
        if (mode === this.TRIANGLES) for (let i = 0; i + 2 < count; i += 3) tri(first + i, first + i + 1, first + i + 2);
        else if (mode === this.TRIANGLE_STRIP) for (let i = 0; i + 2 < count; ++i) tri(first + i, first + i + 1, first + i + 2);
        else if (mode === this.TRIANGLE_FAN) for (let i = 1; i + 1 < count; ++i) tri(first, first + i, first + i + 1);
        if (s.blend) fill.current.blended += area; else fill.current.opaque += area;
        fill.current.draws += 1;
        if (fill.keepDraws) (fill.current.list = fill.current.list || []).push([s.blend ? "blended" : "opaque", Math.round(area), count]);
      }
      return orig.drawArrays.apply(this, arguments);
    };
  };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((t) => {
    try {
      callback(t);
    } finally {
      if (fill.current.draws) {
        if (fill.counting) fill.frames.push(fill.current);
        if (fill.frames.length > 20000) fill.frames.splice(0, 10000);
      }
      fill.current = { blended: 0, opaque: 0, draws: 0 };
    }
  });
  if (window.WebGLRenderingContext) wrap(WebGLRenderingContext.prototype);
  if (window.WebGL2RenderingContext) wrap(WebGL2RenderingContext.prototype);
}

// ---- the page -------------------------------------------------------------------------------
// puppeteer's evaluate() runs as a user gesture, which would start the sound by itself: until the
// first real tap, a page's checks go through the protocol's plain Runtime.evaluate (page.bcQuiet).
async function run(page, fn, arg) {
  if (!page.bcQuiet) return page.evaluate(fn, arg);
  const r = await page.bcQuiet.send("Runtime.evaluate", { expression: `(${fn})(${JSON.stringify(arg)})`,
    returnByValue: true, awaitPromise: true, userGesture: false });
  if (r.exceptionDetails) throw new Error(r.exceptionDetails.exception ? r.exceptionDetails.exception.description : r.exceptionDetails.text);
  return r.result.value;
}

async function waitFor(page, what, fn, arg, timeoutMs) {
  if (page.bcQuiet) {
    const deadline = Date.now() + timeoutMs;
    while (Date.now() < deadline) {
      const v = await run(page, fn, arg).catch(() => null);
      if (v) return v;
      await sleep(100);
    }
    throw new Error(`${what}: not within ${timeoutMs / 1000} s`);
  }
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
  const failed = await run(page, () => window.bcFailed);
  if (failed) throw new Error(`the game did not start: ${failed}`);
  return run(page, () => window.bcTrace.find((e) => e.event === "scene").scene);
}

// The trace events of one kind seen so far.
function events(page, kind) {
  return page.evaluate((k) => window.bcTrace.filter((e) => e.event === k), kind);
}

// The node reached from the running scene by a chain of tags (each searched for below the last),
// or null: {visible, point} with its world position as a page point.
async function findNode(page, tags) {
  return run(page, (chain) => {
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

const kButtons = 10006, kPlay = 3;
// Waits for the menu's play button to show; returns it (or null).
async function waitForPlay(page, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const play = await findNode(page, [kButtons, kPlay]).catch(() => null);
    if (play && play.visible) return play;
    await sleep(100);
  }
  return null;
}

async function tap(page, x, y, touch) {
  if (touch) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y, { delay: 30 });
}

const audioState = (page) => run(page, () => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);

// ---- the site, served from a copy (the test changes it to make a new version) ----------------
function copySite(site) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "bc-site-"));
  for (const f of fs.readdirSync(site)) {
    const from = path.join(site, f);
    if (fs.statSync(from).isFile()) fs.copyFileSync(from, path.join(dir, f));
  }
  return dir;
}

async function launch(profile) {
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--autoplay-policy=document-user-activation-required", `--user-data-dir=${profile}`, "--window-size=540,960"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: kChromium, ignoreDefaultArgs: true, args, defaultViewport: kPhone,
    timeout: 60000 });
}

async function newPage(browser, logs) {
  const page = await browser.newPage();
  await page.setViewport(kPhone);
  await page.evaluateOnNewDocument(installFillCounter);
  page.on("console", (m) => logs.push(`${m.type()}: ${m.text()}`));
  page.on("pageerror", (e) => logs.push(`page error: ${e.message}`));
  return page;
}

// ---- the first visit on a phone's link: bytes transferred, first frame, buttons usable -------
async function firstVisit(browser, base) {
  console.log("first visit on an emulated Fast 4G link, processor 4x slower:");
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(kPhone);
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  let transferred = 0;
  const files = {};
  const urls = new Map();
  cdp.on("Network.responseReceived", (e) => urls.set(e.requestId, e.response.url));
  cdp.on("Network.loadingFinished", (e) => {
    transferred += e.encodedDataLength;
    const name = new URL(urls.get(e.requestId) || base).pathname.slice(1) || "index.html";
    files[name] = (files[name] || 0) + e.encodedDataLength;
  });
  await page.emulateNetworkConditions(puppeteer.PredefinedNetworkConditions["Fast 4G"]);
  await page.emulateCPUThrottling(4);
  // Without the service worker: the first visit's own download, nothing fetched after it.
  await page.goto(`${base}?noworker&nofullscreen`, { waitUntil: "load", timeout: 120000 });
  await waitFor(page, "the first frame", () => window.bcFailed || (window.bcLoad && window.bcLoad.firstFrame),
    undefined, 120000);
  const play = await waitForPlay(page, 60000);
  const buttonsAt = await page.evaluate(() => performance.now());
  const load = await page.evaluate(() => window.bcLoad);
  await page.emulateCPUThrottling(1);
  await page.emulateNetworkConditions(null);
  await sleep(500);
  // Without ?trace the host still tells the page of the panels: the settings bring its switch.
  const settings = play && await findNode(page, [kButtons, 6]);
  if (settings) await tap(page, settings.point.x, settings.point.y, true);
  const switchShown = await page.waitForFunction(() => !document.getElementById("fullscreen").hidden, { timeout: 5000 })
    .then(() => true, () => false);
  check(switchShown, "without the trace, the settings panel still brings the page's fullscreen switch");
  await context.close();
  const mib = transferred / 1048576;
  const list = Object.entries(files).map(([f, n]) => `${f} ${(n / 1024).toFixed(0)} KiB`).join(", ");
  console.log(`  transferred: ${mib.toFixed(3)} MiB (${list})`);
  console.log(`  first frame: ${load.firstFrame.toFixed(0)} ms; menu buttons usable: ${buttonsAt.toFixed(0)} ms ` +
    `(files in: js ${(load["bamboo-climb.js"] || 0).toFixed(0)}, wasm ${(load["bamboo-climb.wasm"] || 0).toFixed(0)}, ` +
    `data ${(load["bamboo-climb.data"] || 0).toFixed(0)}, compiled ${(load.compiled || 0).toFixed(0)}, ` +
    `instantiated ${(load.instantiated || 0).toFixed(0)}, runtime ${(load.runtime || 0).toFixed(0)}, ` +
    `game started ${(load.started || 0).toFixed(0)} ms)`);
  check(mib <= kMaxTransferMiB, `the first visit transfers at most ${kMaxTransferMiB} MiB (${mib.toFixed(2)} MiB)`);
  // Times are figures to compare with their goals, not pass or fail (docs/performance.md).
  const goal = (ok) => (ok ? "goal met" : "goal missed");
  console.log(`  figure: first frame ${load.firstFrame.toFixed(0)} ms (goal at most ${kMaxFirstFrameMs} ms: ` +
    `${goal(load.firstFrame <= kMaxFirstFrameMs)}); without a tap the intro shows the buttons ` +
    `${(buttonsAt - load.firstFrame).toFixed(0)} ms after it`);
  check(play !== null, "the menu's buttons show on the first visit");
  return { transferred, firstFrame: load.firstFrame, buttons: buttonsAt };
}

// The same first visit, played as an impatient player does: a tap as soon as the first frame shows
// (it finishes the menu's intro at once), then a tap on play 150 ms later. The play button is
// usable then if that tap starts the game (its scene follows a 0.5 s fade through black).
async function firstVisitPlayed(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(kPhone);
  await page.emulateNetworkConditions(puppeteer.PredefinedNetworkConditions["Fast 4G"]);
  await page.emulateCPUThrottling(4);
  await page.goto(`${base}?noworker&nofullscreen`, { waitUntil: "load", timeout: 120000 });
  // The play button's place (the layout's, known while it is hidden), as the first frame shows.
  const play = await page.waitForFunction(() => {
    if (window.bcFailed || !window.bcLoad || !window.bcLoad.firstFrame) return false;
    const bridge = Module.bcPage, scene = bridge.scene;
    bridge.scene = (name) => {
      if (name === "GameScene" && !window.bcGameAt) window.bcGameAt = performance.now();
      return scene.call(bridge, name);
    };
    const find = (n, t) => {
      if (!n) return null;
      if (n.tag === t) return n;
      for (const c of n.children || []) { const hit = find(c, t); if (hit) return hit; }
      return null;
    };
    const node = find(find(window.bcSceneDump(), 10006), 3), b = node && node.bounds;
    return b && window.bcDesignToPage((b[0] + b[2]) / 2, (b[1] + b[3]) / 2);
  }, { timeout: 120000, polling: 20 }).then((h) => h.jsonValue());
  const firstTap = await page.evaluate(() => performance.now());
  await tap(page, play.x, play.y, true);
  await sleep(150);
  const playTap = await page.evaluate(() => performance.now());
  await tap(page, play.x, play.y, true);
  const started = await page.waitForFunction(() => window.bcGameAt, { timeout: 30000, polling: 50 })
    .then((h) => h.jsonValue(), () => null);
  const load = await page.evaluate(() => window.bcLoad);
  await context.close();
  const after = (t) => `${(t - load.firstFrame).toFixed(0)} ms`;
  console.log(`  played at once: first frame at ${load.firstFrame.toFixed(0)} ms; taps ${after(firstTap)} and ` +
    `${after(playTap)} after it; the game scene ${started ? after(started) : "never"} after it ` +
    `(the later pack in ${after(load.laterMounted || 0)} after it)`);
  check(started !== null, "a tap during the intro shows the menu at once, and a tap on play then starts the game");
  const goal = started !== null && playTap - load.firstFrame <= kMaxButtonsAfterMs;
  console.log(`  figure: play usable ${after(playTap)} after the first frame, for a player who taps at once ` +
    `(goal at most ${kMaxButtonsAfterMs} ms: ${goal ? "goal met" : "goal missed"})`);
}

// ---- the loop by touch on a phone ------------------------------------------------------------
async function play(page, base, shots) {
  const url = `${base}?trace`;
  console.log(`the phone: ${url}`);
  page.bcQuiet = await page.createCDPSession();
  await page.goto(url, { waitUntil: "load", timeout: 60000 });
  const first = await waitForFirstScene(page);
  check(first === "MenuScene", `the page started the game on ${first}`);
  const play = await waitForPlay(page, 30000);
  if (!check(play !== null, "the menu shows its play button")) return;
  await sleep(500);
  const dpr = await run(page, () => window.devicePixelRatio);
  const canvasSize = await run(page, () => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
  check(dpr === 2 && canvasSize[0] === 390 * 2 && canvasSize[1] === 844 * 2,
    `the canvas has at most 2 device pixels per point (${canvasSize.join(" x ")} on a 3x phone)`);
  await page.screenshot({ path: path.join(shots, "menu.png") });
  checkDrawn(path.join(shots, "menu.png"), "the menu", 390 * 3, 844 * 3);
  const selectable = await run(page, () => getComputedStyle(document.getElementById("status")).userSelect);
  check(selectable === "none", `the page's text cannot be selected (user-select: ${selectable})`);

  // Sound: suspended until a gesture the browser counts; the first real tap (a touch, not a
  // script's call) starts it.
  const audioBefore = await audioState(page);
  await tap(page, 20, 300, true);  // beside the buttons: the menu does nothing with it
  const audioAfter = await waitFor(page, "the sound", () => Module.SDL2.audioContext.state === "running", undefined, 3000)
    .then(() => "running", () => audioState(page));
  page.bcQuiet = null;
  check(audioBefore === "suspended" && audioAfter === "running",
    `the first tap starts the sound (audio ${audioBefore} before, ${audioAfter} after)`);

  // Escape is the back key: a key released in the menu asks to leave, and the page asks the player.
  await page.keyboard.press("Escape");
  await waitFor(page, "the exit prompt after Escape", () => !document.getElementById("prompt").hidden,
    undefined, 5000);
  check(true, "Escape in the menu brings the page's exit prompt");
  await page.tap("#stay");
  check(await page.evaluate(() => document.getElementById("prompt").hidden), "Stay closes the prompt");

  await tap(page, play.point.x, play.point.y, true);
  await waitFor(page, "the game scene after play", () =>
    window.bcTrace.some((e) => e.event === "scene" && e.scene === "GameScene"), undefined, 20000);
  check(true, "the play button opens the game scene");

  // The very first run opens on the help page; its button starts the run.
  await waitFor(page, "the first run's help", () =>
    window.bcTrace.some((e) => e.event === "panel" && e.name === "help" && e.show), undefined, 20000);
  check(true, "the first run opens on the help page");
  await sleep(600);  // its pop-in
  const kHelp = 5682, kHelpClose = 606;
  const close = await findNode(page, [kHelp, kHelpClose]);
  if (!check(close !== null && close.visible, "the help page shows its button")) return;
  await tap(page, close.point.x, close.point.y, true);

  await waitFor(page, "the run to start", () => window.bcTrace.some((e) => e.event === "run" && e.started),
    undefined, 30000);
  check(true, "the run started");
  const startRun = (await events(page, "run")).find((e) => e.started);

  // Jumps: a tap anywhere, about one every 0.7 s; the fill of the run's frames is counted once the
  // help page has gone (its pop-out, a panel over the run, is no run frame) until the next panel.
  // A panel over the run (the failure panel when the hero is hit) ends the counting.
  await sleep(1000);
  await page.evaluate(() => {
    window.bcFill.frames = [];
    const trace = window.bcTrace, push = trace.push.bind(trace);
    trace.push = (e) => {
      if (e.event === "panel" && e.show) window.bcFill.counting = false;
      return push(e);
    };
  });
  for (let i = 0; i < 12; ++i) {
    await tap(page, 195, 422, true);
    await sleep(700);
    if (i === 5) await page.screenshot({ path: path.join(shots, "run.png") });
  }
  checkDrawn(path.join(shots, "run.png"), "the run", 390 * 3, 844 * 3);
  {
    // The strips above and below the design area (75 points each) show the backdrop.
    const png = decodePng(fs.readFileSync(path.join(shots, "run.png")));
    const shades = (y0, y1) => {
      const seen = new Set();
      for (let y = y0; y < y1; y += 6)
        for (let x = 0; x < png.width; x += 12) {
          const i = (y * png.width + x) * png.channels;
          seen.add((png.pixels[i] << 16) | (png.pixels[i + 1] << 8) | png.pixels[i + 2]);
        }
      return seen.size;
    };
    const top = shades(0, 200), bottom = shades(png.height - 200, png.height);
    check(top > 20 && bottom > 20, `the run's backdrop reaches into the strips above and below (${top} and ${bottom} shades)`);
  }
  const fill = await page.evaluate(() => ({ frames: window.bcFill.frames, canvas: window.bcFill.canvas }));
  const heroes = await events(page, "hero");
  check(heroes.some((e) => e.state === 2 || e.state === 3), `the hero jumped (${heroes.length} hero state changes)`);
  const touches = await events(page, "touch");
  check(touches.filter((e) => e.phase === "began").length >= 12, `the taps reached the game (${touches.length} touch events)`);
  const runs = await events(page, "run");
  const best = Math.max(...runs.map((e) => e.distance));
  check(best > startRun.distance, `the distance rose (from ${startRun.distance} to ${best})`);
  {
    const [w, h] = fill.canvas || [0, 0];
    const scale = Math.min(w / 540, h / 960), area = 540 * scale * 960 * scale;
    const blended = fill.frames.map((f) => f.blended / area).sort((a, b) => a - b);
    const opaque = fill.frames.map((f) => f.opaque / area);
    const mean = (l) => l.reduce((a, b) => a + b, 0) / Math.max(l.length, 1);
    const max = blended.length ? blended[blended.length - 1] : 0;
    const p95 = blended.length ? blended[Math.floor(blended.length * 0.95)] : 0;
    console.log(`  fill per run frame (${fill.frames.length} frames, canvas ${w} x ${h}, design area ${(area / 1e6).toFixed(2)} M px): ` +
      `blended ${mean(blended).toFixed(2)} design areas on average (${(mean(blended) * area / 1e6).toFixed(2)} M px), ` +
      `${p95.toFixed(2)} at the 95th percentile, ${max.toFixed(2)} at most; opaque ${mean(opaque).toFixed(2)}; ${mean(fill.frames.map((f) => f.draws)).toFixed(0)} draws`);
    check(fill.frames.length > 100, `the run's frames were counted (${fill.frames.length})`);
    check(max <= kMaxBlendedAreas, `a run frame blends at most ${kMaxBlendedAreas} design areas (${max.toFixed(2)})`);
  }

  const stats = await page.evaluate(() => window.bcStats());
  console.log(`  frame timing: ${JSON.stringify(stats)}`);

  // A hidden page is the background event: no game frames until it shows again, and the sound
  // runs again when it does.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { value: h, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await setHidden(true);
  await sleep(300);
  const before = (await events(page, "run")).length;
  const audioHidden = await audioState(page);
  await sleep(1000);
  const during = (await events(page, "run")).length - before;
  await setHidden(false);
  await sleep(1000);
  const after = (await events(page, "run")).length - before - during;
  check(during === 0 && after > 30, `a hidden page holds the game (${during} frames hidden, ${after} after)`);
  await tap(page, 195, 422, true);
  await sleep(300);
  const audioBack = await audioState(page);
  check(audioHidden === "suspended" && audioBack === "running",
    `sound stops while hidden and runs again after (${audioHidden}, then ${audioBack})`);

  // The end of the run: without taps the hero climbs into something; the failure panel's button
  // leads to the results, which bank the run. The page is closed as soon as the bank is traced.
  const bankBefore = await page.evaluate(() => window.bcTrace.filter((e) => e.event === "bank").length);
  await waitFor(page, "the failure panel", () => window.bcTrace.some((e) => e.event === "panel" && e.name === "failure" && e.show),
    undefined, 60000);
  await sleep(800);
  const kFailure = 7443, kFailureClose = 599;
  const giveUp = await findNode(page, [kFailure, kFailureClose]);
  if (!check(giveUp !== null && giveUp.visible, "the failure panel shows its button")) return;
  const syncs = await page.evaluate(() => (window.bcSyncMs || []).slice().sort((a, b) => a - b));
  console.log(`  writes to IndexedDB so far: ${syncs.length}, median ${syncs[syncs.length >> 1]} ms, slowest ${syncs[syncs.length - 1]} ms`);
  const closed = closeOnEvent(page, "bank", ["z_moneynum", "rank0"]);
  await tap(page, giveUp.point.x, giveUp.point.y, true);
  const banked = await closed;
  return { coins: banked.values.z_moneynum, rank0: banked.values.rank0, closeMs: banked.closeMs };
}

// Closes the page (without its unload handlers, as a killed tab) as soon as the game traces an
// event of `kind`: the page hands it to the test through a DevTools binding right after the
// animation frame that traced it (whose end has started that frame's write to IndexedDB), with the
// store's `keys` as they are then; the test closes the page on receiving it, without polling. An
// immediate close is the hardest case of "closed within 50 ms": a write kept by it is kept by any
// later one. Resolves to {values, closeMs}: closeMs from the event (page clock) to the close
// being sent (the same machine's clock).
async function closeOnEvent(page, kind, keys) {
  const cdp = await page.createCDPSession();
  await cdp.send("Runtime.addBinding", { name: "bcCloseNow" });
  const received = new Promise((resolve) => cdp.on("Runtime.bindingCalled", (e) => {
    if (e.name === "bcCloseNow") resolve({ sentAt: Date.now(), payload: JSON.parse(e.payload) });
  }));
  await page.evaluate((k, wanted) => {
    const trace = window.bcTrace, push = trace.push.bind(trace);
    trace.push = (e) => {
      if (e.event === k && !window.bcClosing) {
        window.bcClosing = true;
        const at = performance.timeOrigin + performance.now();
        // Once the frame's script has returned: its store write has been handed to IndexedDB.
        Promise.resolve().then(() => {
          const values = {};
          for (const key of wanted) values[key] = window.bcStoreValue(key, -1);
          window.bcCloseNow(JSON.stringify({ at, values }));
        });
      }
      return push(e);
    };
  }, kind, keys);
  const { sentAt, payload } = await received;
  await page.close({ runBeforeUnload: false });
  return { values: payload.values, closeMs: sentAt - payload.at };
}

// Closes the page without its unload handlers (as a killed tab), within ms of the call.
async function closeNow(page) {
  const t0 = Date.now();
  await page.close({ runBeforeUnload: false });
  return Date.now() - t0;
}

// ---- the saves across reloads and closed tabs -------------------------------------------------
async function saves(browser, base, logs, banked, shots) {
  let page = await newPage(browser, logs);
  await page.goto(`${base}?trace`, { waitUntil: "load", timeout: 60000 });
  await waitForFirstScene(page);
  if (banked) {
    const coins = await page.evaluate(() => window.bcStoreValue("z_moneynum", -1));
    const rank0 = await page.evaluate(() => window.bcStoreValue("rank0", -1));
    check(coins === banked.coins && rank0 === banked.rank0 && banked.closeMs <= 50,
      `a page closed at once after the bank kept it (coins ${coins} of ${banked.coins}, best ${rank0} of ` +
      `${banked.rank0}; the close sent ${banked.closeMs.toFixed(1)} ms after the bank, at most 50)`);
  }

  // A purchase, and the page closed at once: coins and stock are there on the next visit.
  {
    await page.evaluate(() => window.bcStoreSet("z_moneynum", 5000));
    await waitFor(page, "the coins' store event", () => window.bcTrace.some((e) => e.event === "store" &&
      e.key === "z_moneynum" && e.value === 5000), undefined, 5000);
    await page.reload({ waitUntil: "load", timeout: 60000 });
    await waitForFirstScene(page);
    const shop = await waitForPlay(page, 30000) && await findNode(page, [kButtons, 5]);
    if (shop) await tap(page, shop.point.x, shop.point.y, true);
    await waitFor(page, "the shop", () => window.bcTrace.some((e) => e.event === "panel" && e.name === "shop" && e.show),
      undefined, 10000).catch(() => {});
    await sleep(800);  // its pop-in
    const kItemPanel = 10007, kItem0Box = 430, kBuyItem0 = 437;
    const buy = await findNode(page, [kItemPanel, kItem0Box, kBuyItem0]);
    const stock0 = await page.evaluate(() => window.bcStoreValue("propnum0", 3));
    let bought = null;
    if (buy && buy.visible) {
      const closed = closeOnEvent(page, "purchase", ["z_moneynum", "propnum0"]);
      await tap(page, buy.point.x, buy.point.y, true);
      bought = await Promise.race([closed, sleep(10000).then(() => null)]);
    }
    if (!page.isClosed()) await closeNow(page);
    page = await newPage(browser, logs);
    await page.goto(`${base}?trace`, { waitUntil: "load", timeout: 60000 });
    await waitForFirstScene(page);
    const coinsNow = await page.evaluate(() => window.bcStoreValue("z_moneynum", -1));
    const stockNow = await page.evaluate(() => window.bcStoreValue("propnum0", -1));
    check(bought !== null && bought.values.propnum0 === stock0 + 1 && coinsNow === bought.values.z_moneynum &&
      stockNow === bought.values.propnum0 && bought.closeMs <= 50,
      `a page closed at once after a purchase kept it (coins ${coinsNow} of ${bought && bought.values.z_moneynum}, ` +
      `stock ${stockNow} of ${bought && bought.values.propnum0}, from ${stock0}; ` +
      `the close sent ${bought ? bought.closeMs.toFixed(1) : "-"} ms after the purchase, at most 50)`);
  }

  // A write, and the page closed 50 ms later: the write is there on the next visit. Its store
  // event shows only once the write is in IndexedDB.
  const probe = 1000 + Math.floor(Math.random() * 100000);
  await page.evaluate((v) => window.bcStoreSet("web_test_probe", v), probe);
  await sleep(50);
  const shown = await page.evaluate((v) => window.bcTrace.some((e) => e.event === "store" && e.key === "web_test_probe" && e.value === v), probe);
  const closeMs = await closeNow(page);
  page = await newPage(browser, logs);
  await page.goto(`${base}?trace`, { waitUntil: "load", timeout: 60000 });
  await waitForFirstScene(page);
  const kept = await page.evaluate(() => window.bcStoreValue("web_test_probe", -1));
  check(kept === probe, `a page closed 50 ms after a write kept it (${kept}, store event ${shown ? "shown" : "not yet shown"} ` +
    `when closed, close took ${closeMs} ms)`);

  // The store event follows the IndexedDB commit: read the storage itself when it shows.
  const probe2 = probe + 1;
  await page.evaluate((v) => window.bcStoreSet("web_test_probe", v), probe2);
  await waitFor(page, "the probe's store event", (v) => window.bcTrace.some((e) => e.event === "store" &&
    e.key === "web_test_probe" && e.value === v), probe2, 5000);
  const inDb = await page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open("/save");
    open.onsuccess = () => {
      const db = open.result, tx = db.transaction(db.objectStoreNames[0], "readonly");
      const get = tx.objectStore(db.objectStoreNames[0]).get("/save/save.db");
      get.onsuccess = () => resolve(get.result && get.result.contents ? get.result.contents.length : -1);
      get.onerror = () => resolve(-2);
    };
    open.onerror = () => resolve(-3);
  }));
  check(inDb > 0, `a store event means the save is in IndexedDB (save.db there, ${inDb} bytes)`);

  // A damaged stored file is set aside, and the game starts on a fresh store.
  const saves0 = await page.evaluate(() => window.bcSaves || 0);
  await page.evaluate(() => {
    const FS = Module.FS;
    for (const f of FS.readdir("/save")) if (f.startsWith("save.db-")) FS.unlink("/save/" + f);
    FS.writeFile("/save/save.db", "this is not a database, but it is what the storage holds now");
    Module.bcPage.syncSaves();
  });
  await waitFor(page, "the damaged file to reach the storage", (n) => (window.bcSaves || 0) > n, saves0, 10000);
  await page.reload({ waitUntil: "load", timeout: 60000 });
  await waitForFirstScene(page);
  const files = await page.evaluate(() => Module.FS.readdir("/save"));
  const fresh = await page.evaluate(() => window.bcStoreValue("web_test_probe", -1));
  check(files.some((f) => f.startsWith("save.db.broken-")) && files.includes("save.db") && fresh === -1,
    `a damaged save is set aside and a fresh one started (${files.filter((f) => f[0] !== ".").join(", ")})`);

  // Landscape: the design area whole and centred, the hint to turn the phone over the menu.
  await waitForPlay(page, 30000);
  await page.setViewport(kLandscape);
  await sleep(600);
  await page.screenshot({ path: path.join(shots, "landscape.png") });
  const hint = await page.evaluate(() => !document.getElementById("turn").hidden);
  {
    // Show-all: the whole design area, centred, with strips beside it (the left one holds the
    // hint); the menu's backdrop reaches into them.
    const png = decodePng(fs.readFileSync(path.join(shots, "landscape.png")));
    const at = (x, y) => { const i = (y * png.width + x) * png.channels; return png.pixels[i] + png.pixels[i + 1] + png.pixels[i + 2]; };
    const w = png.width, h = png.height, area = h * 540 / 960, left = Math.round((w - area) / 2);
    let strip = new Set(), inside = new Set();
    for (let y = 0; y < h; y += 8) {
      strip.add(at(w - (left >> 1), y)).add(at(w - 10, y));
      for (let x = left + 4; x < w - left - 4; x += 8) inside.add(at(x, y));
    }
    check(strip.size > 5 && inside.size > 20,
      `a landscape page shows the design area whole, with the backdrop beside it (${inside.size} shades inside, ${strip.size} in the right strip)`);
  }
  await page.setViewport(kPhone);
  await sleep(300);
  const hintUpright = await page.evaluate(() => !document.getElementById("turn").hidden);
  check(hint && !hintUpright, `landscape shows the hint to turn the phone over the menu, upright does not (${hint}, ${hintUpright})`);

  // The settings carry the fullscreen switch (the page's, under the sound switch).
  const kSettings = 6;
  const settings = await findNode(page, [kButtons, kSettings]);
  if (settings) await tap(page, settings.point.x, settings.point.y, true);
  const switchShown = await page.waitForFunction(() => !document.getElementById("fullscreen").hidden, { timeout: 5000 })
    .then(() => true, () => false);
  await sleep(300);
  await page.screenshot({ path: path.join(shots, "settings.png") });
  let states = [];
  if (switchShown) {
    for (let i = 0; i < 2; ++i) {
      await page.tap("#fullscreen");
      await sleep(400);
      states.push(await page.evaluate(() => [!!document.fullscreenElement, document.getElementById("fullscreen").textContent]));
    }
  }
  // (The first tap of the visit may have made the page fullscreen already.)
  const says = (st) => st[1] === `FULL SCREEN: ${st[0] ? "ON" : "OFF"}`;
  check(switchShown && states.length === 2 && states[0][0] !== states[1][0] && states.every(says),
    `the settings show a fullscreen switch that turns fullscreen on and off (${states.map((st) => st[1]).join(", ") || "no switch"})`);
  return page;
}

// ---- the installed app: installability, offline, a new version -------------------------------
async function installed(browser, page, base, site, logs) {
  const cdp = await page.createCDPSession();
  const manifest = await cdp.send("Page.getAppManifest");
  check(manifest.errors.length === 0, `the manifest parses (${manifest.errors.map((e) => e.message).join("; ") || "no errors"})`);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const errors = (await cdp.send("Page.getInstallabilityErrors")).installabilityErrors;
  check(errors.length === 0, `Chromium reports no installability error (${errors.map((e) => e.errorId).join(", ") || "none"})`);
  const version = await page.evaluate(async () => (await caches.keys()).join(","));
  check(/^bamboo-climb-[0-9a-f]{16}$/.test(version), `the service worker keeps the game in a versioned cache (${version})`);

  // Offline: the server gone, the page reloads from the service worker and plays; a write reaches
  // the browser's storage.
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: "load", timeout: 60000 });
  const scene = await waitForFirstScene(page);
  const play = await waitForPlay(page, 30000);
  if (play) await tap(page, play.point.x, play.point.y, true);
  await waitFor(page, "the game scene offline", () =>
    window.bcTrace.some((e) => e.event === "scene" && e.scene === "GameScene"), undefined, 20000).catch(() => {});
  const probe = 7000 + Math.floor(Math.random() * 1000);
  await page.evaluate((v) => window.bcStoreSet("web_test_probe", v), probe);
  const offlineSave = await page.waitForFunction((v) => window.bcTrace.some((e) => e.event === "store" &&
    e.key === "web_test_probe" && e.value === v), { timeout: 5000 }, probe).then(() => true, () => false);
  const offlineScenes = await page.evaluate(() => window.bcTrace.filter((e) => e.event === "scene").map((e) => e.scene).join(" > "));
  check(scene === "MenuScene" && play !== null && offlineScenes.includes("GameScene") && offlineSave,
    `offline, the page reloads, plays and saves (${offlineScenes}; save ${offlineSave ? "stored" : "not stored"})`);
  await page.setOfflineMode(false);

  // A new version on the server: the open page keeps the old one; the next start has the new
  // one whole, and the old cache is gone.
  fs.appendFileSync(path.join(site, "page.js"), "\nwindow.bcVersionMark = 2;\n");
  for (const twin of [".br", ".gz"]) fs.rmSync(path.join(site, "page.js" + twin), { force: true });
  execFileSync(process.execPath, [path.join(__dirname, "../../../platform/web/finish-site.js"), site]);
  await page.evaluate(async () => { const reg = await navigator.serviceWorker.ready; await reg.update(); });
  await page.waitForFunction(async () => { const reg = await navigator.serviceWorker.getRegistration(); return reg && reg.waiting; },
    { timeout: 30000, polling: 200 }).catch(() => {});
  const stillOld = await page.evaluate(() => window.bcVersionMark === undefined);
  await closeNow(page);
  page = await newPage(browser, logs);
  await page.goto(`${base}?trace`, { waitUntil: "load", timeout: 60000 });
  await waitForFirstScene(page);
  const mark = await page.evaluate(() => window.bcVersionMark);
  const versions = await page.evaluate(async () => { await navigator.serviceWorker.ready; return (await caches.keys()).join(","); });
  check(stillOld && mark === 2 && versions !== version && /^bamboo-climb-[0-9a-f]{16}$/.test(versions),
    `a new version replaces the old one on the next start (${version} -> ${versions}, new page code ${mark === 2})`);
  await page.close();
}

async function main() {
  const built = path.resolve(process.argv[2] || "build-web");
  if (!fs.existsSync(path.join(built, "index.html"))) throw new Error(`${built}: no index.html (run scripts/web --build)`);
  const shots = process.argv[3] ? path.resolve(process.argv[3]) : fs.mkdtempSync(path.join(os.tmpdir(), "bc-shots-"));
  fs.mkdirSync(shots, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "bc-chromium-"));
  const site = copySite(built);
  const server = await new Promise((resolve) => { const s = serve(site, 0, () => resolve(s)); });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch(profile);
  const logs = [];
  try {
    await firstVisit(browser, base);
    await firstVisitPlayed(browser, base);
    const page = await newPage(browser, logs);
    const banked = await play(page, base, shots);
    if (!page.isClosed()) await closeNow(page);
    const last = await saves(browser, base, logs, banked, shots);
    await installed(browser, last, base, site, logs);
  } finally {
    if (failures) console.log(`browser console (last lines):\n  ${logs.slice(-20).join("\n  ")}`);
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(site, { recursive: true, force: true });
  }
  console.log(`screenshots: ${shots}`);
}

main().then(() => {
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
}, (e) => {
  console.log(`browser test: ${e.message}`);
  console.log(`${passes} passed, ${failures + 1} failed`);
  process.exit(1);
});
