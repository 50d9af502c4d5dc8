'use strict';

const assert = require('node:assert/strict');
const { PassThrough } = require('node:stream');
const { test } = require('node:test');
const { KeychainChannel } = require('../lib/keychain');

function channel(options = {}) {
  const input = new PassThrough();
  const output = new PassThrough();
  const lines = [];
  let pending = '';
  output.on('data', (chunk) => {
    pending += chunk.toString('utf8');
    let end;
    while ((end = pending.indexOf('\n')) >= 0) {
      lines.push(pending.slice(0, end));
      pending = pending.slice(end + 1);
    }
  });
  const keychain = new KeychainChannel({ input, output, enabled: true, ...options });
  const ids = () => lines.map((line) => JSON.parse(line.slice(5)).id);
  return { keychain, input, lines, ids };
}

test('request lines are the tag and compact JSON with integer ids, one per line', () => {
  const { keychain, lines } = channel();
  keychain.request('set', 'line\nbreak', 'value\r\n"quoted"');
  keychain.request('get', '');
  keychain.request('delete', 'a');
  assert.equal(lines.length, 3);
  for (const line of lines) {
    assert.ok(line.startsWith('QXKC '));
    const body = JSON.parse(line.slice(5));
    assert.equal(line.slice(5), JSON.stringify(body));
    assert.ok(Number.isSafeInteger(body.id));
  }
  assert.deepEqual(JSON.parse(lines[0].slice(5)).account, 'line\nbreak');
  assert.ok(!('value' in JSON.parse(lines[1].slice(5))));
  assert.equal(new Set(lines.map((l) => JSON.parse(l.slice(5)).id)).size, 3);
  keychain.close();
});

test('replies are matched by id, whatever their order and however they are split', async () => {
  const { keychain, input, ids } = channel();
  const first = keychain.request('get', 'a');
  const second = keychain.request('get', 'b');
  const [a, b] = ids();
  const bytes = Buffer.from(
    [
      'not json at all',
      '{"ok":true}',
      '[1,2]',
      `{"id":"${a}","ok":true,"value":"wrong"}`,
      `{"id":${b + 100},"ok":true,"value":"stray"}`,
      `{"id":${b},"ok":true,"value":"bé ✓"}`,
      '',
      `{"id":${a},"ok":false}\r`,
      `{"id":${b},"ok":true,"value":"late duplicate"}`,
      '',
    ].join('\n'),
  );
  for (let i = 0; i < bytes.length; i += 3) input.write(bytes.subarray(i, i + 3));
  assert.deepEqual(await second, { ok: true, value: 'bé ✓' });
  assert.deepEqual(await first, { ok: false });
  keychain.close();
});

test('an overlong reply is dropped and the next line is served', async () => {
  const { keychain, input, ids } = channel();
  const answer = keychain.request('get', 'a');
  const [id] = ids();
  input.write(Buffer.alloc(9 * 1024 * 1024, 0x61));
  input.write(`,"id":${id},"ok":true,"value":"cut"}\n`);
  input.write(`{"id":${id},"ok":true,"value":"whole"}\n`);
  assert.deepEqual(await answer, { ok: true, value: 'whole' });
  keychain.close();
});

test('pending requests fail once the channel closes or its answer is overdue', async () => {
  const { keychain, input } = channel({ timeoutMs: 50 });
  const overdue = await keychain.request('get', 'a');
  assert.deepEqual(overdue, { ok: false, error: 'timeout' });
  const waiting = keychain.request('get', 'b');
  input.end();
  assert.deepEqual(await waiting, { ok: false, error: 'unavailable' });
  assert.deepEqual(await keychain.request('get', 'c'), { ok: false, error: 'unavailable' });
});
