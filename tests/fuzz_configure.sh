#!/bin/bash
# A fuzz build with a compiler other than clang stops at configure time,
# saying how to configure one; with clang (when installed) it configures.
#
# usage: fuzz_configure.sh <drivetab binary> <build dir>
set -u

. "$(dirname "$0")/lib.sh"
require g++ g++

ROOT=$(realpath "$(dirname "$0")/..")
make_work

CXX=g++ cmake -S "$ROOT" -B "$WORK/gnu" -DDRIVETAB_FUZZ=ON -DDRIVETAB_TESTS=OFF >"$OUT" 2>&1
status=$?
((status != 0)) || fail "a g++ fuzz build configured (status 0)"
log=$(tr -s ' \n' ' ' <"$OUT")
[[ $log == *"DRIVETAB_FUZZ needs clang's libFuzzer"* ]] ||
    fail "the g++ fuzz build's error does not say it needs clang: $(tail -5 "$OUT")"
[[ $log == *"CC=clang CXX=clang++ cmake -S . -B build-fuzz -DDRIVETAB_FUZZ=ON"* ]] ||
    fail "the g++ fuzz build's error does not say how to configure: $(tail -5 "$OUT")"
[[ ! -e $WORK/gnu/Makefile ]] || fail "the g++ fuzz build wrote a Makefile"

# clang is not among the test packages; CI installs it for its fuzz stage.
if command -v clang++ >/dev/null 2>&1; then
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$WORK/clang" -DDRIVETAB_FUZZ=ON \
        -DDRIVETAB_TESTS=OFF >"$OUT" 2>&1 ||
        fail "a clang fuzz build does not configure: $(tail -5 "$OUT")"
else
    echo "clang++ is not installed: the clang fuzz build is not configured here"
fi

summary "fuzz configure"
