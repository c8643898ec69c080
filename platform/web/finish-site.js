// The last step of the web build: completes the site folder the link wrote.
//   node finish-site.js SITE
// - index.html gets the build's file sizes (the loading bar counts the whole download with them);
// - sw.js is written from sw.js.in with the version (a digest of every file it keeps) and the
//   digest of each file, so a service worker never mixes the files of two versions;
// - each file but the PNGs gets a Brotli (.br) and a gzip (.gz) twin, which serve.js (or any
//   static server set up for it, docs/hosts.md) sends to a browser that takes them.
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

// What the loading bar counts; the later pack comes after the first frame.
const kDownload = ["bamboo-climb.js", "bamboo-climb.wasm", "bamboo-climb.data"];
const kKept = ["index.html", "page.js", ...kDownload, "bamboo-climb-later.data", "manifest.webmanifest", "icon-192.png", "icon-512.png",
  "icon-maskable-512.png"];

function main() {
  const site = process.argv[2];
  if (!site || !fs.existsSync(path.join(site, "index.html"))) {
    console.error("finish-site: usage: node finish-site.js SITE (SITE holds index.html)");
    process.exit(2);
  }
  const file = (name) => path.join(site, name);
  for (const name of kKept) {
    if (!fs.existsSync(file(name))) {
      console.error(`finish-site: ${file(name)} is missing`);
      process.exit(1);
    }
  }
  const sizes = {};
  for (const name of kDownload) sizes[name] = fs.statSync(file(name)).size;
  const page = fs.readFileSync(file("index.html"), "utf8");
  // "window.bcBuild = /*@BUILD@*/ null;" as the page comes, or the sizes of an earlier run.
  const mark = /window\.bcBuild = [^;<]*;/;
  if (!mark.test(page)) {
    console.error(`finish-site: ${file("index.html")} has no "window.bcBuild = ...;" line`);
    process.exit(1);
  }
  fs.writeFileSync(file("index.html"), page.replace(mark, `window.bcBuild = ${JSON.stringify({ sizes })};`));

  const files = kKept.map((name) => ({
    name, sha256: crypto.createHash("sha256").update(fs.readFileSync(file(name))).digest("hex"),
  }));
  const version = crypto.createHash("sha256").update(files.map((f) => `${f.name} ${f.sha256}\n`).join(""))
    .digest("hex").slice(0, 16);
  const template = fs.readFileSync(path.join(__dirname, "sw.js.in"), "utf8");
  fs.writeFileSync(file("sw.js"), template.replace("/*@BUILD@*/ null", JSON.stringify({ version, files })));

  let raw = 0, br = 0, gz = 0;
  for (const name of [...kKept, "sw.js"]) {
    for (const twin of [".br", ".gz"]) fs.rmSync(file(name + twin), { force: true });
    const data = fs.readFileSync(file(name));
    raw += data.length;
    if (name.endsWith(".png")) {
      br += data.length;
      gz += data.length;
      continue;
    }
    const b = zlib.brotliCompressSync(data, { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length } });
    const g = zlib.gzipSync(data, { level: 9 });
    if (b.length < data.length) fs.writeFileSync(file(name + ".br"), b);
    if (g.length < data.length) fs.writeFileSync(file(name + ".gz"), g);
    br += Math.min(b.length, data.length);
    gz += Math.min(g.length, data.length);
  }
  const mib = (n) => (n / 1048576).toFixed(2);
  console.log(`finish-site: version ${version}: ${mib(raw)} MiB, ${mib(br)} MiB with Brotli, ${mib(gz)} MiB with gzip`);
}

main();
