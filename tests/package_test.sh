#!/bin/bash
# The Debian package: cpack builds it from the build folder, its control
# fields are filled in, it carries the documents Debian asks for, lintian
# finds no error and no warning in it, and the program unpacked from it
# runs: it quits from the size menu and loads a sample image through to
# the edit menu.
#
# usage: package_test.sh <drivetab binary> <build dir holding the samples>
set -u

. "$(dirname "$0")/lib.sh"
require cpack cmake
require dpkg-deb dpkg
require dpkg-shlibdeps dpkg-dev
# cpack runs file(1) on the binary to find what dpkg-shlibdeps must read.
require file file
require lintian lintian

SOURCE=$(realpath "$(dirname "$0")/..")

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

# The manual page and the changelog compressed as Debian asks: by gzip -9n,
# so at most compression and with no name or time in the header.
same_gz() {
    if [[ ! -f $ROOT/$1 ]]; then
        fail "no $1 in the package"
    elif ! gzip -9n -c "$SOURCE/$2" | cmp -s - "$ROOT/$1"; then
        fail "$1 is not $2 compressed by gzip -9n"
    fi
}
same_gz usr/share/man/man1/drivetab.1.gz man/drivetab.1
same_gz usr/share/doc/drivetab/changelog.gz package/changelog
[[ -e $ROOT/usr/share/man/man1/drivetab.1 ]] && fail "the package holds the manual page uncompressed"
changelog=$(gzip -dc "$ROOT/usr/share/doc/drivetab/changelog.gz" 2>/dev/null)
[[ $(dpkg-parsechangelog -l- -S Version <<<"$changelog") == "$(field Version)" ]] ||
    fail "the changelog's last entry is not for version $(field Version)"

# The license, in Debian's machine-readable copyright format: the notice of
# LICENSE, and its terms, one space in, an empty line as " .".
COPYRIGHT=$ROOT/usr/share/doc/drivetab/copyright
if [[ ! -f $COPYRIGHT ]]; then
    fail "no usr/share/doc/drivetab/copyright in the package"
else
    [[ $(head -1 "$COPYRIGHT") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
        fail "copyright: not in the machine-readable format: $(head -1 "$COPYRIGHT")"
    holder=$(sed -n 's/^Copyright (c) //p' "$SOURCE/LICENSE")
    grep -qx "Copyright: $holder" "$COPYRIGHT" || fail "copyright: not the notice of LICENSE ($holder)"
    grep -qx "License: Expat" "$COPYRIGHT" || fail "copyright: no License: Expat"
    [[ $(sed -n 's/^ //p' "$COPYRIGHT" | sed 's/^\.$//') == "$(sed '1,/^Copyright (c)/d' "$SOURCE/LICENSE" | sed '1{/^$/d}')" ]] ||
        fail "copyright: the license text is not that of LICENSE"
fi

# lintian, as in Debian's archive: any error or warning fails; what it says
# for information is printed (the README's Installing section lists why each
# is left).
lintian --allow-root --display-info --fail-on none "$DEB" >"$WORK/lintian.log" 2>&1
status=$?
((status == 0)) || fail "lintian failed, status $status: $(cat "$WORK/lintian.log")"
grep -q '^[EW]: ' "$WORK/lintian.log" && fail "lintian:"$'\n'"$(grep '^[EW]: ' "$WORK/lintian.log")"
grep '^I: ' "$WORK/lintian.log"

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
