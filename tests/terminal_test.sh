#!/bin/bash
# drivetab in a real tmux pane before a real bash: see terminal_test.py.
#
# usage: terminal_test.sh <drivetab binary> <build dir holding the samples>
set -u

HERE=$(dirname "$(realpath "$0")")
. "$HERE/lib.sh"

find_python
require stty coreutils

make_work
cp "$BUILD"/sample64.bin "$BUILD"/sample32.bin "$WORK"/
"$PYTHON" "$HERE/terminal_test.py" "$BIN" "$WORK"
