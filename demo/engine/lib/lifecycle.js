'use strict';

// How an engine run ends: on SIGTERM (the shell quits), on SIGINT (a terminal), or when
// standard input closes (the shell has gone, so nobody would answer the keychain any more).

function onShutdown(stop) {
  let stopping = false;
  const end = (reason) => {
    if (stopping) return;
    stopping = true;
    // A normal end says nothing: the shell keeps every diagnostic; the journal notes the reason.
    Promise.resolve()
      .then(() => stop(reason))
      .catch(() => {})
      .finally(() => process.exit(0));
  };
  process.once('SIGTERM', () => end('SIGTERM'));
  process.once('SIGINT', () => end('SIGINT'));
  process.stdin.once('end', () => end('stdin-closed'));
  process.stdin.once('error', () => end('stdin-closed'));
  // Writing to a shell that has gone fails with EPIPE; that, too, ends the run.
  process.stderr.on('error', () => end('stderr-closed'));
  process.stdout.on('error', () => {});
  // Standard input is read so that its end is seen; in app and agent mode the keychain channel
  // reads it as well.
  process.stdin.resume();
}

module.exports = { onShutdown };
