'use strict';

// The page's static files, read once at start. Only these paths are ever served.

const fs = require('node:fs');
const path = require('node:path');

const folder = path.join(__dirname, '..', 'page');

const files = {
  '/': { file: 'index.html', type: 'text/html; charset=utf-8' },
  '/app.css': { file: 'app.css', type: 'text/css; charset=utf-8' },
  '/app.js': { file: 'app.js', type: 'text/javascript; charset=utf-8' },
  '/icon.svg': { file: 'icon.svg', type: 'image/svg+xml' },
};

// Scripts, styles and images only from the engine itself; no inline code, no frames, no forms.
const contentSecurityPolicy = [
  "default-src 'none'",
  "script-src 'self'",
  "style-src 'self'",
  "img-src 'self'",
  "connect-src 'self'",
  "base-uri 'none'",
  "form-action 'none'",
  "frame-ancestors 'none'",
].join('; ');

function loadPage() {
  const assets = new Map();
  for (const [route, { file, type }] of Object.entries(files)) {
    assets.set(route, { body: fs.readFileSync(path.join(folder, file)), type });
  }
  return assets;
}

module.exports = { loadPage, contentSecurityPolicy };
