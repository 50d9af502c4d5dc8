'use strict';

// Diagnostics: plain lines on standard error. The shell reads that stream for keychain requests
// and drops every other line, so a diagnostic must never begin with the request tag; the prefix
// sees to that. Callers never pass the access token or a secret.
const prefix = 'quendrix-demo: ';

function log(message) {
  const text = String(message).replace(/[\r\n]+/g, ' ');
  try {
    process.stderr.write(prefix + text + '\n');
  } catch {
    // The shell has gone; there is nobody left to tell.
  }
}

module.exports = { log };
