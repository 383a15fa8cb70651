#!/bin/bash
# Saving when things go wrong, through the built program: a full device, a
# file-size limit hit halfway, a read-only target; and what a save does to
# an existing file (permissions kept, links kept, nothing left beside it).
# Faults no file system shows on demand come from a stand-in preloaded
# before the C library (tests/support/fail_file_calls.cpp): a call of the
# save that fails, the order of the calls, a file swapped underneath.
#
# usage: save_faults.sh <drivetab binary> <build dir holding the samples>
set -u
export LC_ALL=C
. "$(dirname "$0")/lib.sh"

make_work
# The odd half's name prompt (the text is a format with one %d).
ODD_PROMPT=$(printf "$(dialogue_text ODD_PROMPT)" 32)
ODD_PROMPT=${ODD_PROMPT#$'\n'}

# limited <KB> <command...>: command with a file-size limit of KB; ignored
# SIGXFSZ makes a write past the limit fail with EFBIG. (lib.sh's run
# writes the output to $OUT, beside $WORK so that the folder listing does
# not see it.)
limited() { bash -c 'trap "" XFSZ; ulimit -f "$0"; exec "$@"' "$@"; }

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
    run '2FNsample64.bin\rSBNfull\r\e\e\e'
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
run '2FNsample64.bin\rSBNrom.bin\r\e\e\e' limited 40
expect_error limit_binary rom.bin Write
cmp -s "$WORK/rom.bin" "$WORK.keep" || fail "limit_binary: rom.bin was changed"
[ "$(stat -c %a "$WORK/rom.bin")" = 640 ] || fail "limit_binary: rom.bin lost mode 640"
expect_listing limit_binary sample64.bin sample32.bin rom.bin

# A split HEX save whose even file fails asks for no odd name; the Esc
# meant for it leaves the edit menu.
reset_work
run '2FNsample64.bin\rSIYeven.hex\r\e\e\e' limited 40
expect_error limit_hex even.hex Write $'\n\xfe Source'
grep -qF "$ODD_PROMPT" "$OUT" && fail "limit_hex: the odd name was asked for"
expect_listing limit_hex sample64.bin sample32.bin

# Under the same limit a smaller file is written whole.
reset_work
run '1FNsample32.bin\rSBNsmall.bin\r\e\e\e' limited 40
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
run '2FNsample64.bin\rSBNlink.bin\rSBNplain.bin\r\e\e\e'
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
run '2FNsample64.bin\rSBNro.bin\r\e\e\e' as_nobody
expect_error read_only ro.bin Open
[ "$(cat "$WORK/ro.bin")" = old ] || fail "read_only: ro.bin was changed"
expect_listing read_only sample64.bin sample32.bin ro.bin

# The stand-in, after the sanitizers' runtime where the program has one:
# that must come first.
STAND_IN=$BUILD/libfail_file_calls.so
[ -f "$STAND_IN" ] || fail "setup: no $STAND_IN"
asan=$(ldd "$BIN" | awk '/libasan/ { print $3 }')
PRELOAD=${asan:+$asan:}$STAND_IN

# faulty <keys> <variable=value...>: run in $WORK with the stand-in and
# these settings of it.
faulty() {
    local keys=$1
    shift
    (cd "$WORK" && printf '%b' "$keys" | env LD_PRELOAD="$PRELOAD" "$@" "$BIN" >"$OUT")
}

# expect_save <case> <kept|written>: Write Error and rom.bin as it was
# ($WORK.keep), or no error and rom.bin the whole image.
expect_save() {
    if [ "$2" = kept ]; then
        expect_error "$1" rom.bin Write
        cmp -s "$WORK/rom.bin" "$WORK.keep" || fail "$1: rom.bin changed"
    else
        no_error "$1"
        cmp -s "$WORK/rom.bin" "$WORK/sample64.bin" || fail "$1: rom.bin is not the image"
    fi
}

# A call that fails, for a file replaced (own: one link, the user's) and
# for one written in place (link: a second name), shorter than the image
# or (long) longer. "kept": Write Error and the old file byte for byte;
# "written": no error and the whole image, in a new file (new) or in the
# old one (same). Nothing is left beside it.
head -c 70000 /dev/urandom >"$WORK.long"
while read -r setting kind want inode_want old; do
    case=$setting/$kind${old:+/$old}
    reset_work
    if [ "${old:-}" = long ]; then
        cp "$WORK.long" "$WORK/rom.bin"
    else
        printf 'the old image, shorter than the new' >"$WORK/rom.bin"
    fi
    [ "$kind" = link ] && ln "$WORK/rom.bin" "$WORK/other.bin"
    cp "$WORK/rom.bin" "$WORK.keep"
    inode=$(stat -c %i "$WORK/rom.bin")
    faulty '2FNsample64.bin\rSBNrom.bin\r\e\e\e' FAIL_FILE_CALL="$setting"
    expect_save "$case" "$want"
    now=$(stat -c %i "$WORK/rom.bin")
    case $inode_want in
        same) [ "$now" = "$inode" ] || fail "$case: rom.bin is another file" ;;
        new) [ "$now" != "$inode" ] || fail "$case: rom.bin was written in place" ;;
    esac
    if [ "$kind" = link ]; then
        expect_listing "$case" sample64.bin sample32.bin rom.bin other.bin
    else
        expect_listing "$case" sample64.bin sample32.bin rom.bin
    fi
done <<'CASES'
posix_fallocate:EOPNOTSUPP link kept same
posix_fallocate:EBADF link kept same
posix_fallocate:ENOSPC link kept same
posix_fallocate:EIO link kept same
posix_fallocate:EINVAL link kept same
posix_fallocate:ENOSPC:grow link kept same
posix_fallocate:ENOSPC own kept same
posix_fallocate:EDQUOT own kept same
posix_fallocate:EDQUOT:1 own written same
posix_fallocate:ENOSPC:1 own written same
posix_fallocate:EIO own written new
posix_fallocate:EBADF own written new
fdatasync:EIO link kept same
fdatasync:EINVAL link written same
write:ENOSPC:2 own kept same
write:EIO:2 own kept same
write:ENOSPC:2 link kept same
write:EIO:2 link kept same
write:EIO:2 link kept same long
fsync:EIO own kept same
fsync:EIO link kept same
fsync:EIO link kept same long
fsync:EIO:2 link kept same long
fsync:EINVAL own written new
fsync:EINVAL link written same
close:EIO:1 own kept same
close:EIO:1 link kept same
close:EIO:1 link kept same long
rename:EIO own kept same
flistxattr:ERANGE own written same
CASES

# On a file system that writes every change to new blocks (btrfs), a
# write in place needs free room for all the old bytes it covers, and 1 MiB
# more for the file system's own bookkeeping; without it the file is kept.
# An old file shorter than the image covers only its own length.
MiB=1048576
while read -r old_size free want; do
    case=btrfs/$old_size/$free
    reset_work
    head -c "$old_size" "$WORK.long" >"$WORK/rom.bin"
    ln "$WORK/rom.bin" "$WORK/other.bin"
    cp "$WORK/rom.bin" "$WORK.keep"
    faulty '2FNsample64.bin\rSBNrom.bin\r\e\e\e' FAKE_STATFS="btrfs:$((free))"
    expect_save "$case" "$want"
    expect_listing "$case" sample64.bin sample32.bin rom.bin other.bin
done <<CASES
70000 $((65536 + MiB - 4096)) kept
70000 $((65536 + MiB + 4096)) written
35 $((MiB + 8192)) written
35 $((MiB - 4096)) kept
CASES

# A signal that would end the program, raised just before a call of the
# save: the save is finished (its bytes all written) or undone, then the
# program ends by that signal (the first, where several are raised). Replaced
# (own) or written in place (link, over an old file longer than the image,
# whose cut-off end must come back too), binary (two writes) or HEX (five),
# with a setting of the stand-in more where one is given: a replacement
# without room for its copy, which falls back to writing in place. "old":
# the old file byte for byte; "new": the whole image. Nothing is left
# beside it.
cp "$WORK/sample64.bin" "$WORK.new.bin"
(cd "$WORK" && printf '%b' '2FNsample64.bin\rSINref.hex\r\e\e\e' | "$BIN" >/dev/null)
mv "$WORK/ref.hex" "$WORK.new.hex"
while read -r call n signal kind format want more; do
    case=signal/$call:$n/$signal/$kind/$format${more:+/$more}
    reset_work
    if [ "$kind" = link ]; then
        cp "$WORK.long" "$WORK/rom.$format"
        ln "$WORK/rom.$format" "$WORK/other.$format"
    else
        printf 'the old image, shorter than the new' >"$WORK/rom.$format"
    fi
    cp "$WORK/rom.$format" "$WORK.old.$format"
    letter=B
    [ "$format" = hex ] && letter=I
    # (Quiet: the shell would say how the program ended.)
    (ulimit -c 0 && faulty "2FNsample64.bin\rS${letter}Nrom.$format\r\e\e\e" \
        RAISE_BEFORE_CALL="$call:$signal:$n" ${more:+"$more"}) 2>/dev/null
    status=$?
    first=${signal%%,*}
    [ "$status" = $((128 + $(kill -l "$first"))) ] || fail "$case: status $status, not ended by SIG$first"
    cmp -s "$WORK/rom.$format" "$WORK.$want.$format" || fail "$case: rom.$format is not the $want file"
    if [ "$kind" = link ]; then
        expect_listing "$case" sample64.bin sample32.bin "rom.$format" "other.$format"
    else
        expect_listing "$case" sample64.bin sample32.bin "rom.$format"
    fi
done <<'CASES'
create 1 TERM own bin old
posix_fallocate 1 HUP own bin old
write 1 INT own bin old
write 2 TERM own bin new
write 1 HUP own hex old
write 4 TERM own hex old
write 5 QUIT own hex new
ftruncate 1 TERM own bin new
fsync 1 HUP own hex new
close 1 INT own bin new
rename 1 TERM own hex new
rename 1 HUP own bin new
posix_fallocate 1 TERM link bin old
fdatasync 1 HUP link hex old
write 1 TERM link bin old
write 2 INT link bin new
write 3 HUP link hex old
write 5 TERM link hex new
fsync 1 QUIT link bin new
ftruncate 1 HUP link hex new
fsync 2 TERM link bin new
close 1 TERM link hex new
write 1 TERM own bin old FAIL_FILE_CALL=posix_fallocate:ENOSPC:1
write 2 HUP own hex old FAIL_FILE_CALL=posix_fallocate:ENOSPC:1
close 1 INT own bin old FAIL_FILE_CALL=posix_fallocate:ENOSPC:1
close 2 QUIT own bin new FAIL_FILE_CALL=posix_fallocate:ENOSPC:1
write 1 RTMIN own bin old
write 2 RTMAX link bin new
fsync 1 RTMIN+3 own hex new
write 1 TERM,WINCH,CONT own bin old
write 3 HUP,USR1 link hex old
CASES

# A signal the shell made the program ignore (nohup's SIGHUP) is no
# reason to give up a save.
reset_work
printf 'old' >"$WORK/rom.bin"
(cd "$WORK" && printf '%b' '2FNsample64.bin\rSBNrom.bin\r\e\e\e' |
    bash -c 'trap "" HUP; exec env LD_PRELOAD="$0" RAISE_BEFORE_CALL=write:HUP:1 "$1"' \
        "$PRELOAD" "$BIN" >"$OUT")
[ $? = 0 ] || fail "signal_ignored: the program did not go on"
no_error signal_ignored
cmp -s "$WORK/rom.bin" "$WORK/sample64.bin" || fail "signal_ignored: rom.bin is not the image"

# A stop, a resize or a continue during a save is no reason to give it up:
# SIGTSTP, SIGWINCH and SIGCONT are not held, alone or together, nor the
# other stops and the signals whose default is to do nothing. Where the
# program's group may stop at all, a stop is ended from here. (A continue
# drops a stop still waiting, so a stop held by mistake shows only where
# no stop or continue comes after it: each has such a case.)
printf '%b' '2FNsample64.bin\rSBNrom.bin\r\e\e\e' >"$WORK.keys"
for signals in TSTP WINCH CONT TSTP,WINCH,CONT TTOU,CHLD URG,TTIN; do
    case=not_held/$signals
    reset_work
    printf 'old' >"$WORK/rom.bin"
    (cd "$WORK" && exec env LD_PRELOAD="$PRELOAD" RAISE_BEFORE_CALL="write:$signals:1" \
        "$BIN" <"$WORK.keys" >"$OUT") &
    pid=$!
    for _ in $(seq 200); do
        state=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -c1)
        case $state in
            T) kill -CONT "$pid" ;;
            '' | Z) break ;;
        esac
        sleep 0.1
    done
    # Not left behind, stopped or hung, when it did not end.
    if [ "$state" != Z ] && kill -0 "$pid" 2>/dev/null; then
        fail "$case: the program did not end"
        kill -KILL "$pid"
    fi
    wait "$pid"
    status=$?
    [ "$status" = 0 ] || fail "$case: status $status, expected 0"
    no_error "$case"
    cmp -s "$WORK/rom.bin" "$WORK/sample64.bin" || fail "$case: rom.bin is not the image"
    expect_listing "$case" sample64.bin sample32.bin rom.bin
done

# A signal blocked and pending from before the start (a parent's, kept
# across exec) did not come during any save: saves go on.
reset_work
printf 'old' >"$WORK/rom.bin"
faulty '2FNsample64.bin\rSBNrom.bin\rSINrom.hex\r\e\e\e' PENDING_AT_START=TERM
[ $? = 0 ] || fail "pending_at_start: the program did not go on"
no_error pending_at_start
cmp -s "$WORK/rom.bin" "$WORK/sample64.bin" || fail "pending_at_start: rom.bin is not the image"
cmp -s "$WORK/rom.hex" "$WORK.new.hex" || fail "pending_at_start: rom.hex is not the image"

# A temporary file's name already taken, by a stale file or by a symbolic
# link planted there (dangling, or to another file): the next number is
# taken, nothing is written through the link, and rom.bin is a new file of
# its own, the image, whether it was there before (old) or not (new). What
# was planted stays.
for planted in stale/old dangling/old victim/old stale/new; do
    case=temporary_name/$planted
    reset_work
    inode=-
    if [ "${planted#*/}" = old ]; then
        printf 'old' >"$WORK/rom.bin"
        inode=$(stat -c %i "$WORK/rom.bin")
    fi
    planted=${planted%/*}
    printf 'victim' >"$WORK/victim.bin"
    (cd "$WORK" && printf '%b' '2FNsample64.bin\rSBNrom.bin\r\e\e\e' |
        bash -c 'temp=.drivetab-$$-0.tmp
            case $1 in
                stale) printf stale >"$temp" ;;
                dangling) ln -s outside.bin "$temp" ;;
                victim) ln -s victim.bin "$temp" ;;
            esac
            echo "$temp" >"$2"
            exec "$0"' "$BIN" "$planted" "$WORK.temp" >"$OUT")
    temp=$(cat "$WORK.temp")
    no_error "$case"
    [ -f "$WORK/rom.bin" ] && [ ! -L "$WORK/rom.bin" ] || fail "$case: rom.bin is no file of its own"
    [ "$(stat -c %i "$WORK/rom.bin")" != "$inode" ] || fail "$case: rom.bin was written in place"
    cmp -s "$WORK/rom.bin" "$WORK/sample64.bin" || fail "$case: rom.bin is not the image"
    [ "$(cat "$WORK/victim.bin")" = victim ] || fail "$case: victim.bin was written"
    case $planted in
        stale) [ "$(cat "$WORK/$temp")" = stale ] || fail "$case: the stale file changed" ;;
        dangling) [ "$(readlink "$WORK/$temp")" = outside.bin ] || fail "$case: the link changed" ;;
        victim) [ "$(readlink "$WORK/$temp")" = victim.bin ] || fail "$case: the link changed" ;;
    esac
    expect_listing "$case" sample64.bin sample32.bin rom.bin victim.bin "$temp"
done

# As the user (uid 65534 when the tests run as root, who may write any
# folder and read any file), with a copy of the stand-in the user can reach.
mkdir -p "$WORK.program" && cp "$STAND_IN" "$WORK.program/" &&
    chmod 755 "$WORK.program" && chmod 644 "$WORK.program/${STAND_IN##*/}"
USER_PRELOAD=${asan:+$asan:}$WORK.program/${STAND_IN##*/}
[ "$(id -u)" = 0 ] && chown $NOBODY_ID:$NOBODY_ID "$WORK"
# users <paths...>: the user's own.
users() { [ "$(id -u)" != 0 ] || chown $NOBODY_ID:$NOBODY_ID "$@"; }
# user_faulty <keys> <variable=value...>: faulty, as the user.
user_faulty() {
    local keys=$1
    shift
    (cd "$WORK" && printf '%b' "$keys" |
        as_nobody env LD_PRELOAD="$USER_PRELOAD" "$@" "$BIN" >"$OUT")
}

# Written in place because its folder cannot be written: held all the
# same, so a SIGINT just before the last of its two writes lets the save
# finish (no old byte left of the 70000) and then ends the program.
reset_work
mkdir "$WORK/locked"
cp "$WORK.long" "$WORK/locked/rom.bin"
users "$WORK/locked/rom.bin"
chmod 555 "$WORK/locked"
user_faulty '2FNsample64.bin\rSBNlocked/rom.bin\r\e\e\e' RAISE_BEFORE_CALL=write:INT:2
status=$?
[ "$status" = 130 ] || fail "locked_folder_held: status $status, not ended by SIGINT"
cmp -s "$WORK/locked/rom.bin" "$WORK/sample64.bin" || fail "locked_folder_held: rom.bin is not the image"
[ -z "$(ls -A "$WORK/locked" | grep -v '^rom.bin$')" ] || fail "locked_folder_held: left-over in locked/"
chmod 755 "$WORK/locked"

# A new file whose temporary file cannot be made (a folder the user cannot
# write) is an Open Error, and the signals are let through again: a
# SIGTERM at the next prompt ends the program.
reset_work
mkdir "$WORK/locked"
chmod 555 "$WORK/locked"
mkfifo "$WORK.input"
(cd "$WORK" && as_nobody bash -c 'echo $$ >&2; exec "$0"' "$BIN" \
    <"$WORK.input" >"$OUT" 2>"$WORK.pid") &
runner=$!
exec 5>"$WORK.input"
printf '%b' '2FNsample64.bin\rSBNlocked/new.bin\r' >&5
refused=$(dialogue_message FILE_OPEN_ERROR locked/new.bin | tr -d '\n\a')
for _ in $(seq 200); do
    grep -qF "$refused" "$OUT" && break
    sleep 0.1
done
expect_error temp_refused_released locked/new.bin Open
kill -TERM "$(cat "$WORK.pid")"
exec 5>&-
wait "$runner"
status=$?
[ "$status" = 143 ] || fail "temp_refused_released: status $status, not ended by SIGTERM"
chmod 755 "$WORK/locked"
expect_listing temp_refused_released sample64.bin sample32.bin locked

# A file the user may write but not read, written in place (a second link),
# whose sync after the cut to the new length fails: its old bytes cannot be
# put back, but its old size is (70000 bytes, not the image's 65536). On a
# file system without its own reservation it is refused before that.
reset_work
cp "$WORK.long" "$WORK/wo.bin"
ln "$WORK/wo.bin" "$WORK/other.bin"
users "$WORK/wo.bin"
chmod 200 "$WORK/wo.bin"
user_faulty '2FNsample64.bin\rSBNwo.bin\r\e\e\e' FAIL_FILE_CALL=fsync:EIO:2
expect_error write_only_size wo.bin Write
size=$(stat -c %s "$WORK/wo.bin")
[ "$size" = 70000 ] || fail "write_only_size: wo.bin is $size bytes, not its old 70000"
if ! fallocate -l 4096 "$WORK.probe" 2>/dev/null; then
    cmp -s "$WORK/wo.bin" "$WORK.long" || fail "write_only_size: wo.bin changed, refused"
fi
expect_listing write_only_size sample64.bin sample32.bin wo.bin other.bin

# A replacement: the data reach the disk before the name points at them,
# the folder's entries after that, then the renamed file's own (FAT writes
# the entry that names it there), and the freeing of the old file last. A
# new file is given its name by its own sync before the folder's.
while read -r old want; do
    reset_work
    rm -f "$WORK.log"
    [ "$old" = old ] && printf 'old' >"$WORK/rom.bin"
    faulty '2FNsample64.bin\rSBNrom.bin\r\e\e\e' FILE_CALL_LOG="$WORK.log"
    no_error "call_order/$old"
    order=$(grep -x -e 'fsync file' -e rename -e 'fsync folder' "$WORK.log" | tr '\n' ,)
    [ "$order" = "$want" ] || fail "call_order/$old: calls in the order $order"
    cmp -s "$WORK/rom.bin" "$WORK/sample64.bin" || fail "call_order/$old: rom.bin is not the image"
done <<'CASES'
old fsync file,rename,fsync folder,fsync file,fsync file,
none fsync file,rename,fsync file,fsync folder,fsync file,
CASES

# A sync failing once the new file has the name: Write Error, though the
# name is the new file's (it may not all be on the disk), and nothing is
# left beside it.
for n in 2 3; do
    reset_work
    printf 'old' >"$WORK/rom.bin"
    faulty '2FNsample64.bin\rSBNrom.bin\r\e\e\e' FAIL_FILE_CALL="fsync:EIO:$n"
    expect_error "renamed/fsync:$n" rom.bin Write
    cmp -s "$WORK/rom.bin" "$WORK/sample64.bin" || fail "renamed/fsync:$n: rom.bin is not the image"
    expect_listing "renamed/fsync:$n" sample64.bin sample32.bin rom.bin
done

# Another file put at the name between its opening and the check that the
# name still leads to it (the first moved aside, still one link): the file
# now there is not written.
reset_work
printf 'old' >"$WORK/rom.bin"
printf 'put in its place' >"$WORK/swap.bin"
cp "$WORK/swap.bin" "$WORK.keep"
inode=$(stat -c %i "$WORK/swap.bin")
faulty '2FNsample64.bin\rSBNrom.bin\r\e\e\e' SWAP_ON_OPEN=swap.bin
cmp -s "$WORK/rom.bin" "$WORK.keep" || fail "swapped: the file put in its place was written"
[ "$(stat -c %i "$WORK/rom.bin")" = "$inode" ] || fail "swapped: the file put in its place was replaced"
expect_listing swapped sample64.bin sample32.bin rom.bin rom.bin.moved

# A file held open, saved through its descriptor's name in /proc: written
# in place, so whoever holds the descriptor sees the new bytes.
reset_work
printf 'old' >"$WORK/held.bin"
inode=$(stat -c %i "$WORK/held.bin")
exec 3<>"$WORK/held.bin"
run '2FNsample64.bin\rSBN/proc/self/fd/3\r\e\e\e'
no_error proc_fd
[ "$(stat -c %i "$WORK/held.bin")" = "$inode" ] || fail "proc_fd: held.bin is another file"
cmp -s /proc/self/fd/3 "$WORK/sample64.bin" || fail "proc_fd: the descriptor does not see the image"
exec 3>&-
expect_listing proc_fd sample64.bin sample32.bin held.bin

# The file behind the program's own standard error: written in place, so
# the program's standard error stays that file.
reset_work
printf 'old' >"$WORK/err.log"
inode=$(stat -c %i "$WORK/err.log")
(cd "$WORK" && printf '%b' '2FNsample64.bin\rSBNerr.log\r\e\e\e' | "$BIN" >"$OUT" 2>>err.log)
no_error stderr_file
[ "$(stat -c %i "$WORK/err.log")" = "$inode" ] || fail "stderr_file: err.log is another file"
cmp -s "$WORK/err.log" "$WORK/sample64.bin" || fail "stderr_file: err.log is not the image"

# A limit of exactly the file's length lets it be written; HEX counts its
# closing records: 184346 bytes are over a limit of 180 KB, and a file
# written in place (a second link) is refused before a byte changes.
reset_work
run '2FNsample64.bin\rSBNexact.bin\r\e\e\e' limited 64
no_error limit_exact
cmp -s "$WORK/exact.bin" "$WORK/sample64.bin" || fail "limit_exact: exact.bin is not the image"
reset_work
printf 'old' >"$WORK/rom.hex"
ln "$WORK/rom.hex" "$WORK/other.hex"
run '2FNsample64.bin\rSINrom.hex\r\e\e\e' limited 180
expect_error limit_closing rom.hex Write
[ "$(cat "$WORK/rom.hex")" = old ] || fail "limit_closing: rom.hex changed"
expect_listing limit_closing sample64.bin sample32.bin rom.hex other.hex

summary "save fault"
