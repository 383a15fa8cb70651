#!/bin/bash
# Saving when things go wrong, through the built program: a full device, a
# file-size limit hit halfway, a read-only target; and what a save does to
# an existing file (permissions kept, links kept, nothing left beside it).
#
# usage: save_faults.sh <drivetab binary> <build dir holding the samples>
set -u
export LC_ALL=C
. "$(dirname "$0")/lib.sh"

make_work
ODD_PROMPT='Enter Odd-ROM Image'

# run <limit in KB, -, or user> <keys>: runs the program in $WORK (with
# "user": as_nobody); its output goes to $OUT,
# beside $WORK so that the folder listing does not see it.
run() {
    local limit=$1 keys=$2
    if [ "$limit" = - ]; then
        (cd "$WORK" && printf '%b' "$keys" | "$BIN" >"$OUT")
    elif [ "$limit" = user ]; then
        (cd "$WORK" && printf '%b' "$keys" | as_nobody "$BIN" >"$OUT")
    else
        # Ignored SIGXFSZ makes a write past the limit fail with EFBIG.
        (cd "$WORK" && printf '%b' "$keys" |
            bash -c 'trap "" XFSZ; ulimit -f "$1"; exec "$2"' limit "$limit" "$BIN" >"$OUT")
    fi
}

# expect_listing <case> <names...>: $WORK holds exactly these names.
expect_listing() {
    local name=$1
    shift
    local want have
    want=$(printf '%s\n' "$@" | sort)
    have=$(ls -A "$WORK" | sort)
    [ "$want" = "$have" ] || fail "$name: folder holds [$(echo $have)], expected [$(echo $want)]"
}

reset_work() {
    rm -rf "${WORK:?}"/* "$WORK"/.[!.]* 2>/dev/null
    cp "$BUILD"/sample64.bin "$BUILD"/sample32.bin "$WORK"/
}

# A full device: the write fails, the device stays a device. Root makes
# its own node of the full device here. Anyone else cannot, and a file-size
# limit of nothing fails the write the same way, SIGXFSZ at its default:
# the file stays empty.
reset_work
if [ "$(id -u)" = 0 ]; then
    mknod "$WORK/full" c 1 7 && (: >"$WORK/full") 2>/dev/null ||
        skip "no usable device node can be made in $WORK (mounted nodev?)"
    run - '2FNsample64.bin\rSBNfull\r\e\e\e'
    [ -c "$WORK/full" ] || fail "dev_full: full is no longer a character device"
else
    # The dialogue goes through a pipe: the limit would stop it in a file.
    : >"$WORK/full"
    (cd "$WORK" && printf '%b' '2FNsample64.bin\rSBNfull\r\e\e\e' |
        env --default-signal=XFSZ bash -c 'ulimit -f 0 && exec "$0"' "$BIN" | cat >"$OUT")
    [ -f "$WORK/full" ] && [ ! -s "$WORK/full" ] || fail "dev_full: full is no longer an empty file"
fi
expect_error dev_full full Write
expect_listing dev_full sample64.bin sample32.bin full

# The limit cuts a 64 KB binary short: the earlier file stays as it was and
# no temporary file is left.
reset_work
printf 'previous contents\n' >"$WORK/rom.bin"
chmod 640 "$WORK/rom.bin"
cp -p "$WORK/rom.bin" "$WORK.keep"
run 40 '2FNsample64.bin\rSBNrom.bin\r\e\e\e'
expect_error limit_binary rom.bin Write
cmp -s "$WORK/rom.bin" "$WORK.keep" || fail "limit_binary: rom.bin was changed"
[ "$(stat -c %a "$WORK/rom.bin")" = 640 ] || fail "limit_binary: rom.bin lost mode 640"
expect_listing limit_binary sample64.bin sample32.bin rom.bin

# A split HEX save whose even file fails asks for no odd name; the Esc
# meant for it leaves the edit menu.
reset_work
run 40 '2FNsample64.bin\rSIYeven.hex\r\e\e\e'
expect_error limit_hex even.hex Write $'\n\xfe Source'
grep -q "$ODD_PROMPT" "$OUT" && fail "limit_hex: the odd name was asked for"
expect_listing limit_hex sample64.bin sample32.bin

# Under the same limit a smaller file is written whole.
reset_work
run 40 '1FNsample32.bin\rSBNsmall.bin\r\e\e\e'
no_error limit_small
cmp -s "$WORK/small.bin" "$WORK/sample32.bin" || fail "limit_small: small.bin differs"

# An existing file is replaced whole and keeps its permissions; a name that
# is a link replaces the file it points to and stays a link.
reset_work
mkdir "$WORK/real"
printf 'old, and longer than nothing' >"$WORK/real/rom.bin"
chmod 604 "$WORK/real/rom.bin"
ln -s real/rom.bin "$WORK/link.bin"
printf 'old' >"$WORK/plain.bin"
chmod 600 "$WORK/plain.bin"
run - '2FNsample64.bin\rSBNlink.bin\rSBNplain.bin\r\e\e\e'
no_error replace
[ -L "$WORK/link.bin" ] || fail "replace: link.bin is no longer a link"
[ "$(readlink "$WORK/link.bin")" = real/rom.bin ] || fail "replace: link.bin points elsewhere"
cmp -s "$WORK/real/rom.bin" "$WORK/sample64.bin" || fail "replace: real/rom.bin not replaced"
cmp -s "$WORK/plain.bin" "$WORK/sample64.bin" || fail "replace: plain.bin not replaced"
[ "$(stat -c %a "$WORK/real/rom.bin")" = 604 ] || fail "replace: real/rom.bin lost mode 604"
[ "$(stat -c %a "$WORK/plain.bin")" = 600 ] || fail "replace: plain.bin lost mode 600"
[ -z "$(ls -A "$WORK/real" | grep -v '^rom.bin$')" ] || fail "replace: left-over in real/"
expect_listing replace sample64.bin sample32.bin real link.bin plain.bin

# A file the user may not write is left alone, even in a folder the user
# may write.
reset_work
printf 'old' >"$WORK/ro.bin"
chmod 444 "$WORK/ro.bin"
[ "$(id -u)" = 0 ] && chown $NOBODY_ID:$NOBODY_ID "$WORK"
run user '2FNsample64.bin\rSBNro.bin\r\e\e\e'
expect_error read_only ro.bin Open
[ "$(cat "$WORK/ro.bin")" = old ] || fail "read_only: ro.bin was changed"
expect_listing read_only sample64.bin sample32.bin ro.bin

summary "save fault"
