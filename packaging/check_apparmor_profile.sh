#!/bin/sh
# check_apparmor_profile.sh PARSER PROFILE
#   The profile must compile with the system's parser. A parser older than the userns rule
#   cannot read it (the package places it only where the parser can); there the rest of it
#   must compile without that rule, and the rule must be there.
# check_apparmor_profile.sh --knows-userns PARSER
#   Exits 0 when the parser knows the userns rule.
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

knows_userns() {
    printf 'abi <abi/4.0>,\nprofile probe {\n  userns,\n}\n' >"$scratch/probe"
    "$1" --skip-kernel-load --skip-cache --quiet "$scratch/probe" >/dev/null 2>&1
}

if [ "$1" = --knows-userns ]; then
    knows_userns "$2"
    exit
fi
parser=$1
profile=$2

compiles() {
    "$parser" --skip-kernel-load --skip-cache --quiet "$1" >"$scratch/errors" 2>&1 ||
        { cat "$scratch/errors" >&2; return 1; }
}

grep -q '^profile quendrix /usr/bin/quendrix flags=(unconfined) {$' "$profile" ||
    { echo "the profile does not attach to /usr/bin/quendrix unconfined" >&2; exit 1; }
grep -q '^  userns,$' "$profile" || { echo "the profile has no userns rule" >&2; exit 1; }

if knows_userns "$parser"; then
    compiles "$profile"
    echo "the profile compiles"
else
    sed -e 's|^abi <abi/4.0>,$|abi <abi/3.0>,|' -e '/^  userns,$/d' "$profile" >"$scratch/quendrix"
    compiles "$scratch/quendrix"
    echo "this parser predates the userns rule; the rest of the profile compiles"
fi
