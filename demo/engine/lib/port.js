'use strict';

// The port of the last app-mode run, in $HOME/.local/state/quendrix-demo/port. The page's
// storage (localStorage, IndexedDB, service workers, caches) belongs to its origin, which
// includes the port: serving on the same port as last time keeps what the page stored.

const fs = require('node:fs');
const path = require('node:path');

function portFile(home) {
  if (typeof home !== 'string' || !path.isAbsolute(home)) return null;
  return path.join(home, '.local', 'state', 'quendrix-demo', 'port');
}

// The port kept last time, or 0 (any free port) when there is none or it cannot be read.
function lastPort(home) {
  const file = portFile(home);
  if (!file) return 0;
  try {
    const text = fs.readFileSync(file, 'utf8').trim();
    const port = /^[0-9]{1,5}$/.test(text) ? Number(text) : 0;
    return port >= 1024 && port <= 65535 ? port : 0;
  } catch {
    return 0;
  }
}

// Keeps the port for the next run; a failure only costs the next run its storage.
function keepPort(home, port) {
  const file = portFile(home);
  if (!file) return false;
  try {
    fs.mkdirSync(path.dirname(file), { recursive: true, mode: 0o700 });
    const temporary = `${file}.${process.pid}`;
    fs.writeFileSync(temporary, `${port}\n`, { mode: 0o600 });
    fs.renameSync(temporary, file);
    return true;
  } catch {
    return false;
  }
}

module.exports = { lastPort, keepPort };
