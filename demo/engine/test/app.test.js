'use strict';

const assert = require('node:assert/strict');
const { after, before, describe, test } = require('node:test');
const { startEngine, request, waitFor, addressPattern } = require('./support');

describe('app mode', () => {
  let engine;
  let port;
  let token;
  const api = (options) =>
    request(port, { ...options, headers: { 'x-quendrix-token': token, ...options.headers } });

  before(async () => {
    engine = startEngine(['app', '--no-open']);
    ({ port, token } = await engine.address());
  });
  after(() => engine.stop());

  test('prints its address with a fresh 32-digit token in one write, and nothing else', async () => {
    assert.match(engine.stdoutChunks[0], addressPattern);
    assert.match(token, /^[0-9a-f]{32}$/);
    const other = startEngine(['app', '--no-open']);
    try {
      const second = await other.address();
      assert.notEqual(second.token, token);
      assert.notEqual(second.port, port);
    } finally {
      await other.stop();
    }
    await api({ path: '/api/status' });
    assert.equal(engine.stdoutChunks.join(''), engine.stdoutChunks[0]);
  });

  test('refuses API calls without the right token and requests for another host', async () => {
    const host = { host: `localhost:${port}` };
    const cases = [
      { name: 'no token', req: { path: '/api/status' }, status: 401 },
      { name: 'wrong token', req: { path: '/api/status', headers: { 'x-quendrix-token': token.replace(/./, (c) => (c === '0' ? '1' : '0')) } }, status: 401 },
      { name: 'short token', req: { path: '/api/status', headers: { 'x-quendrix-token': token.slice(0, 31) } }, status: 401 },
      { name: 'token in the query', req: { path: `/api/status?token=${token}` }, status: 401 },
      { name: 'token, POST without it', req: { method: 'POST', path: '/api/account/link', body: { state: 'a', token: 'b' } }, status: 401 },
      { name: 'page for localhost', req: { path: '/', headers: host }, status: 403 },
      { name: 'API for localhost, with token', req: { path: '/api/status', headers: { ...host, 'x-quendrix-token': token } }, status: 403 },
      { name: 'another port', req: { path: '/', headers: { host: `127.0.0.1:${port + 1}` } }, status: 403 },
      { name: 'no port', req: { path: '/', headers: { host: '127.0.0.1' } }, status: 403 },
      { name: 'rebound name', req: { path: '/app.js', headers: { host: 'attacker.example' } }, status: 403 },
      { name: 'the right token', req: { path: '/api/status', headers: { 'x-quendrix-token': token } }, status: 200 },
      { name: 'page without token', req: { path: '/' }, status: 200 },
      { name: 'engine source', req: { path: '/lib/server.js' }, status: 404 },
      { name: 'path outside the page', req: { path: '/../bin/quendrix.js' }, status: 404 },
    ];
    for (const { name, req, status } of cases) {
      const answer = await request(port, req);
      assert.equal(answer.status, status, name);
    }
  });

  test('serves the page with a strict content security policy', async () => {
    const page = await request(port, { path: '/' });
    const policy = page.headers['content-security-policy'];
    assert.match(policy, /default-src 'none'/);
    assert.match(policy, /script-src 'self'/);
    assert.doesNotMatch(policy, /unsafe/);
    assert.match(page.text, /<script src="\/app\.js" defer><\/script>/);
    for (const asset of ['/app.js', '/app.css', '/icon.svg']) {
      assert.equal((await request(port, { path: asset })).status, 200, asset);
    }
  });

  test('records an account link with its state, keeping the token out of the journal', async () => {
    const link = await api({
      method: 'POST',
      path: '/api/account/link',
      body: { state: 'state-7', token: 'account-token-e3b0' },
    });
    assert.equal(link.status, 200);
    const account = await api({ path: '/api/account' });
    assert.deepEqual(account.json, { linked: true, state: 'state-7' });
    const entry = engine.journal().find((e) => e.event === 'account-link');
    assert.equal(entry.state, 'state-7');
    assert.equal(entry.hasToken, true);
    assert.ok(!JSON.stringify(engine.journal()).includes('account-token-e3b0'));
    assert.ok(!engine.stderr.includes('account-token-e3b0'));

    const refused = [
      { state: 1, token: 'x' },
      { state: 'x' },
      { token: 'x' },
      '[1]',
      'not json',
      { state: 'x'.repeat(2000), token: 'x' },
    ];
    for (const body of refused) {
      const answer = await api({ method: 'POST', path: '/api/account/link', body });
      assert.equal(answer.status, 400, JSON.stringify(body).slice(0, 40));
    }
  });

  test('journals known page events only, with bounded fields', async () => {
    const accepted = [
      { event: 'view', view: 'projects' },
      { event: 'picked-folder', path: '/home/user/Projects "new"' },
      { event: 'file-chosen', name: 'notes.txt' },
      { event: 'theme', value: 'auto' },
      { event: 'page-ready', scheme: 'dark' },
      { event: 'signed-in', linked: false },
    ];
    for (const body of accepted) {
      assert.equal((await api({ method: 'POST', path: '/api/activity', body })).status, 204);
    }
    const refused = [
      { event: 'page-load', count: 99 },
      { event: 'account-link', state: 'forged' },
      { event: 'view', view: 'Overview' },
      { event: 'theme', value: 'purple' },
      { event: 'picked-folder', path: 'x'.repeat(5000) },
      { event: 'picked-folder' },
      {},
    ];
    for (const body of refused) {
      assert.equal((await api({ method: 'POST', path: '/api/activity', body })).status, 400);
    }
    const huge = await api({ method: 'POST', path: '/api/activity', body: { event: 'view', pad: 'x'.repeat(20000) } });
    assert.equal(huge.status, 413);

    const journal = engine.journal();
    assert.deepEqual(journal.find((e) => e.event === 'view').view, 'projects');
    assert.equal(journal.find((e) => e.event === 'picked-folder').path, '/home/user/Projects "new"');
    // The engine, not the page, says whether an account link had arrived.
    assert.equal(journal.find((e) => e.event === 'signed-in').linked, true);
    assert.ok(!journal.some((e) => e.count === 99 || e.state === 'forged'));
  });

  test('counts each load of the page document', async () => {
    const before = engine.journal().filter((e) => e.event === 'page-load').length;
    await request(port, { path: '/' });
    await request(port, { path: '/app.js' });
    await request(port, { path: '/' });
    const loads = engine.journal().filter((e) => e.event === 'page-load');
    assert.equal(loads.length, before + 2);
    assert.equal(loads.at(-1).count, loads.at(-2).count + 1);
    const recent = await api({ path: '/api/activity' });
    assert.equal(recent.json.entries.at(-1).event, 'page-load');
  });

  test('stores and reads a secret through the keychain channel', async () => {
    const first = engine.requests.length;
    const stored = api({ method: 'POST', path: '/api/secrets', body: { op: 'set', account: 'näme', value: 'v "secret" ✓' } });
    const set = await engine.nextRequest(first);
    // The shell frames "QXKC " + compact JSON with an integer id.
    assert.equal(set.line, 'QXKC ' + JSON.stringify(set.body));
    assert.ok(Number.isSafeInteger(set.body.id));
    assert.deepEqual({ ...set.body, id: 0 }, { id: 0, op: 'set', account: 'näme', value: 'v "secret" ✓' });
    // An unknown id first, then the real reply split in the middle of a character.
    const reply = Buffer.from(`{"id":${set.body.id + 1000},"ok":true}\n{"id":${set.body.id},"ok":true}\n`);
    engine.reply(reply.subarray(0, 5));
    engine.reply(reply.subarray(5, reply.length - 3));
    engine.reply(reply.subarray(reply.length - 3));
    assert.deepEqual((await stored).json, { ok: true });

    const read = api({ method: 'POST', path: '/api/secrets', body: { op: 'get', account: 'näme' } });
    const get = await engine.nextRequest(first + 1);
    assert.deepEqual({ ...get.body, id: 0 }, { id: 0, op: 'get', account: 'näme' });
    assert.ok(get.body.id > set.body.id);
    const answer = Buffer.from(JSON.stringify({ id: get.body.id, ok: true, value: 'v "secret" ✓' }) + '\r\n');
    for (const byte of answer) engine.reply(Buffer.from([byte]));
    assert.deepEqual((await read).json, { ok: true, value: 'v "secret" ✓' });

    const entries = engine.journal();
    assert.equal(entries.find((e) => e.event === 'secret-stored').ok, true);
    const readEntry = entries.find((e) => e.event === 'secret-read');
    assert.equal(readEntry.ok, true);
    assert.equal(readEntry.matches, true);
    assert.ok(!JSON.stringify(entries).includes('secret\\" ✓'));
  });

  test('reports a read that differs from the stored value, and a failed delete', async () => {
    const first = engine.requests.length;
    const read = api({ method: 'POST', path: '/api/secrets', body: { op: 'get', account: 'näme' } });
    const get = await engine.nextRequest(first);
    engine.reply(JSON.stringify({ id: get.body.id, ok: true, value: 'changed elsewhere' }) + '\n');
    assert.equal((await read).json.value, 'changed elsewhere');
    assert.equal(engine.journal().filter((e) => e.event === 'secret-read').at(-1).matches, false);

    const removed = api({ method: 'POST', path: '/api/secrets', body: { op: 'delete', account: 'näme' } });
    const del = await engine.nextRequest(first + 1);
    assert.equal(del.body.op, 'delete');
    assert.ok(!('value' in del.body));
    engine.reply(JSON.stringify({ id: del.body.id, ok: false }) + '\n');
    assert.deepEqual((await removed).json, { ok: false });

    for (const body of [{ op: 'list', account: 'a' }, { op: 'get' }, { op: 'set', account: 'a' }, { op: 'set', account: 'a', value: 5 }]) {
      assert.equal((await api({ method: 'POST', path: '/api/secrets', body })).status, 400);
    }
    assert.equal(engine.requests.length, first + 2);
  });

  test('never writes the token or a secret in its diagnostics', async () => {
    await waitFor(() => engine.stderr.length > 0, { what: 'diagnostics' });
    for (const line of engine.diagnostics()) {
      assert.ok(!line.includes(token), line);
      for (const secret of ['secret" ✓', 'changed elsewhere', 'account-token-e3b0']) {
        assert.ok(!line.includes(secret), line);
      }
    }
    assert.ok(!engine.stderr.includes(token));
  });
});

describe('app mode without the keychain channel', () => {
  test('answers secret requests with "unavailable" and writes no request lines', async () => {
    const engine = startEngine(['app', '--no-open'], { keychain: false });
    try {
      const { port, token } = await engine.address();
      const answer = await request(port, {
        method: 'POST',
        path: '/api/secrets',
        headers: { 'x-quendrix-token': token },
        body: { op: 'get', account: 'a' },
      });
      assert.deepEqual(answer.json, { ok: false, error: 'unavailable' });
      assert.equal(engine.requests.length, 0);
    } finally {
      await engine.stop();
    }
  });
});

describe('ending', () => {
  for (const [how, end] of [
    ['SIGTERM', (engine) => engine.child.kill('SIGTERM')],
    ['its standard input closing', (engine) => engine.child.stdin.end()],
  ]) {
    test(`app mode ends cleanly on ${how}`, async () => {
      const engine = startEngine(['app', '--no-open']);
      try {
        await engine.address();
        end(engine);
        assert.deepEqual(await engine.exited, { code: 0, signal: null });
        assert.equal(engine.journal().at(-1).event, 'engine-stopped');
      } finally {
        await engine.stop();
      }
    });
  }
});

describe('app mode port', () => {
  test('serves on the port of the last run, and on another one while that is taken', async () => {
    const fs = require('node:fs');
    const os = require('node:os');
    const path = require('node:path');
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'quendrix-engine-port-'));
    const engines = [];
    const run = async () => {
      const engine = startEngine(['app', '--no-open'], { home });
      engines.push(engine);
      return (await engine.address()).port;
    };
    try {
      const first = await run();
      assert.equal(fs.readFileSync(path.join(home, '.local/state/quendrix-demo/port'), 'utf8'), `${first}\n`);
      await engines[0].stop();
      assert.equal(await run(), first, 'the port of the last run');
      const taken = await run();
      assert.notEqual(taken, first, 'the port is still taken');
      await engines[1].stop();
      await engines[2].stop();
      assert.equal(await run(), taken, 'the port of the run before');

      // A start under the shell says nothing on standard error but its keychain requests.
      assert.deepEqual(engines[3].diagnostics().filter((line) => line !== ''), []);
      fs.writeFileSync(path.join(home, '.local/state/quendrix-demo/port'), 'x\n');
      await engines[3].stop();
      assert.ok((await run()) > 0, 'an unreadable port file: any free port');
    } finally {
      for (const engine of engines) await engine.stop();
      fs.rmSync(home, { recursive: true, force: true });
    }
  });
});
