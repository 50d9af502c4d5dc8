'use strict';

// The activity journal: one JSON object per line in
// $HOME/.local/state/quendrix-demo/activity.jsonl. It records what happened, never a secret or
// a token: callers pass only the fields that may be kept.

const fs = require('node:fs');
const path = require('node:path');
const { log } = require('./log');

const rotateAboveBytes = 1024 * 1024;
const tailBytes = 64 * 1024;

function journalPath(home) {
  if (typeof home !== 'string' || !path.isAbsolute(home)) return null;
  return path.join(home, '.local', 'state', 'quendrix-demo', 'activity.jsonl');
}

class Journal {
  constructor(home) {
    this.file = journalPath(home);
    this.failed = false;
    if (!this.file) {
      log('no usable HOME; the activity journal is off');
      return;
    }
    try {
      fs.mkdirSync(path.dirname(this.file), { recursive: true, mode: 0o700 });
      // Keep the journal small: start a fresh file once it has grown past its bound.
      const size = fs.statSync(this.file, { throwIfNoEntry: false })?.size ?? 0;
      if (size > rotateAboveBytes) fs.renameSync(this.file, this.file + '.1');
    } catch (error) {
      this.fail(error);
    }
  }

  record(event, fields = {}) {
    if (!this.file || this.failed) return;
    const entry = { event, ...fields, time: new Date().toISOString() };
    try {
      // One synchronous append per entry keeps the lines whole and in order, also when the app
      // and the agent write at the same time.
      fs.appendFileSync(this.file, JSON.stringify(entry) + '\n', { mode: 0o600 });
    } catch (error) {
      this.fail(error);
    }
  }

  // The last `limit` entries, oldest first.
  tail(limit) {
    if (!this.file) return [];
    let text;
    let fd;
    try {
      fd = fs.openSync(this.file, 'r');
      const size = fs.fstatSync(fd).size;
      const start = Math.max(0, size - tailBytes);
      const buffer = Buffer.alloc(size - start);
      const read = fs.readSync(fd, buffer, 0, buffer.length, start);
      text = buffer.subarray(0, read).toString('utf8');
      // A read that starts inside the file starts inside a line: drop that piece.
      if (start > 0) text = text.slice(text.indexOf('\n') + 1);
    } catch {
      return [];
    } finally {
      if (fd !== undefined) fs.closeSync(fd);
    }
    const entries = [];
    for (const line of text.split('\n')) {
      if (!line) continue;
      try {
        const entry = JSON.parse(line);
        if (entry && typeof entry === 'object' && typeof entry.event === 'string') {
          entries.push(entry);
        }
      } catch {
        // A torn or foreign line is skipped.
      }
    }
    return entries.slice(-limit);
  }

  fail(error) {
    this.failed = true;
    log(`the activity journal is off: ${error.code || error.message}`);
  }
}

module.exports = { Journal, journalPath };
