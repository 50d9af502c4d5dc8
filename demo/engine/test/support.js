'use strict';

// Helpers for the engine's tests: the engine as a real child process, with the test acting as
// the shell on its standard streams. This file holds no tests of its own.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');

const script = path.join(__dirname, '..', 'bin', 'quendrix.js');
const addressPattern = /^http:\/\/127\.0\.0\.1:([0-9]+)\/#([0-9a-f]+)\n$/;

function waitFor(check, { timeoutMs = 10000, what = 'condition' } = {}) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const poll = () => {
      let value;
      try {
        value = check();
      } catch {
        value = undefined;
      }
      if (value) return resolve(value);
      if (Date.now() - started > timeoutMs) return reject(new Error(`timed out waiting for ${what}`));
      setTimeout(poll, 20);
    };
    poll();
  });
}

// Starts the engine the way the shell does: exactly HOME, PATH and QUENDRIX_KEYCHAIN. A home
// given is the caller's to remove; otherwise a fresh one goes with the engine.
function startEngine(args, { keychain = true, home: givenHome } = {}) {
  const home = givenHome ?? fs.mkdtempSync(path.join(os.tmpdir(), 'quendrix-engine-test-'));
  const env = { HOME: home, PATH: '/usr/bin:/bin:/usr/sbin:/sbin' };
  if (keychain) env.QUENDRIX_KEYCHAIN = 'app';
  const child = spawn(process.execPath, [script, ...args], { env, stdio: ['pipe', 'pipe', 'pipe'] });
  const engine = {
    child,
    home,
    stdoutChunks: [],
    stderr: '',
    requests: [],
    exited: new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal }))),
  };
  let pendingErr = '';
  child.stdout.on('data', (chunk) => engine.stdoutChunks.push(chunk.toString('utf8')));
  child.stderr.on('data', (chunk) => {
    const text = chunk.toString('utf8');
    engine.stderr += text;
    pendingErr += text;
    let end;
    while ((end = pendingErr.indexOf('\n')) >= 0) {
      const line = pendingErr.slice(0, end);
      pendingErr = pendingErr.slice(end + 1);
      if (line.startsWith('QXKC ')) engine.requests.push(line);
    }
  });
  engine.address = async () => {
    await waitFor(() => engine.stdoutChunks.length > 0, { what: 'the address' });
    const match = addressPattern.exec(engine.stdoutChunks[0]);
    if (!match) throw new Error(`unexpected output ${JSON.stringify(engine.stdoutChunks[0])}`);
    return { port: Number(match[1]), token: match[2] };
  };
  // The next keychain request, parsed, as the shell reads it.
  engine.nextRequest = async (index) => {
    await waitFor(() => engine.requests.length > index, { what: `keychain request ${index}` });
    const line = engine.requests[index];
    return { line, body: JSON.parse(line.slice(5)) };
  };
  engine.reply = (text) => child.stdin.write(text);
  engine.diagnostics = () => engine.stderr.split('\n').filter((line) => !line.startsWith('QXKC '));
  engine.journal = () => readJournal(home);
  engine.stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    await engine.exited;
    if (!givenHome) fs.rmSync(home, { recursive: true, force: true });
  };
  return engine;
}

function readJournal(home) {
  const file = path.join(home, '.local', 'state', 'quendrix-demo', 'activity.jsonl');
  if (!fs.existsSync(file)) return [];
  return fs
    .readFileSync(file, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => JSON.parse(line));
}

// One HTTP request with full control of the headers, Host included.
function request(port, { method = 'GET', path: target = '/', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const payload = body === undefined ? undefined : typeof body === 'string' ? body : JSON.stringify(body);
    const req = http.request(
      {
        host: '127.0.0.1',
        port,
        method,
        path: target,
        headers: {
          host: `127.0.0.1:${port}`,
          ...(payload === undefined ? {} : { 'content-type': 'application/json' }),
          ...headers,
        },
        agent: false,
      },
      (res) => {
        const chunks = [];
        res.on('data', (chunk) => chunks.push(chunk));
        res.on('end', () => {
          const text = Buffer.concat(chunks).toString('utf8');
          let json;
          try {
            json = JSON.parse(text);
          } catch {
            json = undefined;
          }
          resolve({ status: res.statusCode, headers: res.headers, text, json });
        });
      },
    );
    req.on('error', reject);
    if (payload !== undefined) req.write(payload);
    req.end();
  });
}

module.exports = { startEngine, readJournal, request, waitFor, addressPattern };
