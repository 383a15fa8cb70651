#!/bin/bash
# drivetab in a real tmux pane before a real bash: see terminal_test.py.
#
# usage: terminal_test.sh <drivetab binary> <build dir holding the samples>
set -u
. "$(dirname "$(realpath "$0")")/lib.sh"
terminal_python_test terminal_test.py - - sample64.bin sample32.bin
