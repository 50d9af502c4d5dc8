'use strict';

// Small helpers for the engine's HTTP server: guarded request checks, bodies and answers.

const crypto = require('node:crypto');

const commonHeaders = {
  'x-content-type-options': 'nosniff',
  'referrer-policy': 'no-referrer',
  'cache-control': 'no-store',
};

class HttpError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

function send(res, status, body, headers = {}) {
  const payload = body === undefined ? '' : body;
  res.writeHead(status, {
    ...commonHeaders,
    'content-length': Buffer.byteLength(payload),
    ...headers,
  });
  res.end(payload);
}

function sendJson(res, status, value) {
  send(res, status, JSON.stringify(value), { 'content-type': 'application/json; charset=utf-8' });
}

function sendError(res, status, message) {
  sendJson(res, status, { error: message });
}

// Compares the access token in constant time; the token's length is public.
function tokenMatches(given, token) {
  if (typeof given !== 'string') return false;
  const a = Buffer.from(given, 'utf8');
  const b = Buffer.from(token, 'utf8');
  return a.length === b.length && crypto.timingSafeEqual(a, b);
}

// Reads a JSON object body of at most `limit` bytes.
function readJson(req, limit) {
  return new Promise((resolve, reject) => {
    const declared = Number(req.headers['content-length']);
    if (Number.isFinite(declared) && declared > limit) {
      reject(new HttpError(413, 'body too large'));
      return;
    }
    const chunks = [];
    let size = 0;
    let refused = false;
    req.on('data', (chunk) => {
      if (refused) return;
      size += chunk.length;
      if (size > limit) {
        refused = true;
        reject(new HttpError(413, 'body too large'));
        return;
      }
      chunks.push(chunk);
    });
    req.on('error', () => {
      if (!refused) reject(new HttpError(400, 'body unreadable'));
      refused = true;
    });
    req.on('end', () => {
      if (refused) return;
      let body;
      try {
        body = JSON.parse(Buffer.concat(chunks).toString('utf8'));
      } catch {
        reject(new HttpError(400, 'body is not JSON'));
        return;
      }
      if (!body || typeof body !== 'object' || Array.isArray(body)) {
        reject(new HttpError(400, 'body is not a JSON object'));
        return;
      }
      resolve(body);
    });
  });
}

module.exports = { HttpError, send, sendJson, sendError, tokenMatches, readJson };
