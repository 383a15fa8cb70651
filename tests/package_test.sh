#!/bin/bash
# The Debian package: cpack builds it from the build folder, its control
# fields are filled in, and the program unpacked from it runs: it quits
# from the size menu and loads a sample image through to the edit menu.
#
# usage: package_test.sh <drivetab binary> <build dir holding the samples>
set -u

. "$(dirname "$0")/lib.sh"
require cpack cmake
require dpkg-deb dpkg
require dpkg-shlibdeps dpkg-dev
# cpack runs file(1) on the binary to find what dpkg-shlibdeps must read.
require file file

make_work

# The package and cpack's staging folder go to the scratch folder, so the
# build folder is only read.
if ! (cd "$BUILD" && cpack -G DEB -B "$WORK/out") >"$WORK/cpack.log" 2>&1; then
    cat "$WORK/cpack.log"
    echo "FAIL: cpack -G DEB"
    exit 1
fi
shopt -s nullglob
debs=("$WORK"/out/drivetab_*.deb)
if ((${#debs[@]} != 1)); then
    cat "$WORK/cpack.log"
    echo "FAIL: expected one drivetab_*.deb, found ${#debs[@]}"
    exit 1
fi
DEB=${debs[0]}

field() { dpkg-deb -f "$DEB" "$1"; }
[[ $(field Package) == drivetab ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == 1.00 ]] || fail "Version is '$(field Version)'"
[[ -n $(field Depends) ]] || fail "Depends is empty"
# The C library alone: the C++ runtime, loaded at each start, would cost
# several times the instructions of a whole session. A sanitized build
# brings the sanitizers' runtimes, and with them the C++ one.
if grep -q '^DRIVETAB_SANITIZE:BOOL=ON$' "$BUILD/CMakeCache.txt"; then
    echo "sanitized build: dependencies on libc6 alone not checked"
else
    [[ $(field Depends) =~ ^libc6( \(>= [0-9.]+\))?$ ]] || fail "Depends is not libc6 alone: $(field Depends)"
fi
[[ -n $(field Maintainer) ]] || fail "Maintainer is empty"
# A one-line synopsis, then a long description of its own.
description=$(field Description)
synopsis=$(head -1 <<<"$description")
long=$(tail -n +2 <<<"$description")
[[ -n $synopsis ]] || fail "Description has no synopsis"
[[ -n $long ]] || fail "Description has no long text"
while IFS= read -r line; do
    ((${#line} <= 80)) || fail "Description line longer than 80 characters: $line"
done <<<"$description"

ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT" || fail "dpkg-deb -x"
PROGRAM=$ROOT/usr/bin/drivetab
[[ -x $PROGRAM ]] || fail "no executable usr/bin/drivetab in the package"
[[ -f $ROOT/usr/share/man/man1/drivetab.1 ]] || fail "no usr/share/man/man1/drivetab.1 in the package"

if [[ -x $PROGRAM ]]; then
    output=$(printf '\x1b' | "$PROGRAM")
    status=$?
    ((status == 0)) || fail "Esc at the size menu: status $status"
    [[ $output == "drivetab v1.00 - "* ]] || fail "no banner: $output"

    cp "$BUILD/sample64.bin" "$WORK/"
    (cd "$WORK" && printf '2Fnsample64.bin\r\x1b\x1b\x1b' | "$PROGRAM" >"$WORK/load.out")
    status=$?
    output=$(LC_ALL=C tr '\376' '#' <"$WORK/load.out")
    ((status == 0)) || fail "loading sample64.bin: status $status"
    (export LC_ALL=C && [[ $(cat "$WORK/load.out"; echo x) == *"$EDIT_MENU"* ]]) ||
        fail "loading sample64.bin did not reach the edit menu: $output"
fi

echo "$(basename "$DEB"), Depends: $(field Depends)"
summary package
