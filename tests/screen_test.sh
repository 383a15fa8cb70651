#!/bin/bash
# drivetab on a pseudo-terminal whose screen follows xterm's rules (python3
# with pyte, Debian package python3-pyte): see screen_test.py.
#
# usage: screen_test.sh <drivetab binary> <build dir>
set -u

HERE=$(dirname "$(realpath "$0")")
. "$HERE/lib.sh"

find_python pyte python3-pyte
require stty coreutils

make_work
cp "$BUILD"/sample64.bin "$WORK"/  # an image to load, for the editor's fields
"$PYTHON" "$HERE/screen_test.py" "$BIN" "$WORK"
