'use strict';

// The keychain channel to the shell: request lines "QXKC " + compact JSON on standard error,
// reply lines of JSON on standard input, matched to their request by "id".

const { log } = require('./log');

const tag = 'QXKC ';
const replyTimeoutMs = 15000;
// A reply carries at most one secret; anything longer than this without a line feed is dropped.
const maxReplyBytes = 8 * 1024 * 1024;

class KeychainChannel {
  // `input` is a readable stream of reply lines, `output` a writable one for request lines.
  // A disabled channel answers every request at once with "unavailable".
  constructor({ input, output, enabled, timeoutMs = replyTimeoutMs }) {
    this.output = output;
    this.enabled = Boolean(enabled);
    this.timeoutMs = timeoutMs;
    this.nextId = 1;
    this.pending = new Map();
    this.buffer = Buffer.alloc(0);
    this.skippingLine = false;
    if (this.enabled) {
      input.on('data', (chunk) => this.receive(chunk));
      input.on('end', () => this.close());
      input.on('error', () => this.close());
    }
  }

  get available() {
    return this.enabled;
  }

  // Resolves with { ok, value? } from the shell, or { ok: false, error } when no answer came.
  request(op, account, value) {
    if (!this.enabled) return Promise.resolve({ ok: false, error: 'unavailable' });
    const id = this.nextId++;
    const message = { id, op, account };
    if (value !== undefined) message.value = value;
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        log(`no keychain answer to request ${id}`);
        resolve({ ok: false, error: 'timeout' });
      }, this.timeoutMs);
      this.pending.set(id, { resolve, timer });
      try {
        this.output.write(tag + JSON.stringify(message) + '\n');
      } catch {
        this.settle(id, { ok: false, error: 'unavailable' });
      }
    });
  }

  receive(chunk) {
    this.buffer = this.buffer.length ? Buffer.concat([this.buffer, chunk]) : chunk;
    let start = 0;
    for (;;) {
      const end = this.buffer.indexOf(0x0a, start);
      if (end < 0) break;
      if (this.skippingLine) {
        this.skippingLine = false;
      } else {
        this.receiveLine(this.buffer.subarray(start, end).toString('utf8'));
      }
      start = end + 1;
    }
    this.buffer = this.buffer.subarray(start);
    if (this.buffer.length > maxReplyBytes) {
      log('dropped an overlong keychain reply');
      this.buffer = Buffer.alloc(0);
      this.skippingLine = true;
    }
  }

  receiveLine(text) {
    if (!text.trim()) return;
    let reply;
    try {
      reply = JSON.parse(text);
    } catch {
      log('ignored a keychain reply that is not JSON');
      return;
    }
    if (!reply || typeof reply !== 'object' || !Number.isSafeInteger(reply.id)) {
      log('ignored a keychain reply without an id');
      return;
    }
    if (!this.pending.has(reply.id)) {
      log(`ignored a keychain reply for unknown request ${reply.id}`);
      return;
    }
    const result = { ok: reply.ok === true };
    if (typeof reply.value === 'string') result.value = reply.value;
    this.settle(reply.id, result);
  }

  settle(id, result) {
    const waiting = this.pending.get(id);
    if (!waiting) return;
    this.pending.delete(id);
    clearTimeout(waiting.timer);
    waiting.resolve(result);
  }

  // The shell closed the channel: nothing more will be answered.
  close() {
    if (!this.enabled) return;
    this.enabled = false;
    for (const id of [...this.pending.keys()]) this.settle(id, { ok: false, error: 'unavailable' });
  }
}

module.exports = { KeychainChannel, tag };
