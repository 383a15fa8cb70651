# Shared by the shell tests: counting failures, the closing summary, and
# skips that CTest counts as skips (status 77). Under CI=true a missing
# prerequisite is a failure instead, so CI cannot pass without running it.
FAILURES=0

# The arguments every test is run with: the program, as an absolute path so
# that it runs from any folder, and the build folder holding the samples.
BIN=$(realpath -m "${1:-.}")
BUILD=$(realpath -m "${2:-.}")

fail() {
    echo "FAIL: $*"
    FAILURES=$((FAILURES + 1))
}

# skip <why>: this test cannot run on this machine.
skip() {
    if [[ ${CI:-} == true ]]; then
        echo "FAIL: $* (CI must have it)"
        exit 1
    fi
    echo "SKIPPED: $*"
    exit 77
}

# require <command> <Debian package>: skip unless the command is there.
require() {
    command -v "$1" >/dev/null 2>&1 || skip "$1 is not installed (Debian package $2)"
}

# find_python [module] [Debian package]: PYTHON, a python3 that imports the
# module when one is given, Debian's first: a python3 of another
# installation ahead of it on PATH does not see Debian's packages.
find_python() {
    local candidate
    for candidate in /usr/bin/python3 python3; do
        if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c "import ${1:-sys}" 2>/dev/null; then
            PYTHON=$candidate
            return
        fi
    done
    skip "python3${1:+ with $1} is not installed (Debian package ${2:-python3})"
}

# terminal_python_test <script> <module|-> <Debian package|-> <samples...>:
# runs the Python test tests/<script> on the harness, with a python3 that
# imports module (when not -), in a fresh $WORK holding these samples of
# the build folder; its status is the test's.
terminal_python_test() {
    local script=$1 module=$2 package=$3
    shift 3
    if [ "$module" = - ]; then find_python; else find_python "$module" "$package"; fi
    require stty coreutils
    make_work
    local sample
    for sample in "$@"; do cp "$BUILD/$sample" "$WORK"/; done
    "$PYTHON" "$(dirname "${BASH_SOURCE[0]}")/$script" "$BIN" "$WORK"
}

# summary <what>: ends the test, failed when any check failed.
summary() {
    if ((FAILURES > 0)); then
        echo "$FAILURES $1 check(s) failed"
        exit 1
    fi
    echo "$1 checks passed"
    exit 0
}

# dialogue_text <NAME>: the text NAME of support/dialogue_texts.h, the one
# place the tests hold the dialogue's texts, as bytes (printf %b reads C's
# escapes \n and \xHH as the compiler does here; $(...) drops line ends
# at its end, where none of the menus has one).
dialogue_text() {
    local header literal
    header="$(dirname "${BASH_SOURCE[0]}")/support/dialogue_texts.h"
    literal=$(sed -n "/^inline const std::string $1 =/{:a;/;\$/!{N;ba};p}" "$header" |
        grep -o '"[^"]*"' | sed 's/^"//; s/"$//' | tr -d '\n')
    [ -n "$literal" ] || echo "FAIL: no text $1 in $header" >&2
    printf '%b' "$literal"
}

# dialogue_message <NAME> <value...>: the text NAME of support/dialogue_texts.h
# with its %s (and %d) filled in by the values, as printf fills them (a
# value is never read for escapes); as dialogue_text, no line end at its end.
dialogue_message() {
    local text
    text=$(dialogue_text "$1")
    shift
    # shellcheck disable=SC2059 # the text is the format
    printf "$text" "$@"
}

EDIT_MENU=$(dialogue_text EDIT_MENU)

# run <keys> [command...]: the program in ${RUN_IN:-$WORK} with keys (with
# printf %b's escapes) through a pipe, SIGPIPE at its default, run by
# command when one is given (as_nobody, a wrapper that sets a limit);
# output to $OUT, status to $STATUS. A run that takes over 20 seconds is
# ended (status 124).
run() {
    local keys=$1
    shift
    (cd "${RUN_IN:-$WORK}" && printf '%b' "$keys" |
        "$@" env --default-signal=PIPE timeout 20 "$BIN" >"$OUT")
    STATUS=$?
}

# make_work: a scratch folder $WORK, with $OUT and $BEFORE beside it for
# what the folder's listing must not see (any $WORK.* is removed too). All
# go at exit, after the command in $AT_EXIT, if one is set.
make_work() {
    WORK=$(mktemp -d)
    OUT=$WORK.out
    BEFORE=$WORK.before
    trap 'eval "${AT_EXIT:-}"; rm -rf "$WORK" "$WORK".*' EXIT
}

# snapshot: $WORK as lines of path, kind, the find(1) fields of
# $SNAPSHOT_FIELDS (inode and links unless set) and each file's size and sum.
snapshot() {
    (cd "$WORK" && find . -mindepth 1 -printf "%P %y ${SNAPSHOT_FIELDS:-%i %n}\n" | sort |
        while read -r path kind rest; do
            sum=-
            [ "$kind" = f ] && sum="$(stat -c %s "$path") $(md5sum <"$path" | cut -c1-32)"
            echo "$path $kind $rest $sum"
        done)
}

# begin: remembers the folder before a case.
begin() { snapshot >"$BEFORE"; }

# unchanged_except <case> <paths...>: nothing but these paths changed,
# appeared or went away since begin ("-": nothing at all).
unchanged_except() {
    local name=$1
    shift
    local filter=('^$')
    local p
    for p in "$@"; do filter+=(-e "^$(printf '%s' "$p" | sed 's/[][\.*^$/]/\\&/g') "); done
    local want have
    want=$(grep -v -e "${filter[@]}" "$BEFORE")
    have=$(snapshot | grep -v -e "${filter[@]}")
    [ "$want" = "$have" ] || fail "$name: the folder changed beyond [$*]: $(diff <(echo "$want") <(echo "$have") | grep '^[<>]' | head -5 | tr '\n' ' ')"
}

# expect_text <case> <text>: the output in $OUT holds text exactly.
expect_text() {
    local out
    out=$(cat "$OUT"; echo x)
    case "$out" in
        *"$2"*) ;;
        *) fail "$1: output lacks $(printf '%q' "$2" | cut -c1-100)..." ;;
    esac
}

# no_error <case>: the output in $OUT reports no failure.
no_error() {
    ! grep -aq 'Error\|Not Found' "$OUT" ||
        fail "$1: unexpected error: $(grep -ao "? '.*" "$OUT" | head -1 | cut -c1-100)"
}

# expect_error <case> <name> <kind> [what follows]: the output in $OUT shows
# name typed, then "? 'name' <kind> Error" and the edit menu again.
expect_error() {
    expect_text "$1" "$2$(dialogue_message "FILE_${3^^}_ERROR" "$2")"$'\n'"$EDIT_MENU${4:-}"
}

# The user permission cases run the program as when the tests run as root,
# since root may write any file.
NOBODY_ID=65534

# as_nobody <command...>: runs it as NOBODY_ID with no other groups when
# run as root, as it is otherwise. The checkout may be in a folder only its
# owner may enter (root's home), so an argument that is the program is
# replaced by a copy of it in a folder of its own beside $WORK.
as_nobody() {
    if [ "$(id -u)" = 0 ]; then
        local args=() arg
        for arg in "$@"; do
            if [ "$arg" = "$BIN" ]; then
                if [ ! -x "$WORK.program/drivetab" ]; then
                    mkdir -p "$WORK.program" && cp "$BIN" "$WORK.program/drivetab" &&
                        chmod 755 "$WORK.program" "$WORK.program/drivetab"
                fi
                arg=$WORK.program/drivetab
            fi
            args+=("$arg")
        done
        setpriv --reuid=$NOBODY_ID --regid=$NOBODY_ID --clear-groups "${args[@]}"
    else
        "$@"
    fi
}

# --- A virtual PC's initramfs, for the tests that boot one.

# vm_kernel: sets KERNEL and KVER to the newest kernel in /boot with its
# modules, or skips.
vm_kernel() {
    KERNEL=$(ls /boot/vmlinuz-* 2>/dev/null | sort -V | tail -1)
    [ -n "$KERNEL" ] && [ -r "$KERNEL" ] || skip "no readable kernel in /boot (Debian package linux-image-amd64)"
    KVER=${KERNEL#/boot/vmlinuz-}
    [ -r "/lib/modules/$KVER/modules.dep" ] || skip "no modules for the kernel $KVER"
}

# vm_libraries <root> <program...>: the shared libraries the programs
# load, copied under root at their own paths.
vm_libraries() {
    local root=$1 f
    shift
    for f in "$@"; do
        ldd "$f" 2>/dev/null | grep -o '/[^ ]*'
    done | sort -u | while read -r lib; do cp -L --parents "$lib" "$root"; done
}

# vm_modules <root> <module...>: the kernel's modules unpacked into
# root/modules, each after those it needs, named in root/modules/order
# (busybox's insmod takes them unpacked); skips when one is missing.
vm_modules() {
    local root=$1 m deps missing path name
    shift
    deps=$(for m in "$@"; do
        modprobe -S "$KVER" --show-depends "$m" 2>/dev/null || echo "missing $m"
    done)
    missing=$(sed -n 's/^missing //p' <<<"$deps" | tr '\n' ' ')
    [ -z "$missing" ] || skip "the kernel $KVER has no module $missing"
    mkdir -p "$root/modules"
    touch "$root/modules/order"
    while read -r path; do
        name=$(basename "$path")
        case $name in
            *.ko) cp "$path" "$root/modules/$name" ;;
            *.ko.xz) name=${name%.xz} && busybox xz -dc "$path" >"$root/modules/$name" ;;
            *) fail "setup: cannot unpack $path" && continue ;;
        esac
        echo "$name" >>"$root/modules/order"
    done < <(sed -n 's/^insmod \([^ ]*\).*/\1/p' <<<"$deps" | awk '!seen[$0]++')
}
