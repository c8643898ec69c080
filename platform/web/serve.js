// Serves the built page (build-web/) on 127.0.0.1 for a browser: the files of that one folder,
// nothing below or above it, never cached.
//   node platform/web/serve.js FOLDER PORT      (PORT 0: any free port, printed)
// Also used by the browser test, which requires it as a module.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const kTypes = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".txt": "text/plain; charset=utf-8",
};

function serve(folder, port, onListening) {
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname).replace(/^\/+/, "");
    if (name === "") name = "index.html";
    const type = kTypes[path.extname(name)];
    // One file of the folder, by a plain name: no sub-folders, no dot files.
    if (req.method !== "GET" && req.method !== "HEAD" || !type || !/^[\w.-]+$/.test(name) || name[0] === ".") {
      res.writeHead(404).end();
      return;
    }
    fs.readFile(path.join(folder, name), (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { "Content-Type": type, "Content-Length": data.length, "Cache-Control": "no-store" });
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
