// Serves the built page (build-web/) on 127.0.0.1 for a browser: the files of that one folder,
// nothing below or above it.
//   node platform/web/serve.js FOLDER PORT      (PORT 0: any free port, printed)
// Also used by the browser test, which requires it as a module.
//
// A file with a Brotli (NAME.br) or gzip (NAME.gz) twin beside it is sent as that twin to a browser
// that accepts the encoding (Content-Encoding, Vary: Accept-Encoding). Every answer carries an ETag
// and "Cache-Control: no-cache": the browser (and the service worker's install) asks again each
// time and gets a short "304 Not Modified" while its copy is current.
"use strict";
const crypto = require("crypto");
const http = require("http");
const fs = require("fs");
const path = require("path");

const kTypes = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".txt": "text/plain; charset=utf-8",
  ".webmanifest": "application/manifest+json", ".png": "image/png",
};

// The encodings a request accepts (q=0 refuses one).
function accepts(header, coding) {
  for (const part of String(header || "").split(",")) {
    const [name, ...params] = part.trim().split(";").map((s) => s.trim());
    if (name !== coding && name !== "*") continue;
    const q = params.find((p) => p.startsWith("q="));
    return !q || Number(q.slice(2)) > 0;
  }
  return false;
}

function serve(folder, port, onListening, options = {}) {
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname).replace(/^\/+/, "");
    if (name === "") name = "index.html";
    const type = kTypes[path.extname(name)];
    // One file of the folder, by a plain name: no sub-folders, no dot files.
    if (req.method !== "GET" && req.method !== "HEAD" || !type || !/^[\w.-]+$/.test(name) || name[0] === ".") {
      res.writeHead(404).end();
      return;
    }
    if (options.offline) {  // the test's switch: the server is gone
      req.socket.destroy();
      return;
    }
    const plain = path.join(folder, name);
    let file = plain, encoding = null;
    for (const [coding, twin] of [["br", ".br"], ["gzip", ".gz"]]) {
      if (accepts(req.headers["accept-encoding"], coding) && fs.existsSync(plain + twin)) {
        file = plain + twin;
        encoding = coding;
        break;
      }
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      const tag = `"${crypto.createHash("sha1").update(data).digest("hex").slice(0, 20)}"`;
      const headers = { "Content-Type": type, "Cache-Control": "no-cache", ETag: tag, Vary: "Accept-Encoding" };
      if (req.headers["if-none-match"] === tag) {
        res.writeHead(304, headers).end();
        return;
      }
      if (encoding) headers["Content-Encoding"] = encoding;
      headers["Content-Length"] = data.length;
      res.writeHead(200, headers);
      res.end(req.method === "HEAD" ? undefined : data);
    });
  });
  server.listen(port, "127.0.0.1", () => onListening && onListening(server.address().port));
  return server;
}

module.exports = { serve };

if (require.main === module) {
  const [folder, port] = process.argv.slice(2);
  if (!folder || !fs.existsSync(path.join(folder, "index.html"))) {
    console.error("serve: usage: node serve.js FOLDER PORT (FOLDER holds index.html)");
    process.exit(2);
  }
  serve(folder, Number(port || 8540), (p) => console.log(`serve: http://127.0.0.1:${p}/`));
}
