#!/bin/bash
# drivetab on a pseudo-terminal whose screen follows xterm's rules (python3
# with pyte, Debian package python3-pyte): see screen_test.py.
#
# usage: screen_test.sh <drivetab binary> <build dir>
set -u

HERE=$(dirname "$(realpath "$0")")
. "$HERE/lib.sh"

PYTHON=""
# Debian's python3 first: a python3 of another installation ahead of it on
# PATH does not see Debian's pyte.
for candidate in /usr/bin/python3 python3; do
    if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c 'import pyte' 2>/dev/null; then
        PYTHON=$candidate
        break
    fi
done
[[ -n $PYTHON ]] || skip "python3 with pyte (python3-pyte) is not installed"
require stty coreutils

make_work
cp "$BUILD"/sample64.bin "$WORK"/  # an image to load, for the editor's fields
"$PYTHON" "$HERE/screen_test.py" "$BIN" "$WORK"
