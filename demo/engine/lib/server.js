'use strict';

// The engine's HTTP server on the loopback address: the page, and the API it calls.
//
// Every request must name the server exactly in its Host header, so that a page of another
// site that rebinds a name to 127.0.0.1 reaches nothing. Every API request must carry the
// access token in "x-quendrix-token"; the page itself loads without it.

const crypto = require('node:crypto');
const http = require('node:http');
const { pageEvent } = require('./activity');
const { HttpError, send, sendJson, sendError, tokenMatches, readJson } = require('./http');
const { loadPage, contentSecurityPolicy } = require('./page');

const maxEventBody = 16 * 1024;
const maxLinkBody = 16 * 1024;
const maxSecretBody = 256 * 1024;
const maxLinkStateLength = 1024;
const maxAccountLength = 256;
const maxSecretLength = 64 * 1024;
const activityLimit = 25;

function digest(text) {
  return crypto.createHash('sha256').update(text, 'utf8').digest();
}

function isText(value, maxLength) {
  return typeof value === 'string' && value.length <= maxLength && value.isWellFormed();
}

class EngineServer {
  constructor({ token, journal, keychain }) {
    this.token = token;
    this.journal = journal;
    this.keychain = keychain;
    this.assets = loadPage();
    this.pageLoads = 0;
    this.link = null;
    // Per account, a digest of the value last stored, to tell whether a read matches it
    // without keeping the secret itself.
    this.storedDigests = new Map();
    this.server = http.createServer((req, res) => this.handle(req, res));
    this.host = null;
  }

  // Listens on the preferred port, or on any free one when that is taken (or 0).
  async listen(preferred = 0) {
    if (preferred) {
      try {
        return await this.listenOn(preferred);
      } catch (error) {
        if (error.code !== 'EADDRINUSE' && error.code !== 'EACCES') throw error;
      }
    }
    return this.listenOn(0);
  }

  listenOn(wanted) {
    return new Promise((resolve, reject) => {
      const failed = (error) => reject(error);
      this.server.once('error', failed);
      this.server.listen(wanted, '127.0.0.1', () => {
        this.server.off('error', failed);
        const { port } = this.server.address();
        this.host = `127.0.0.1:${port}`;
        resolve(port);
      });
    });
  }

  close() {
    this.server.close();
    this.server.closeAllConnections();
  }

  async handle(req, res) {
    try {
      await this.route(req, res);
    } catch (error) {
      if (res.headersSent) {
        res.destroy();
      } else if (error instanceof HttpError) {
        sendError(res, error.status, error.message);
        if (error.status === 413) res.once('finish', () => req.destroy());
      } else {
        sendError(res, 500, 'internal error');
      }
    }
  }

  async route(req, res) {
    if (req.headers.host !== this.host) return sendError(res, 403, 'wrong host');
    if (!req.url.startsWith('/')) return sendError(res, 400, 'bad request target');
    const path = req.url.split('?', 1)[0];

    if (!path.startsWith('/api/')) return this.serveAsset(req, res, path);
    if (!tokenMatches(req.headers['x-quendrix-token'], this.token)) {
      return sendError(res, 401, 'missing or wrong access token');
    }

    const routes = {
      'GET /api/status': () => this.status(res),
      'GET /api/activity': () => sendJson(res, 200, { entries: this.journal.tail(activityLimit) }),
      'POST /api/activity': () => this.reportActivity(req, res),
      'GET /api/account': () => this.account(res),
      'POST /api/account/link': () => this.linkAccount(req, res),
      'POST /api/account/unlink': () => this.unlinkAccount(res),
      'POST /api/secrets': () => this.secret(req, res),
    };
    const handler = routes[`${req.method} ${path}`];
    if (handler) return handler();
    const known = Object.keys(routes).some((key) => key.endsWith(` ${path}`));
    return sendError(res, known ? 405 : 404, known ? 'method not allowed' : 'not found');
  }

  serveAsset(req, res, path) {
    const asset = this.assets.get(path);
    if (!asset) return sendError(res, 404, 'not found');
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      return sendError(res, 405, 'method not allowed');
    }
    const headers = { 'content-type': asset.type };
    if (path === '/') {
      headers['content-security-policy'] = contentSecurityPolicy;
      headers['x-frame-options'] = 'DENY';
      if (req.method === 'GET') {
        this.pageLoads += 1;
        this.journal.record('page-load', { count: this.pageLoads });
      }
    }
    return send(res, 200, req.method === 'HEAD' ? undefined : asset.body, headers);
  }

  status(res) {
    sendJson(res, 200, {
      keychain: this.keychain.available,
      journal: this.journal.file !== null && !this.journal.failed,
    });
  }

  async reportActivity(req, res) {
    const entry = pageEvent(await readJson(req, maxEventBody));
    if (!entry) return sendError(res, 400, 'unknown event');
    // Whether a sign-in completed is the engine's knowledge, not the page's.
    if (entry.event === 'signed-in') entry.fields.linked = this.link !== null;
    this.journal.record(entry.event, entry.fields);
    return send(res, 204);
  }

  account(res) {
    sendJson(res, 200, { linked: this.link !== null, state: this.link?.state ?? null });
  }

  async linkAccount(req, res) {
    const body = await readJson(req, maxLinkBody);
    if (!isText(body.state, maxLinkStateLength) || typeof body.token !== 'string') {
      return sendError(res, 400, 'state and token must be strings');
    }
    // The account token is kept in memory only; the journal notes that one came, not its value.
    this.link = { state: body.state, token: body.token };
    this.journal.record('account-link', { state: body.state, hasToken: true });
    return sendJson(res, 200, { ok: true });
  }

  unlinkAccount(res) {
    this.link = null;
    this.journal.record('signed-out');
    return sendJson(res, 200, { ok: true });
  }

  async secret(req, res) {
    const { op, account, value } = await readJson(req, maxSecretBody);
    if (!['set', 'get', 'delete'].includes(op) || !isText(account, maxAccountLength)) {
      return sendError(res, 400, 'op must be set, get or delete, with an account');
    }
    if (op === 'set' && !isText(value, maxSecretLength)) {
      return sendError(res, 400, 'set needs a value');
    }
    const reply = await this.keychain.request(op, account, op === 'set' ? value : undefined);
    const answer = { ok: reply.ok };
    if (reply.error) answer.error = reply.error;
    if (op === 'set') {
      if (reply.ok) this.storedDigests.set(account, digest(value));
      this.journal.record('secret-stored', { account, ok: reply.ok });
    } else if (op === 'get') {
      const stored = this.storedDigests.get(account);
      const found = reply.ok && typeof reply.value === 'string';
      const matches = found && stored !== undefined && stored.equals(digest(reply.value));
      this.journal.record('secret-read', { account, ok: reply.ok, matches });
      if (found) answer.value = reply.value;
    } else {
      if (reply.ok) this.storedDigests.delete(account);
      this.journal.record('secret-deleted', { account, ok: reply.ok });
    }
    return sendJson(res, 200, answer);
  }
}

module.exports = { EngineServer };
