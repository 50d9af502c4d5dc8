// The engine of the quit benchmark: one page that holds 300 MB, every page of it touched. The
// page reports "heavy" into log.txt beside bin once it holds it and has been painted.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const log = path.join(__dirname, '..', 'log.txt');

const page = `<!doctype html>
<body style="background:#333">
<script>
  const size = 300 * 1024 * 1024;
  window.heavy = new Uint8Array(size);
  for (let at = 0; at < size; at += 4096) window.heavy[at] = 1;
  addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() =>
    fetch('/report?heavy'))));
</script>`;

const server = http.createServer((request, response) => {
  if (request.url.startsWith('/report?')) {
    fs.appendFileSync(log, request.url.slice('/report?'.length) + '\n');
    response.end('ok');
    return;
  }
  response.setHeader('content-type', 'text/html; charset=utf-8');
  response.end(page);
});
process.on('SIGTERM', () => process.exit(0));
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
server.listen(0, '127.0.0.1', () => {
  process.stdout.write(`listening on http://127.0.0.1:${server.address().port}/#0badf00d\n`);
});
