#!/bin/bash
# Saving on real file systems that are full, nearly full or roomy: ext2
# (no reservation of its own: the C library's stands in), ext4, xfs and
# btrfs (every write takes new blocks), each an image in the scratch folder
# mounted on a loop device. A new file; an old one smaller, the same size or
# larger; the user's own with one link, one with a second link, another
# user's that anyone may write; binary and Intel HEX. Every save either
# writes the whole image and says nothing, or says Write Error and leaves
# the old file byte for byte (a new file: none, and Open Error when even
# its name finds no room); nothing else in the folder changes. Where the outcome is certain, it is the one expected: a roomy
# disk takes the file, a full one refuses a file that needs more blocks.
#
# usage: save_file_systems.sh <drivetab binary> <build dir holding the samples>
set -u
export LC_ALL=C
. "$(dirname "$0")/lib.sh"

[ "$(id -u)" = 0 ] || skip "loop devices are mounted by root only"
require mount mount
require mkfs.ext2 e2fsprogs
require mkfs.xfs xfsprogs
require mkfs.btrfs btrfs-progs

make_work
chmod 755 "$WORK"  # the user reaches the sample beside the disk
DISK=$WORK/disk
IMG=$WORK.img
mkdir "$DISK"
AT_EXIT='mountpoint -q "$DISK" && umount "$DISK"'
cp "$BUILD/sample64.bin" "$WORK/"
(cd "$WORK" && printf '2FNsample64.bin\rSINsample64.hex\r\e\e\e' | "$BIN" >/dev/null)
# The old files' bytes: no two blocks alike, none all zero.
head -c 300000 /dev/urandom >"$WORK.old"

# names: what the disk holds, fillers too (a left-over shows).
names() { ls -A "$DISK" | sort | tr '\n' ' '; }

# free: bytes the user may still take on the disk.
free() { echo $(($(stat -f -c '%a * %S' "$DISK"))); }

# fill <bytes left>: takes all but that much room; "full" leaves none.
fill() {
    local left=$1
    [ "$left" = full ] && left=0
    sync -f "$DISK"  # the old file's blocks counted
    local take=$(($(free) - left))
    if [ "$take" -gt 0 ]; then
        fallocate -l "$take" "$DISK/filler" 2>/dev/null || head -c "$take" /dev/zero >"$DISK/filler" 2>/dev/null
    fi
    if [ "$1" = full ]; then
        # What the estimate left, down to the last block.
        for size in 1M 64k 4k 512; do
            dd if=/dev/zero of="$DISK/top.$size" bs="$size" status=none 2>/dev/null
        done
    fi
    sync -f "$DISK"
}

# case <file system> <level> <format B|I> <old size|-> <own|link|other>
one_case() {
    local fs=$1 level=$2 format=$3 old=$4 kind=$5
    local what="$fs/$level/$format/$old/$kind"
    local image=$WORK/sample64.bin
    [ "$format" = I ] && image=$WORK/sample64.hex
    local length
    length=$(stat -c %s "$image")
    find "$DISK" -mindepth 1 -maxdepth 1 ! -name lost+found -exec rm -rf {} +
    sync -f "$DISK"
    case $old in
        smaller) old=10000 ;;
        same) old=$length ;;
        larger) old=$((length + 10000)) ;;
    esac
    if [ "$old" != - ]; then
        head -c "$old" "$WORK.old" >"$DISK/rom"
        cp "$DISK/rom" "$WORK.keep"
        if [ "$kind" = other ]; then
            chmod 666 "$DISK/rom"
        else
            chown $NOBODY_ID:$NOBODY_ID "$DISK/rom"
        fi
        [ "$kind" = link ] && ln "$DISK/rom" "$DISK/link"
    fi
    [ "$level" = nearly ] && fill $((length - 8192))
    [ "$level" = full ] && fill full
    local inode
    inode=$(stat -c %i "$DISK/rom" 2>/dev/null)
    local before
    before=$(names)
    (cd "$DISK" && printf '2FN../sample64.bin\rS%sNrom\r\e\e\e' "$format" | as_nobody "$BIN" >"$OUT")
    local status=$?
    [ "$status" = 0 ] || fail "$what: status $status, expected 0"
    local error=Write
    # A full disk may refuse even the new file's name.
    [ "$old" = - ] && grep -aqF "$(dialogue_message FILE_OPEN_ERROR rom | tr -d '\n\a')" "$OUT" && error=Open
    if grep -aqF "$(dialogue_message "FILE_${error^^}_ERROR" rom | tr -d '\n\a')" "$OUT"; then
        expect_error "$what" rom $error
        if [ "$old" = - ]; then
            [ -e "$DISK/rom" ] && fail "$what: a file was left"
        else
            cmp -s "$DISK/rom" "$WORK.keep" || fail "$what: Write Error, and the old file changed"
        fi
        [ "$(names)" = "$before" ] || fail "$what: the disk holds [$(names)], not [$before]"
        [ "$level" = roomy ] && fail "$what: Write Error on a roomy disk"
    else
        no_error "$what"
        cmp -s "$DISK/rom" "$image" || fail "$what: no error, and rom is not the whole image"
        if [ "$kind" = link ]; then
            [ "$(stat -c '%i %h' "$DISK/link")" = "$inode 2" ] || fail "$what: link is another file"
        fi
        [ "$(names)" = "$(echo "$before rom" | tr ' ' '\n' | sed '/^$/d' | sort -u | tr '\n' ' ')" ] ||
            fail "$what: the disk holds [$(names)], not [$before] and rom"
        if [ "$level" = full ] && { [ "$old" = - ] || [ "$old" -lt "$length" ]; }; then
            fail "$what: a file that grows was saved on a full disk"
        fi
    fi
}

# The smallest image each file system takes; sparse, so they cost little.
for fs in ext2:4M ext4:8M xfs:300M btrfs:128M; do
    name=${fs%%:*}
    rm -f "$IMG"
    truncate -s "${fs#*:}" "$IMG"
    case $name in
        ext*) "mkfs.$name" -q -m 0 -F "$IMG" ;;
        xfs) mkfs.xfs -q -f "$IMG" ;;
        btrfs) mkfs.btrfs -q -f "$IMG" >/dev/null ;;
    esac || { fail "$name: mkfs failed"; continue; }
    mount -o loop -t "$name" "$IMG" "$DISK" 2>"$WORK.err" ||
        skip "cannot mount a loop device here: $(cat "$WORK.err")"
    chmod 777 "$DISK"
    for level in roomy nearly full; do
        for format in B I; do
            one_case "$name" "$level" "$format" - own
            for old in smaller same larger; do
                for kind in own link other; do
                    one_case "$name" "$level" "$format" "$old" "$kind"
                done
            done
        done
    done
    umount "$DISK" || fail "$name: cannot unmount"
done

summary "file system"
