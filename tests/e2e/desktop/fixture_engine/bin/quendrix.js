// Stands in for the engine in the desktop tests: serves one transparent page on the loopback
// address, prints that address with a token, and appends what the page reports to log.txt
// beside its bin folder.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const log = path.join(__dirname, '..', 'log.txt');
const note = (line) => fs.appendFileSync(log, line + '\n');

const page = `<!doctype html>
<body style="margin:0;background:transparent;color:#8E8378;font:15px sans-serif">fixture
<script>
  const report = (what) => fetch('/report?' + encodeURIComponent(what));
  window.quendrixGo = (view) => report('go ' + view);
  report('ready ' + document.visibilityState);
</script>`;

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://127.0.0.1');
  if (url.pathname === '/report') {
    note(decodeURIComponent(url.search.slice(1)));
    response.end('ok');
    return;
  }
  response.setHeader('content-type', 'text/html; charset=utf-8');
  response.end(page);
});

note('started ' + process.argv.slice(2).join(' '));
process.on('SIGTERM', () => {
  note('terminated');
  process.exit(0);
});
// The shell's end closes the keychain channel: the engine goes with it, a moment later, so that
// a termination request sent just before is still noted.
process.stdin.on('end', () => setTimeout(() => process.exit(0), 200));
process.stdin.resume();

server.listen(0, '127.0.0.1', () => {
  process.stdout.write(`listening on http://127.0.0.1:${server.address().port}/#0123abcd\n`);
});
