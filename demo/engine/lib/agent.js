'use strict';

// Agent mode: no server. A heartbeat stores a fresh value under one account through the
// keychain channel, reads it back and notes in the journal whether the round trip worked.

const crypto = require('node:crypto');

const account = 'agent-heartbeat';
const firstBeatMs = 200;
const beatIntervalMs = 5000;

async function beat(keychain, journal) {
  const value = crypto.randomBytes(16).toString('hex');
  const stored = await keychain.request('set', account, value);
  const read = stored.ok ? await keychain.request('get', account) : { ok: false };
  journal.record('agent-heartbeat', {
    ok: stored.ok && read.ok,
    matches: read.ok && read.value === value,
  });
}

function runAgent({ journal, keychain }) {
  journal.record('engine-started', { mode: 'agent' });
  let timer = null;
  let stopped = false;
  const next = (delay) => {
    timer = setTimeout(async () => {
      await beat(keychain, journal);
      if (!stopped) next(beatIntervalMs);
    }, delay);
  };
  next(firstBeatMs);
  return () => {
    stopped = true;
    clearTimeout(timer);
  };
}

module.exports = { runAgent };
