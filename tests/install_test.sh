#!/bin/bash
# Installing under a prefix: `cmake --install` puts the program in bin/ and
# its manual page in share/man/man1/, and both work from there.
#
# usage: install_test.sh <drivetab binary> <build dir>
set -u

. "$(dirname "$0")/lib.sh"
require man man-db

make_work
PREFIX=$WORK

if ! cmake --install "$BUILD" --prefix "$PREFIX" >"$PREFIX/install.log" 2>&1; then
    cat "$PREFIX/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi

PROGRAM=$PREFIX/bin/drivetab
PAGE=$PREFIX/share/man/man1/drivetab.1
[[ -x $PROGRAM ]] || fail "no executable bin/drivetab under the prefix"
[[ -f $PAGE ]] || fail "no share/man/man1/drivetab.1 under the prefix"

if [[ -x $PROGRAM ]]; then
    output=$(printf '\x1b' | "$PROGRAM")
    status=$?
    ((status == 0)) || fail "installed program, Esc at the size menu: status $status"
    [[ $output == "drivetab v1.00 - "* ]] || fail "installed program prints no banner: $output"
fi

# man finds the page through the prefix, as `man drivetab` does once the
# prefix's share/man is on its path.
if [[ -f $PAGE ]]; then
    text=$(MANPATH=$PREFIX/share/man MANWIDTH=80 man drivetab 2>&1)
    [[ $text == *"drivetab - edit the fixed disk parameter table"* ]] ||
        fail "man drivetab does not show the page: $text"
fi

summary install
