#!/usr/bin/env node
'use strict';

// The Quendrix demo engine.
//   quendrix.js app [--no-open]   serve the page on 127.0.0.1 and print its address
//   quendrix.js agent             run headless with a keychain heartbeat

const { Journal } = require('../lib/journal');
const { KeychainChannel } = require('../lib/keychain');
const { onShutdown } = require('../lib/lifecycle');
const { runApp } = require('../lib/app');
const { runAgent } = require('../lib/agent');
const { log } = require('../lib/log');

async function main(args) {
  const mode = args[0];
  if (mode !== 'app' && mode !== 'agent') {
    log('usage: quendrix.js app [--no-open] | agent');
    process.exitCode = 2;
    return;
  }
  const journal = new Journal(process.env.HOME);
  // The shell sets QUENDRIX_KEYCHAIN=app when it answers keychain requests on standard input.
  const keychain = new KeychainChannel({
    input: process.stdin,
    output: process.stderr,
    enabled: process.env.QUENDRIX_KEYCHAIN === 'app',
  });
  if (!keychain.available) log('no keychain channel; secrets are unavailable');

  let stop = () => {};
  onShutdown((reason) => {
    stop();
    journal.record('engine-stopped', { reason });
  });
  stop =
    mode === 'app'
      ? await runApp({ journal, keychain, open: !args.includes('--no-open') })
      : runAgent({ journal, keychain });
}

main(process.argv.slice(2)).catch((error) => {
  log(`could not start: ${error.code || error.message}`);
  process.exit(1);
});
