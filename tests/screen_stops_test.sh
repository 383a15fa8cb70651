#!/bin/bash
# drivetab on a pseudo-terminal whose screen follows xterm's rules (python3
# with pyte, Debian package python3-pyte): see screen_stops_test.py. One image
# to load, for the editor's fields.
#
# usage: screen_stops_test.sh <drivetab binary> <build dir>
set -u
. "$(dirname "$(realpath "$0")")/lib.sh"
terminal_python_test screen_stops_test.py pyte python3-pyte sample64.bin
