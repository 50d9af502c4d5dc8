#!/usr/bin/env bash
# The installed package as a fresh user meets it. Runs as that user inside tools/test-session
# --x11 (a private X server and bus, an unlocked keyring), with the package installed:
#   - the desktop hands quendrix: links to the app, for xdg-mime and for GIO;
#   - `quendrix --background` runs the installed engine on the installed node and exits 0;
#   - `gio open` of a link starts the app, and a link opened while it runs shows its view;
#   - the app quits on its quit action and its engine stops.
# The demo engine's journal tells what the engine and its page did.
set -euo pipefail

# The app and its engine live in the session's HOME.
journal=$HOME/.local/state/quendrix-demo/activity.jsonl
link='quendrix://open?view=alerts'

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$journal" ]; then
    echo "the engine's journal:" >&2
    cat "$journal" >&2
  fi
  exit 1
}

# How many journal lines hold the text $1.
entries() {
  local count
  count=$(grep -cF -- "$1" "$journal" 2>/dev/null) || true
  echo "${count:-0}"
}

# Waits up to $2 seconds until $3 journal lines (one unless told) hold the text $1.
wait_for_entry() {
  local text=$1 tries
  for ((tries = $2 * 10; tries > 0; tries--)); do
    [ "$(entries "$text")" -ge "${3:-1}" ] && return 0
    sleep 0.1
  done
  return 1
}

# The processes of this user whose executable is $1.
processes_of() {
  local dir
  for dir in /proc/[0-9]*; do
    [ -O "$dir" ] && [ "$(readlink "$dir/exe" 2>/dev/null)" = "$1" ] && echo "${dir#/proc/}"
  done
  return 0
}

children_of() {
  local dir
  for dir in /proc/[0-9]*; do
    [ "$(cut -d' ' -f4 "$dir/stat" 2>/dev/null)" = "$1" ] && echo "${dir#/proc/}"
  done
  return 0
}

# Waits up to $2 seconds until `processes_of $1` lists $3 processes.
wait_for_count() {
  local tries
  for ((tries = $2 * 10; tries > 0; tries--)); do
    [ "$(processes_of "$1" | wc -l)" -eq "$3" ] && return 0
    sleep 0.1
  done
  return 1
}

# The scheme's handler, before anything of the app has run and with no choice of the user's.
[ ! -e "${XDG_CONFIG_HOME:-$HOME/.config}/mimeapps.list" ] || fail "the user's mimeapps.list exists"
handler=$(xdg-mime query default x-scheme-handler/quendrix)
[ "$handler" = app.quendrix.Quendrix.desktop ] ||
  fail "xdg-mime names '$handler' as the handler of quendrix: links"
# Read whole first: with pipefail, grep -q ending early would fail gio with SIGPIPE.
gio_handler=$(gio mime x-scheme-handler/quendrix)
grep -q "^Default application for .*: app.quendrix.Quendrix.desktop$" <<<"$gio_handler" ||
  fail "GIO has another handler for quendrix: links: $gio_handler"
echo "ok: xdg-mime and GIO name app.quendrix.Quendrix.desktop for quendrix: links"

# Agent mode: the engine's heartbeat reaches the keyring; when the engine ends, so does the
# shell, with status 0 and without a word.
node=$(readlink -f /usr/bin/node)
quendrix --background >agent.out 2>agent.err &
agent=$!
wait_for_entry '"event":"engine-started","mode":"agent"' 20 || fail "the agent's engine did not start"
wait_for_entry '"event":"agent-heartbeat","ok":true,"matches":true' 20 ||
  fail "the agent's heartbeat did not reach the keyring"
engine=$(children_of "$agent")
[ -n "$engine" ] || fail "the agent has no engine process"
[ "$(readlink "/proc/$engine/exe")" = "$node" ] || fail "the engine runs on $(readlink "/proc/$engine/exe")"
command_line=$(tr '\0' ' ' <"/proc/$engine/cmdline")
[ "$command_line" = "/usr/share/quendrix/node/bin/node /usr/share/quendrix/engine/bin/quendrix.js agent " ] ||
  fail "the engine's command line is $command_line"
kill -TERM "$engine"
for ((tries = 50; tries > 0; tries--)); do
  [ -d "/proc/$agent" ] && [ "$(cut -d' ' -f3 "/proc/$agent/stat" 2>/dev/null)" != Z ] || break
  sleep 0.1
done
[ "$tries" -gt 0 ] || fail "the agent still runs five seconds after its engine ended"
status=0
wait "$agent" || status=$?
[ "$status" -eq 0 ] || fail "quendrix --background exited with $status"
[ ! -s agent.out ] && [ ! -s agent.err ] ||
  fail "quendrix --background wrote: $(cat agent.out agent.err)"
echo "ok: quendrix --background ran the installed engine on $node and exited 0"

# App mode through the desktop: the first link starts the app (a link that arrives before the
# engine's address is known is dropped), one opened while it runs reaches its page.
stopped=$(entries '"event":"engine-stopped"')
gio open "$link" || fail "gio open $link failed"
wait_for_count /usr/bin/quendrix 30 1 || fail "gio open did not start one quendrix"
wait_for_entry '"event":"page-ready"' 60 || fail "the page did not come up"
gio open "$link" || fail "gio open $link failed while the app ran"
wait_for_entry '"event":"view","view":"alerts"' 30 || fail "the page did not show the alerts view"
wait_for_count /usr/bin/quendrix 10 1 || fail "the second start did not hand its link over and end"
echo "ok: gio open started the app, and a link opened while it ran showed the alerts view"

gdbus call --session --dest app.quendrix.Quendrix --object-path /app/quendrix/Quendrix \
  --method org.gtk.Actions.Activate quit '[]' '{}' >/dev/null || fail "the quit action failed"
wait_for_count /usr/bin/quendrix 10 0 || fail "the app still runs ten seconds after its quit action"
wait_for_entry '"event":"engine-stopped"' 10 $((stopped + 1)) || fail "the app's engine did not stop"
echo "ok: the app quit on its quit action and its engine stopped"
