#!/bin/bash
# The Debian package: cpack builds it from the build folder, its control
# fields are filled in (a long description that says what the program
# takes and who it is for, srecord suggested), it carries the documents
# Debian asks for and the sample images, and the program unpacked from it
# runs: it quits from the size menu and loads a sample image through to
# the edit menu. Then the package as built by default, from the source as
# it stands: one package, byte for byte, from a clone, from an archive
# inside another git repository and from another user's checkout, under
# umask 022 and 002; its modes Debian's whatever the umask; its times
# SOURCE_DATE_EPOCH, or else the changelog's; its program hardened, with
# no .comment section; nothing lintian says of it not overridden; and a
# change to LICENSE reaches its copyright file.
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
require git git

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

# Something to try: the sample images, as the build makes them.
for sample in sample64.bin sample32.bin sample64.even sample64.odd sample32.even sample32.odd; do
    cmp -s "$BUILD/$sample" "$ROOT/usr/share/doc/drivetab/examples/$sample" ||
        fail "usr/share/doc/drivetab/examples/$sample is not the build's $sample"
done
gzip -dc "$ROOT/usr/share/man/man1/drivetab.1.gz" 2>/dev/null | sed -n '/^\.SH EXAMPLES/,/^\.SH /p' |
    grep -q '^\.IR /usr/share/doc/drivetab/examples ' || fail "the manual page's EXAMPLES do not name the samples' folder"
[[ $(field Suggests) == srecord ]] || fail "Suggests is '$(field Suggests)', not srecord"
# What it takes and who it is for, in the long description.
for words in "Intel HEX" "even/odd pair" "needs root" "/dev/mem" "restore, repair or adapt old AT machines" \
    "program EPROMs" "/usr/share/doc/drivetab/examples"; do
    [[ $(tr '\n' ' ' <<<"$long" | tr -s ' ') == *"$words"* ]] || fail "the long description does not say '$words'"
done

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

# ar_members <deb>: each ar member of the package as "name mode", the
# mode as its header gives it (octal, the file type bits included).
ar_members() {
    local deb=$1 offset=8 size header length
    size=$(stat -c %s "$deb")
    while ((offset < size)); do
        header=$(tail -c +$((offset + 1)) "$deb" | head -c 60)
        echo "${header:0:16} ${header:40:8}" | tr -s ' '
        length=$((10#${header:48:10}))
        offset=$((offset + 60 + length + length % 2))
    done
}

# same_modes <case> <deb>: the modes Debian expects whatever the builder's
# umask: ar members and control files 0644, folders 0755, files 0644, the
# program 0755.
same_modes() {
    local name mode kind path others
    [[ -f $2 ]] || return
    while read -r name mode; do
        [[ $mode == 100644 ]] || fail "$1: ar member $name has mode $mode, not 100644"
    done < <(ar_members "$2")
    others=$(dpkg-deb --ctrl-tarfile "$2" | tar -tvf - | awk '$1 != "-rw-r--r--" { print $1 " " $NF }')
    [[ -z $others ]] || fail "$1: control files not 0644: $others"
    others=$(dpkg-deb --fsys-tarfile "$2" | tar -tvf - | while read -r mode _ _ _ _ path; do
        kind=file
        [[ $path == */ ]] && kind=folder
        [[ $path == ./usr/bin/drivetab ]] && kind=program
        case $kind:$mode in
            folder:drwxr-xr-x | file:-rw-r--r-- | program:-rwxr-xr-x) ;;
            *) echo "$mode $path" ;;
        esac
    done)
    [[ -z $others ]] || fail "$1: modes that are not 0755/0644: $others"
}

# The builds of the source as it stands (the files git tracks or would
# track, committed into a repository of the test's own): from a clone of
# it under umask 022; from its `git archive` unpacked inside an unrelated
# older repository under umask 002; and, as root, from a clone owned by
# another user, where git itself would refuse to look. Each in folders of
# its own depth and name, the source folders too, by the compiler of the
# build folder under test; each only the program and what the package
# needs, the three at once. They must give one package, byte for byte,
# dated by the changelog.
git_at() { git -c safe.directory='*' -c user.name=test -c user.email=test@example.org "$@"; }
if ! git_at -C "$SOURCE" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    ((FAILURES == 0)) || summary package
    skip "the source is not a git checkout: the builds from a clone and an archive need one"
fi
require hardening-check devscripts
require readelf binutils
SNAPSHOT=$WORK/snapshot
mkdir -p "$SNAPSHOT"
git_at -C "$SOURCE" ls-files -z --cached --others --exclude-standard |
    (cd "$SOURCE" && tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -x -C "$SNAPSHOT"
git_at -C "$SNAPSHOT" init -q && git_at -C "$SNAPSHOT" add -A &&
    GIT_AUTHOR_DATE=2020-02-02T00:00:00Z GIT_COMMITTER_DATE=2020-02-02T00:00:00Z \
        git_at -C "$SNAPSHOT" commit -qm snapshot || fail "no snapshot of the source"

CLONE=$WORK/clone
git_at clone -q "$SNAPSHOT" "$CLONE" || fail "git clone"
OLDER=$WORK/older/repository
mkdir -p "$OLDER/vendor" && git_at -C "$OLDER" init -q && echo old >"$OLDER/file" && git_at -C "$OLDER" add file &&
    GIT_AUTHOR_DATE=2001-01-01T00:00:00Z GIT_COMMITTER_DATE=2001-01-01T00:00:00Z \
        git_at -C "$OLDER" commit -qm old || fail "no older repository"
git_at -C "$SNAPSHOT" archive --prefix=drivetab-1.00/ HEAD | tar -x -C "$OLDER/vendor" || fail "git archive"
THEIRS=$WORK/theirs/drivetab
if (($(id -u) == 0)); then
    git_at clone -q "$SNAPSHOT" "$THEIRS" && chown -R "$NOBODY_ID:$NOBODY_ID" "$WORK/theirs" ||
        fail "no checkout of another user's"
fi

compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
# build_package <case> <source> <build folder> <umask>: configures, builds
# and packages; the log in $WORK/<case>.log, the package in <build>/out.
build_package() {
    (umask "$4" && cmake -S "$2" -B "$3" -DDRIVETAB_TESTS=OFF ${compiler:+"-DCMAKE_CXX_COMPILER=$compiler"} &&
        cmake --build "$3" --parallel 4 && cd "$3" && env -u SOURCE_DATE_EPOCH cpack -G DEB -B "$3/out") \
        >"$WORK/$1.log" 2>&1
}
cases=(clone archive)
build_package clone "$CLONE" "$CLONE/build" 022 &
pids=($!)
build_package archive "$OLDER/vendor/drivetab-1.00" "$WORK/builds/second/build" 002 &
pids+=($!)
builds=("$CLONE/build" "$WORK/builds/second/build")
if [[ -d $THEIRS ]]; then
    cases+=(theirs)
    build_package theirs "$THEIRS" "$THEIRS/build" 002 &
    pids+=($!)
    builds+=("$THEIRS/build")
fi
debs=()
for i in "${!cases[@]}"; do
    if ! wait "${pids[$i]}"; then
        cat "$WORK/${cases[$i]}.log"
        fail "building the package from the ${cases[$i]}"
    fi
    debs+=("$(echo "${builds[$i]}"/out/drivetab_*.deb)")
done
((FAILURES == 0)) || summary package
for i in "${!cases[@]}"; do
    ((i == 0)) || cmp -s "${debs[0]}" "${debs[$i]}" || fail "the ${cases[$i]} gives another package than the clone"
    same_modes "${cases[$i]}" "${debs[$i]}"
done

# The package as built by default: hardened, without the compiler's
# .comment section, and what lintian says of it, pedantic, is overridden.
DEB=${debs[0]}
rm -rf "$ROOT" && dpkg-deb -x "$DEB" "$ROOT" || fail "dpkg-deb -x ${cases[0]}"
# hardened <case> <program>: hardening-check's five protections.
hardened() {
    local checks protection
    checks=$(hardening-check "$2" 2>&1)
    for protection in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
        "Read-only relocations" "Immediate binding"; do
        grep -q "^ $protection: yes" <<<"$checks" || fail "$1: hardening-check: not '$protection: yes':"$'\n'"$checks"
    done
}
hardened "the packaged program" "$PROGRAM"
# The program under test too, unless it is a sanitizer build or a Debug
# one (not optimised, so not fortified).
if grep -q '^DRIVETAB_SANITIZE:BOOL=ON$\|^CMAKE_BUILD_TYPE:STRING=Debug$' "$BUILD/CMakeCache.txt"; then
    echo "a sanitizer or Debug build: its program's hardening not checked"
else
    hardened "the program under test" "$BIN"
fi
readelf -S -W "$PROGRAM" | grep -q ' \.comment ' && fail "the packaged program has a .comment section"
lintian --allow-root --pedantic --display-info --fail-on none "$DEB" >"$WORK/lintian.log" 2>&1
status=$?
((status == 0)) || fail "lintian failed, status $status: $(cat "$WORK/lintian.log")"
grep -q '^[A-Z]: ' "$WORK/lintian.log" && fail "lintian, not overridden:"$'\n'"$(cat "$WORK/lintian.log")"
# The overrides are the two of the dialogue's word, each used.
lintian --allow-root --pedantic --display-info --show-overrides --fail-on none "$DEB" 2>&1 |
    sed -n 's/^O: drivetab: \([^ ]*\) .*/\1/p' | sort -u >"$WORK/overridden"
[[ $(cat "$WORK/overridden") == $'spelling-error-in-binary\ntypo-in-manual-page' ]] ||
    fail "lintian overrides used: $(tr '\n' ' ' <"$WORK/overridden"), not the two for Splitted"

# With no SOURCE_DATE_EPOCH, the date of the changelog's latest entry;
# with it, that.
released=$(dpkg-parsechangelog -l "$SOURCE/package/changelog" -S Timestamp)
same_times "no SOURCE_DATE_EPOCH" "$DEB" "$released"
same_times "SOURCE_DATE_EPOCH=1000000000" "$(package "$CLONE/build" SOURCE_DATE_EPOCH=1000000000)" 1000000000

# A change to LICENSE makes the copyright file again at the next build.
printf '\nA line the test adds.\n' >>"$CLONE/LICENSE"
cmake --build "$CLONE/build" --target package_docs >"$WORK/license.log" 2>&1 || fail "rebuilding after LICENSE changed"
grep -qx ' A line the test adds.' "$CLONE/build/package/copyright" ||
    fail "the copyright file was not made again when LICENSE changed"

[[ -d $THEIRS ]] || { ((FAILURES == 0)) || summary package; skip "not root: no build of another user's checkout"; }
summary package
