#!/bin/bash
# Saving on a small file system that has no room for a second copy of the
# file: a tmpfs of 96 KB mounted inside the scratch folder, holding an old
# 64 KB file and a filler. The same size goes in place; a larger file and a
# new one are refused before a byte changes. Mounting needs root; another
# user runs it in a user and mount namespace of its own, where it may.
#
# usage: save_full_disk.sh <drivetab binary> <build dir holding the samples>
set -u
export LC_ALL=C
. "$(dirname "$0")/lib.sh"

if [ "$(id -u)" != 0 ]; then
    require unshare util-linux
    unshare --user --map-root-user --mount true 2>/dev/null ||
        skip "cannot make a user namespace to mount in"
    exec unshare --user --map-root-user --mount bash "$0" "$@"
fi

make_work
DISK="$WORK/disk"
mkdir "$DISK"
AT_EXIT='mountpoint -q "$DISK" && umount "$DISK"'
mount -t tmpfs -o size=96k,mode=755 none "$DISK" 2>/dev/null ||
    skip "cannot mount a tmpfs here (needs CAP_SYS_ADMIN)"
cp "$BUILD/sample64.bin" "$WORK/"

# The old image: 64 KB of AAh. Then the filler takes all but 8 KB.
head -c 65536 /dev/zero | tr '\0' '\252' >"$DISK/rom.bin"
free=$(($(stat -f -c '%f * %S' "$DISK")))
head -c $((free - 8192)) /dev/zero >"$DISK/filler"
[ $(($(stat -f -c '%f * %S' "$DISK"))) -lt 65536 ] || fail "setup: the disk still has room for a copy"
inode=$(stat -c %i "$DISK/rom.bin")

# save_on_disk <case> <keys>: the program in $DISK after loading the sample.
save_on_disk() {
    begin
    RUN_IN=$DISK run "2FN../sample64.bin\r$2\e\e\e"
    [ "$STATUS" = 0 ] || fail "$1: status $STATUS, expected 0"
}

# The same size over the old file: no room for a temporary copy, so it is
# written in place.
save_on_disk same_size 'SBNrom.bin\r'
no_error same_size
cmp -s "$DISK/rom.bin" "$WORK/sample64.bin" || fail "same_size: rom.bin is not the new image"
[ "$(stat -c %i "$DISK/rom.bin")" = "$inode" ] || fail "same_size: rom.bin is another file"
unchanged_except same_size disk/rom.bin

# Intel HEX needs 180 KB: refused before a byte of the old file changes.
save_on_disk larger 'SINrom.bin\r'
expect_error larger rom.bin Write
cmp -s "$DISK/rom.bin" "$WORK/sample64.bin" || fail "larger: rom.bin changed"
unchanged_except larger -

# A new file with no room: nothing is left behind.
save_on_disk new_file 'SBNnew.bin\r'
expect_error new_file new.bin Write
unchanged_except new_file -

summary "full disk"
