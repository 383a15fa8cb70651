#!/bin/bash
# drivetab on a pseudo-terminal where a file is the subject (python3 with
# pyte, Debian package python3-pyte): see terminal_file_test.py.
#
# usage: terminal_file_test.sh <drivetab binary> <build dir holding the samples>
set -u
. "$(dirname "$(realpath "$0")")/lib.sh"
terminal_python_test terminal_file_test.py pyte python3-pyte \
    sample32.bin sample32.even sample32.odd sample64.bin sample64.even sample64.odd
