#!/bin/bash
# drivetab on a pseudo-terminal where a file is the subject (python3 with
# pyte, Debian package python3-pyte): see terminal_file_test.py.
#
# usage: terminal_file_test.sh <drivetab binary> <build dir holding the samples>
set -u

HERE=$(dirname "$(realpath "$0")")
. "$HERE/lib.sh"

find_python pyte python3-pyte
require stty coreutils

make_work
cp "$BUILD"/sample32.{bin,even,odd} "$BUILD"/sample64.{bin,even,odd} "$WORK"/
"$PYTHON" "$HERE/terminal_file_test.py" "$BIN" "$WORK"
