#!/bin/bash
# drivetab on a pseudo-terminal whose screen follows xterm's rules (python3
# with pyte, Debian package python3-pyte): see screen_test.py.
#
# usage: screen_test.sh <drivetab binary> <build dir>
set -u

BIN=$(realpath "$1")
HERE=$(dirname "$(realpath "$0")")

missing() {
    if [[ ${CI:-} == true ]]; then
        echo "FAILED: $1"
        exit 1
    fi
    echo "SKIPPED: $1"
    exit 77
}

PYTHON=""
# Debian's python3 first: a python3 of another installation ahead of it on
# PATH does not see Debian's pyte.
for candidate in /usr/bin/python3 python3; do
    if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c 'import pyte' 2>/dev/null; then
        PYTHON=$candidate
        break
    fi
done
[[ -n $PYTHON ]] || missing "python3 with pyte (python3-pyte) is not installed"
command -v stty >/dev/null 2>&1 || missing "stty is not installed"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$PYTHON" "$HERE/screen_test.py" "$BIN" "$WORK"
