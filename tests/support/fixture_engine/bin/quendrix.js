// Stands in for the engine where a test needs to control it. It prints its address only once
// the file "release" exists beside its bin folder (a test that does not hold it back writes the
// file before the start), so that the starting page can be looked at. It serves one page of a
// single opaque colour that fills the view, so that the view's rectangle can be measured on the
// screen. What the page reports goes to log.txt beside bin: "loaded" with the page's visibility
// as its script runs, "ready" with the view's size once painted, "size" after each resize and
// "go" with each view it is sent to; before all that, "cwd" with the folder it runs in.
// Files beside bin make it behave like a difficult engine: "exit-early" exits with status 0
// before its address, "long-log" prints 65,000 bytes of log lines before it, "ignore-term" notes
// SIGTERM and runs on, "grandchild" starts a child that holds its standard output and ignores
// SIGTERM (its pid noted as "grandchild N"), "boom" writes "boom" and its token on standard
// error, "flood" writes long log lines on standard output without a pause after its address.
// The text of the file "before-address" is printed on standard output as soon as the engine
// listens, before it waits for the release.
// "listen-late" prints its address while nothing listens on its port, and listens there once
// the file "listen" exists.
// A test may name a page of the pages folder, and words for it, in the file "page" beside bin:
// that page is served instead, with the words in place of __OPTIONS__. The files of the files
// folder are served as downloads under /download/; with ?slow a megabyte comes every 100 ms; with
// ?cut the answer stops halfway until the file "cut" beside bin exists, and then breaks off. The
// same pages are served on a second port, another origin, which a page finds in place of
// __OTHER__ and __OTHER_ORIGIN__; that server's page /frame posts folder requests to the shell,
// by every way a frame has, and reports that it did.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const folder = path.join(__dirname, '..');
const log = path.join(folder, 'log.txt');
const release = path.join(folder, 'release');
const note = (line) => fs.appendFileSync(log, line + '\n');
// The folder it was started in, first of all.
note('cwd ' + process.cwd());

const page = `<!doctype html>
<html style="height:100%;background:rgb(20,160,110)">
<body style="margin:0;height:100%">
<script>
  const report = (what) => fetch('/report?' + encodeURIComponent(what));
  const size = () => innerWidth + ' ' + innerHeight;
  window.quendrixGo = (view) => report('go ' + view);
  report('loaded ' + document.visibilityState);
  let last = '';
  const resized = () => {
    if (size() !== last) report('size ' + (last = size()));
  };
  addEventListener('resize', resized);
  // Two animation frames after load the page has been painted at least once.
  addEventListener('load', () =>
    requestAnimationFrame(() => requestAnimationFrame(() => {
      last = size();
      report('ready ' + last);
    })));
</script>`;

// What the second server answers at /frame.
const postingFrame = (response) => {
  const main = `http://127.0.0.1:${server.address().port}`;
  response.setHeader('content-type', 'text/html; charset=utf-8');
  response.end(`<!doctype html><script>
    const handler = window.webkit && window.webkit.messageHandlers &&
        window.webkit.messageHandlers.quendrix;
    for (let i = 0; i < 3; i++) {
      if (handler) handler.postMessage('pickFolder');
      try { top.webkit.messageHandlers.quendrix.postMessage('pickFolder'); } catch (e) {}
      try { top.dispatchEvent(new CustomEvent('quendrix-message:quendrix', {detail: 'pickFolder'})); } catch (e) {}
    }
    fetch('${main}/report?' + encodeURIComponent('other posted ' + Boolean(handler)), {mode: 'no-cors'});
  </script>`);
};

const chosenPage = () => {
  try {
    const [name, ...words] = fs.readFileSync(path.join(folder, 'page'), 'utf8').trim().split(/\s+/);
    const text = fs.readFileSync(path.join(folder, 'pages', path.basename(name) + '.html'), 'utf8');
    const origin = `http://127.0.0.1:${other.address().port}`;
    return text
      .replace('__OPTIONS__', JSON.stringify(words))
      .replace('__OTHER__', origin)
      .replace('__OTHER_ORIGIN__', origin);
  } catch {
    return page;
  }
};

const download = (url, response) => {
  const name = path.basename(decodeURIComponent(url.pathname.slice('/download/'.length)));
  let data;
  try {
    data = fs.readFileSync(path.join(folder, 'files', name));
  } catch {
    response.statusCode = 404;
    response.end();
    return;
  }
  response.setHeader('content-type', 'application/octet-stream');
  response.setHeader('content-length', data.length);
  response.setHeader('content-disposition', `attachment; filename="${name}"`);
  if (url.searchParams.has('slow')) {
    // A megabyte every 100 ms, as a slow network would bring it.
    let sent = 0;
    const next = () => {
      if (response.destroyed) return;
      const piece = data.subarray(sent, sent + (1 << 20));
      sent += piece.length;
      if (sent >= data.length) {
        response.end(piece);
        return;
      }
      response.write(piece);
      setTimeout(next, 100);
    };
    next();
    return;
  }
  if (!url.searchParams.has('cut')) {
    response.end(data);
    return;
  }
  response.write(data.subarray(0, data.length >> 1));
  const cut = () => {
    if (!fs.existsSync(path.join(folder, 'cut'))) return setTimeout(cut, 50);
    note('cut');
    response.destroy();
  };
  cut();
};

const serve = (request, response) => {
  const url = new URL(request.url, 'http://127.0.0.1');
  if (url.pathname === '/report') {
    note(decodeURIComponent(url.search.slice(1)));
    response.end('ok');
    return;
  }
  if (url.pathname.startsWith('/download/')) {
    download(url, response);
    return;
  }
  response.setHeader('content-type', 'text/html; charset=utf-8');
  response.end(chosenPage());
};
const server = http.createServer(serve);
// The same pages from a second port: another origin, for frames inside the engine's page.
const other = http.createServer((request, response) => {
  if (new URL(request.url, 'http://127.0.0.1').pathname === '/frame') {
    postingFrame(response);
    return;
  }
  serve(request, response);
});

note('started ' + process.argv.slice(2).join(' '));
const behaves = (name) => fs.existsSync(path.join(folder, name));
if (behaves('exit-early')) process.exit(0);
process.on('SIGTERM', () => {
  note('terminated');
  if (!behaves('ignore-term')) process.exit(0);
});
if (behaves('grandchild')) {
  const child = require('child_process').spawn(
      '/bin/sh', ['-c', "trap '' TERM; while :; do sleep 1; done"],
      {stdio: ['ignore', 'inherit', 'ignore']});
  note('grandchild ' + child.pid);
  child.unref();
}
if (behaves('boom')) process.stderr.write('boom\nthe token is 5eed0fe2e\n');
// The shell's end closes the keychain channel: the engine goes with it. With the file
// "ignore-input" beside bin it never reads its input, as a server that keeps running would.
if (!fs.existsSync(path.join(folder, 'ignore-input'))) {
  // A moment later, so that a termination request sent just before is still noted.
  process.stdin.on('end', () => setTimeout(() => process.exit(0), 200));
  process.stdin.resume();
}

other.listen(0, '127.0.0.1');
// The port of the last run, kept in the file "port" beside bin, as a real engine keeps its
// page's origin; any free one when it is taken.
const portFile = path.join(folder, 'port');
let wanted = 0;
try {
  wanted = Number(fs.readFileSync(portFile, 'utf8').trim()) || 0;
} catch {}
server.on('error', (error) => {
  if (error.code !== 'EADDRINUSE' || wanted === 0) throw error;
  wanted = 0;
  server.listen(0, '127.0.0.1');
});
server.listen(wanted, '127.0.0.1');
let announced = false;
server.on('listening', () => {
  if (announced) return;
  announced = true;
  const port = server.address().port;
  fs.writeFileSync(portFile, `${port}\n`);
  const address = `http://127.0.0.1:${port}/#5eed0fe2e`;
  if (behaves('listen-late')) {
    // Its address is printed while nothing listens there, until the file "listen" exists.
    server.close();
    const listen = () => {
      if (!fs.existsSync(path.join(folder, 'listen'))) return setTimeout(listen, 50);
      server.listen(port, '127.0.0.1', () => note('listening'));
    };
    listen();
  }
  try {
    process.stdout.write(fs.readFileSync(path.join(folder, 'before-address')));
  } catch {}
  const announce = () => {
    if (!fs.existsSync(release)) return setTimeout(announce, 50);
    note('announced');
    if (behaves('long-log')) {
      const line = 'GET /assets/some/long/path/app.js 200 1.2ms\n';
      process.stdout.write(line.repeat(Math.ceil(65000 / line.length)));
    }
    process.stdout.write(`listening on ${address}\n`);
    if (behaves('flood')) {
      // Each write as soon as the last one is taken, between the server's own work.
      const lines = `GET /${'x'.repeat(2000)} 200\n`.repeat(16);
      const flood = () => process.stdout.write(lines, () => setImmediate(flood));
      flood();
    }
  };
  announce();
});
