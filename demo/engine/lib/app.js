'use strict';

// App mode: serve the page and its API on the loopback address and print the address, with the
// access token as its fragment, for the shell to load.

const crypto = require('node:crypto');
const { EngineServer } = require('./server');
const { log } = require('./log');
const { lastPort, keepPort } = require('./port');

async function runApp({ journal, keychain, open }) {
  const token = crypto.randomBytes(16).toString('hex');
  const server = new EngineServer({ token, journal, keychain });
  // The same port as last time keeps the page's origin, and with it what the page stored.
  const port = await server.listen(lastPort(process.env.HOME));
  keepPort(process.env.HOME, port);
  // The address goes out in a single write; standard output stays quiet after it.
  process.stdout.write(`http://127.0.0.1:${port}/#${token}\n`);
  journal.record('engine-started', { mode: 'app' });
  // Under the shell (--no-open) a normal start says nothing: its diagnostics are kept.
  if (open) {
    log(`serving on 127.0.0.1:${port}`);
    log('open the address above in a browser (this engine opens none itself)');
  }
  return () => {
    server.close();
  };
}

module.exports = { runApp };
