#!/bin/bash
# The Debian package: cpack builds it from the build folder, its control
# fields are filled in, it carries the documents Debian asks for, lintian
# finds no error and no warning in it, and the program unpacked from it
# runs: it quits from the size menu and loads a sample image through to
# the edit menu. Then the package is reproducible: two builds of this
# source in two folders of the test's own give the same package byte for
# byte, and every time in it is SOURCE_DATE_EPOCH, or else the last
# commit's, or without git the changelog's.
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
    # A line of blanks would end the paragraph.
    grep -q '^[[:space:]]\+$' "$COPYRIGHT" && fail "copyright: a line of blanks in a field"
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

# times <deb>: every time the package holds, one a line, in seconds: its ar
# members', its tarballs' members' and the tarballs' gzip headers' (0 is
# none given).
times() {
    local deb=$1 offset=8 size header length tarball
    size=$(stat -c %s "$deb")
    while ((offset < size)); do
        # An ar member's header: name (16), time (12), owner, group and mode
        # (20), length (10), then its bytes, padded to an even length.
        header=$(tail -c +$((offset + 1)) "$deb" | head -c 60)
        echo $((10#${header:16:12}))
        length=$((10#${header:48:10}))
        offset=$((offset + 60 + length + length % 2))
    done
    rm -rf "$WORK/members" && mkdir "$WORK/members" && (cd "$WORK/members" && ar x "$deb")
    for tarball in "$WORK"/members/*.tar.*; do
        tar -tvf "$tarball" --full-time --utc | awk '{ print $4 " " $5 }' | date -u -f - +%s
        [[ $tarball == *.gz ]] && od -An -tu4 -j4 -N4 "$tarball" | tr -d ' '
    done
}

# same_times <case> <deb> <seconds>: every time in the package is that one.
same_times() {
    local others
    [[ -f $2 ]] || { fail "$1: no package made"; return; }
    others=$(times "$2" | grep -vx -e "$3" -e 0 | sort -u | tr '\n' ' ')
    [[ -z $others ]] || fail "$1: times other than $3 in the package: $others"
}

# package <folder> [environment...]: makes the package in that build folder,
# in its own out-* folder, with those settings; prints its path.
package() {
    local build=$1 out
    shift
    out=$(mktemp -d -p "$build" out-XXXX)
    if ! (cd "$build" && env -u SOURCE_DATE_EPOCH "$@" cpack -G DEB -B "$out") >"$out.log" 2>&1; then
        cat "$out.log" >&2
        return 1
    fi
    echo "$out"/drivetab_*.deb
}

# The two builds: the program and what the package needs, by the compiler
# of the build folder under test, in folders of different depth and name.
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
debs=()
for build in "$WORK/builds/one" "$WORK/builds/second/build"; do
    if ! { cmake -S "$SOURCE" -B "$build" -DDRIVETAB_TESTS=OFF ${compiler:+"-DCMAKE_CXX_COMPILER=$compiler"} &&
        cmake --build "$build" --parallel "$(nproc)"; } >"$WORK/build.log" 2>&1; then
        cat "$WORK/build.log"
        echo "FAIL: building in $build"
        exit 1
    fi
    debs+=("$(package "$build")") || fail "cpack in $build"
done
if [[ -f ${debs[0]} && -f ${debs[1]} ]]; then
    cmp "${debs[0]}" "${debs[1]}" || fail "two builds in two folders give different packages"

    # With no SOURCE_DATE_EPOCH, the last commit's date; without a git
    # history, the date of the changelog's entry.
    released=$(dpkg-parsechangelog -l "$SOURCE/package/changelog" -S Timestamp)
    committed=$(git -C "$SOURCE" log -1 --format=%ct 2>/dev/null) || committed=$released
    same_times "no SOURCE_DATE_EPOCH" "${debs[0]}" "$committed"
    same_times "SOURCE_DATE_EPOCH=1000000000" "$(package "$WORK/builds/one" SOURCE_DATE_EPOCH=1000000000)" 1000000000
    same_times "no git history" "$(package "$WORK/builds/one" GIT_DIR="$WORK/no-repository")" "$released"
fi

summary package
