#!/bin/bash
# Files that fight back, through the built program: FIFOs without a reader
# yet, with a reader that stops and with a writer that is slow; /dev/stdout
# and its kin on a pipe and on a file; a file open only through a descriptor;
# names of 127, 128, 4095 and 4096 characters; hard links; a file-size limit
# with SIGXFSZ at its default; the dialogue's own pipe closed. Each case
# checks the message, the status, the files left and that nothing else in
# the folder changed.
#
# usage: hostile_files.sh <drivetab binary> <build dir holding the samples>
set -u
export LC_ALL=C
. "$(dirname "$0")/lib.sh"

make_work
LOAD64='2FNsample64.bin\r'
QUIT='\e\e\e'

expect_status() {
    [ "$STATUS" = "$2" ] || fail "$1: status $STATUS, expected $2"
}


cp "$BUILD"/sample64.bin "$BUILD"/sample32.bin "$WORK"/
IMAGE="$WORK/sample64.bin"
HEX="$WORK.hex"
# The HEX form of the sample, as the program writes it, for comparisons.
run "${LOAD64}SIN../$(basename "$HEX")\r$QUIT"

# A FIFO without a reader yet is waited for, as a shell's "> fifo" waits in
# its open: a reader that comes a second later gets the whole file, and the
# FIFO stays.
mkfifo "$WORK/fifo"
begin
(sleep 1; timeout 20 cat "$WORK/fifo" >"$WORK.later") &
run "${LOAD64}SINfifo\r$QUIT"
wait
expect_status fifo_reader_later 0
no_error fifo_reader_later
cmp -s "$WORK.later" "$HEX" || fail "fifo_reader_later: the reader did not get the HEX file"
[ -p "$WORK/fifo" ] || fail "fifo_reader_later: fifo is no longer a FIFO"
rm -f "$WORK.later"
unchanged_except fifo_reader_later

# The readers below hold the FIFO open for reading and writing (from the
# shell's own open, which does not wait), so they are there before the
# program opens it; when they go, no reader is left.

# A reader that takes 100 bytes and goes: Write Error, the program goes on.
begin
exec 4<>"$WORK/fifo"
head -c 100 <&4 >"$WORK.head" &
exec 4<&-
run "${LOAD64}SINfifo\r$QUIT"
wait
expect_status fifo_reader_stops 0
expect_error fifo_reader_stops fifo Write
cmp -s "$WORK.head" <(head -c 100 "$HEX") || fail "fifo_reader_stops: the reader got other bytes"
rm -f "$WORK.head"
unchanged_except fifo_reader_stops

# A reader that takes everything gets the whole file.
begin
exec 4<>"$WORK/fifo"
head -c "$(stat -c %s "$HEX")" <&4 >"$WORK.all" &
exec 4<&-
run "${LOAD64}SINfifo\r$QUIT"
wait
expect_status fifo_reader_all 0
no_error fifo_reader_all
cmp -s "$WORK.all" "$HEX" || fail "fifo_reader_all: the reader did not get the HEX file"
rm -f "$WORK.all"
unchanged_except fifo_reader_all

# Loading from a FIFO whose writer is slow waits for it; the shell holds
# the writing end open meanwhile.
begin
exec 4<>"$WORK/fifo"
(sleep 1; cat "$IMAGE" >&4) &
run "2FNfifo\r$QUIT"
wait
exec 4<&-
expect_status fifo_slow_writer 0
expect_text fifo_slow_writer "fifo$EDIT_MENU"
unchanged_except fifo_slow_writer
rm "$WORK/fifo"

# /dev/stdout and its kin with standard output a pipe: the image goes out
# through it between the lines of the dialogue.
for name in /dev/stdout /proc/self/fd/1 /dev/fd/1; do
    begin
    printf '%b' "${LOAD64}SBN$name\r$QUIT" | (cd "$WORK" && exec "$BIN") | cat >"$OUT"
    STATUS=${PIPESTATUS[1]}
    expect_status "stdout_pipe $name" 0
    no_error "stdout_pipe $name"
    want=$( (printf '%s' "Filename: $name"; cat "$IMAGE"; printf '%s' "$EDIT_MENU") | md5sum)
    have=$(grep -aboF "Filename: $name" "$OUT" | cut -d: -f1 | head -1)
    if [ -z "$have" ]; then
        fail "stdout_pipe $name: the name is not echoed"
    else
        part=$(tail -c +$((have + 1)) "$OUT" | head -c $((${#name} + 10 + 65536 + ${#EDIT_MENU})) | md5sum)
        [ "$part" = "$want" ] || fail "stdout_pipe $name: the image is not between the lines"
    fi
    unchanged_except "stdout_pipe $name"
done

# /dev/stderr with standard error a pipe: written there, nothing replaced.
begin
printf '%b' "${LOAD64}SBN/dev/stderr\r$QUIT" | (cd "$WORK" && exec "$BIN" 2>&1 >"$OUT") | cat >"$WORK.err"
STATUS=${PIPESTATUS[1]}
expect_status stderr_pipe 0
expect_text stderr_pipe "/dev/stderr$EDIT_MENU"
cmp -s "$WORK.err" "$IMAGE" || fail "stderr_pipe: standard error did not get the image"
rm -f "$WORK.err"
unchanged_except stderr_pipe

# Standard output a file, named as /dev/stdout or by its own path: the log
# holds the dialogue and the image whole, and stays the same file.
for name in /dev/stdout session.log; do
    : >"$WORK/session.log"
    inode=$(stat -c %i "$WORK/session.log")
    begin
    (cd "$WORK" && printf '%b' "${LOAD64}SBN$name\r$QUIT" | "$BIN" >session.log)
    STATUS=$?
    cp "$WORK/session.log" "$OUT"
    expect_status "stdout_file $name" 0
    no_error "stdout_file $name"
    [ "$(stat -c %i "$WORK/session.log")" = "$inode" ] || fail "stdout_file $name: session.log was replaced"
    offset=$(grep -aboF "Filename: $name" "$OUT" | cut -d: -f1 | head -1)
    offset=$((offset + 10 + ${#name}))
    cmp -s <(tail -c +$((offset + 1)) "$OUT" | head -c 65536) "$IMAGE" ||
        fail "stdout_file $name: the image is not whole in the log"
    tail -c +$((offset + 65537)) "$OUT" | grep -q "^${EDIT_MENU:1}" ||
        fail "stdout_file $name: the dialogue does not go on after the image"
    unchanged_except "stdout_file $name" session.log
done
rm -f "$WORK/session.log"

# A file open only as descriptor 3, its name deleted: written in place
# through the descriptor; no file named after the link's text.
printf 'old contents' >"$WORK/del.bin"
exec 3<>"$WORK/del.bin"
rm "$WORK/del.bin"
begin
run "${LOAD64}SBN/proc/self/fd/3\r$QUIT"
expect_status deleted_fd 0
no_error deleted_fd
cmp -s /proc/self/fd/3 "$IMAGE" || fail "deleted_fd: the open file does not hold the image"
unchanged_except deleted_fd
exec 3>&-

# Long names. A file of 127 characters; one more character names another
# file, which is created, and the first stays as it was.
n127=$(printf 'n%.0s' $(seq 127))
printf 'old' >"$WORK/$n127"
begin
run "${LOAD64}SBN${n127}x\r$QUIT"
expect_status name_128 0
no_error name_128
cmp -s "$WORK/${n127}x" "$IMAGE" || fail "name_128: the 128-character file is not the image"
[ "$(cat "$WORK/$n127")" = old ] || fail "name_128: the 127-character file changed"
unchanged_except name_128 "${n127}x"
begin
run "${LOAD64}SBN$n127\r$QUIT"
no_error name_127
cmp -s "$WORK/$n127" "$IMAGE" || fail "name_127: the 127-character file is not the image"
unchanged_except name_127 "$n127"
rm -f "$WORK/$n127" "$WORK/${n127}x"

# A path of 4095 characters (the longest a name may be) through folders of
# 200; one more character is refused with the characters kept, and the
# file those name stays as it was.
segment=$(printf 'd%.0s' $(seq 199))
long=""
while [ $((${#long} + 201)) -lt 4095 ]; do long="$long$segment/"; done
(cd "$WORK" && mkdir -p "$long")
long="$long$(printf 'f%.0s' $(seq $((4095 - ${#long}))))"
[ ${#long} = 4095 ] || fail "setup: long name of ${#long} characters"
(cd "$WORK" && printf 'old' >"$long")
begin
run "${LOAD64}SBN$long\r$QUIT"
expect_status name_4095 0
no_error name_4095
(cd "$WORK" && cmp -s "$long" sample64.bin) || fail "name_4095: the file is not the image"
unchanged_except name_4095 "$long"
begin
run "2FN$long\r$QUIT"
expect_text load_4095 "$long$EDIT_MENU"
(cd "$WORK" && printf 'old' >"$long")
begin
run "${LOAD64}SBN${long}x\r$QUIT"
expect_status name_4096 0
expect_text name_4096 "$long"$'\a'"$(dialogue_message FILE_OPEN_ERROR "$long")"$'\n'"$EDIT_MENU"
[ "$(cd "$WORK" && cat "$long")" = old ] || fail "name_4096: the 4095-character file changed"
unchanged_except name_4096
run "2FN${long}x\r$QUIT"
expect_text load_4096 "$long"$'\a'"$(dialogue_message FILE_NOT_FOUND "$long")"$'\n'
rm -rf "${WORK:?}/${long%%/*}"

# Hard links: the file is written in place, both names see the new image.
printf 'old' >"$WORK/a.bin"
ln "$WORK/a.bin" "$WORK/b.bin"
inode=$(stat -c %i "$WORK/a.bin")
begin
run "${LOAD64}SBNa.bin\r$QUIT"
expect_status hard_link 0
no_error hard_link
cmp -s "$WORK/a.bin" "$IMAGE" || fail "hard_link: a.bin is not the image"
[ "$(stat -c '%i %h' "$WORK/b.bin")" = "$inode 2" ] || fail "hard_link: b.bin is no longer the same file"
unchanged_except hard_link a.bin b.bin
rm -f "$WORK/a.bin" "$WORK/b.bin"

# A file-size limit of 100 KB with SIGXFSZ at its default: the HEX file is
# refused before a byte changes, the binary one fits.
printf 'old' >"$WORK/rom.hex"
printf 'old' >"$WORK/rom.bin"
begin
(cd "$WORK" && printf '%b' "${LOAD64}SINrom.hex\rSINnew.hex\rSBNrom.bin\r$QUIT" |
    env --default-signal=XFSZ bash -c 'ulimit -f 100 && exec "$0"' "$BIN" >"$OUT")
STATUS=$?
expect_status size_limit 0
expect_error size_limit rom.hex Write
expect_error size_limit new.hex Write
[ "$(cat "$WORK/rom.hex")" = old ] || fail "size_limit: rom.hex changed"
cmp -s "$WORK/rom.bin" "$IMAGE" || fail "size_limit: rom.bin is not the image"
unchanged_except size_limit rom.bin
rm -f "$WORK/rom.hex" "$WORK/rom.bin"

# The dialogue's own pipe closed: the program ends as SIGPIPE ends it.
(printf '%b' "$LOAD64"; sleep 1; printf 'D\e\e\e') |
    (cd "$WORK" && exec env --default-signal=PIPE "$BIN") | head -c 10 >/dev/null
STATUS=${PIPESTATUS[1]}
[ "$STATUS" = 141 ] || fail "closed_output: status $STATUS, expected 141 (SIGPIPE)"

summary "hostile file"
