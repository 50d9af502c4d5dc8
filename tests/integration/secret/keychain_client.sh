#!/bin/sh
# Stands in for the engine: sends each argument as a keychain request line on standard error
# and copies each reply line to standard output. "wait:FILE" waits until FILE exists.
for request in "$@"; do
  case "$request" in
    wait:*)
      file=${request#wait:}
      while [ ! -e "$file" ]; do sleep 0.05; done
      continue
      ;;
  esac
  printf 'QXKC %s\n' "$request" >&2
  IFS= read -r reply || exit 1
  printf '%s\n' "$reply"
done
