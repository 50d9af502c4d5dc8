'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { startEngine, waitFor } = require('./support');

// Answers the heartbeat's requests the way the shell does, with `store` as the keychain.
function answerLikeTheShell(engine, { failSet = false } = {}) {
  const store = new Map();
  let served = 0;
  const timer = setInterval(() => {
    while (served < engine.requests.length) {
      const { id, op, account, value } = JSON.parse(engine.requests[served++].slice(5));
      let reply = { id, ok: false };
      if (op === 'set' && !failSet) {
        store.set(account, value);
        reply.ok = true;
      } else if (op === 'get' && store.has(account)) {
        reply = { id, ok: true, value: store.get(account) };
      }
      engine.reply(JSON.stringify(reply) + '\n');
    }
  }, 10);
  return { store, stop: () => clearInterval(timer) };
}

const heartbeats = (engine) => engine.journal().filter((e) => e.event === 'agent-heartbeat');

test('agent mode: the heartbeat stores and reads its secret, then ends when stdin closes', async () => {
  const engine = startEngine(['agent']);
  const shell = answerLikeTheShell(engine);
  try {
    const [beat] = await waitFor(() => heartbeats(engine).length && heartbeats(engine), { what: 'a heartbeat' });
    assert.equal(beat.ok, true);
    assert.equal(beat.matches, true);
    const set = JSON.parse(engine.requests[0].slice(5));
    assert.equal(set.op, 'set');
    assert.equal(set.account, 'agent-heartbeat');
    assert.equal(JSON.parse(engine.requests[1].slice(5)).op, 'get');
    assert.equal(engine.stdoutChunks.length, 0);
    const secret = shell.store.get('agent-heartbeat');
    assert.ok(!engine.diagnostics().some((line) => line.includes(secret)));
    assert.ok(!JSON.stringify(engine.journal()).includes(secret));

    engine.child.stdin.end();
    assert.deepEqual(await engine.exited, { code: 0, signal: null });
    assert.deepEqual(
      engine.journal().map((e) => e.event).filter((e) => e !== 'agent-heartbeat'),
      ['engine-started', 'engine-stopped'],
    );
  } finally {
    shell.stop();
    await engine.stop();
  }
});

test('agent mode: a failed store is noted, and SIGTERM ends the run cleanly', async () => {
  const engine = startEngine(['agent']);
  const shell = answerLikeTheShell(engine, { failSet: true });
  try {
    const [beat] = await waitFor(() => heartbeats(engine).length && heartbeats(engine), { what: 'a heartbeat' });
    assert.deepEqual({ ok: beat.ok, matches: beat.matches }, { ok: false, matches: false });
    // Nothing is read back after a failed store.
    assert.equal(engine.requests.length, 1);
    engine.child.kill('SIGTERM');
    assert.deepEqual(await engine.exited, { code: 0, signal: null });
    assert.equal(engine.journal().at(-1).reason, 'SIGTERM');
  } finally {
    shell.stop();
    await engine.stop();
  }
});
