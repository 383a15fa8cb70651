#!/bin/bash
# Saving as an unprivileged user (uid 65534) where a replacement through a
# temporary file would fail or change the file: a folder the user cannot
# write, another owner's file in a sticky folder and in the user's own
# folder, and the plain cases around them. Each checks the message, the
# status, the file's contents, inode, owner and mode, and that nothing else
# in the folder changed. Needs root to give files to other users.
#
# usage: save_permissions.sh <drivetab binary> <build dir holding the samples>
set -u
export LC_ALL=C
. "$(dirname "$0")/lib.sh"

[ "$(id -u)" = 0 ] || skip "needs root to make files of other users"
require setpriv util-linux

OTHER_ID=65533  # another user, owner of files NOBODY_ID may write
make_work
chmod 755 "$WORK"
# A copy the other user can surely reach.
cp "$1" "$WORK/drivetab"
cp "$BUILD/sample64.bin" "$WORK/"
chmod 755 "$WORK/drivetab"
chmod 644 "$WORK/sample64.bin"
IMAGE="$WORK/sample64.bin"
# Owners and modes count too.
SNAPSHOT_FIELDS='%i %n %u %g %m'

# save_as_user <case> <name>: loads the sample and saves it as raw binary
# to name, as the unprivileged user in $WORK.
save_as_user() {
    begin
    (cd "$WORK" && printf '2FNsample64.bin\rSBN%s\r\e\e\e' "$2" |
        as_nobody ./drivetab >"$OUT")
    local status=$?
    [ "$status" = 0 ] || fail "$1: status $status, expected 0"
}

# old <path> <owner> <mode>: an old file of 16 bytes there.
old() {
    printf 'old contents....' >"$WORK/$1"
    chown "$2" "$WORK/$1"
    chmod "$3" "$WORK/$1"
}

# saves <case> <path> <owner> <mode> <in-place|replaced>: an old file of
# that owner and mode at path, saved over by the user. It then holds the
# image, keeps its owner and mode and, written in place, its inode; nothing
# else in the folder changed.
saves() {
    old "$2" "$3" "$4"
    local inode=-
    [ "$5" = in-place ] && inode=$(stat -c %i "$WORK/$2")
    local was
    was=$(stat -c %i "$WORK/$2")
    save_as_user "$1" "$2"
    no_error "$1"
    cmp -s "$WORK/$2" "$IMAGE" || fail "$1: $2 is not the image"
    local have
    have=$(stat -c '%i %u:%g %a' "$WORK/$2")
    local now=${have%% *}
    [ "$inode" = - ] || [ "$now" = "$inode" ] || fail "$1: $2 is another file now (inode $now, was $inode)"
    [ "$5" = in-place ] || [ "$now" != "$was" ] || fail "$1: $2 was written in place, not replaced"
    [ "${have#* }" = "$3 $4" ] || fail "$1: $2 is ${have#* }, expected $3 $4"
    unchanged_except "$1" "$2"
}

# refuses <case> <path>: the user's save to path gives an Open Error and
# changes nothing in the folder.
refuses() {
    save_as_user "$1" "$2"
    expect_error "$1" "$2" Open
    unchanged_except "$1" -
}

# A folder the user cannot write, with a file the user may write: written
# in place; a new name there cannot be made.
mkdir "$WORK/locked"
chmod 755 "$WORK/locked"
saves locked_folder locked/rom.bin $NOBODY_ID:$NOBODY_ID 644 in-place
refuses locked_folder_new locked/new.bin

# A sticky folder as /tmp is: another owner's writable file is written in
# place and keeps its owner; the user's own file is replaced as usual.
mkdir "$WORK/sticky"
chmod 1777 "$WORK/sticky"
saves sticky_theirs sticky/theirs.bin $OTHER_ID:$OTHER_ID 666 in-place
saves sticky_mine sticky/mine.bin $NOBODY_ID:$NOBODY_ID 640 replaced

# The user's own folder: another owner's writable file cannot be given back
# to its owner, so it is written in place; a file the user may not write is
# refused and left alone.
mkdir "$WORK/home"
chown $NOBODY_ID:$NOBODY_ID "$WORK/home"
saves home_theirs home/theirs.bin $OTHER_ID:$OTHER_ID 666 in-place
old home/read-only.bin $NOBODY_ID:$NOBODY_ID 444
refuses home_read_only home/read-only.bin

# A setgid folder gives a new file its group, one the user is not in: the
# kernel would take the setgid bit off a replacement, so the file is
# written in place, the same file. (Linux 6 takes the bit off a write by
# such a user too, older kernels leave it: either is the kernel's.)
mkdir "$WORK/shared"
chown $NOBODY_ID:$OTHER_ID "$WORK/shared"
chmod 2775 "$WORK/shared"
old shared/rom.bin $NOBODY_ID:$OTHER_ID 2664
inode=$(stat -c %i "$WORK/shared/rom.bin")
save_as_user setgid_in_place shared/rom.bin
no_error setgid_in_place
cmp -s "$WORK/shared/rom.bin" "$IMAGE" || fail "setgid_in_place: rom.bin is not the image"
case $(stat -c '%i %u:%g %a' "$WORK/shared/rom.bin") in
    "$inode $NOBODY_ID:$OTHER_ID 2664" | "$inode $NOBODY_ID:$OTHER_ID 664") ;;
    *) fail "setgid_in_place: rom.bin is $(stat -c '%i %u:%g %a' "$WORK/shared/rom.bin"), was inode $inode" ;;
esac
unchanged_except setgid_in_place shared/rom.bin

# A file the user may write but not read: the user's own is replaced as
# usual, mode kept; another's is written in place where the file system
# reserves room itself, and refused before a byte changes where the C
# library would have to read the file to reserve it.
saves write_only_mine home/write-only.bin $NOBODY_ID:$NOBODY_ID 200 replaced
if fallocate -l 4096 "$WORK.probe" 2>/dev/null; then
    saves write_only_theirs home/theirs-write-only.bin $OTHER_ID:$OTHER_ID 222 in-place
else
    old home/theirs-write-only.bin $OTHER_ID:$OTHER_ID 222
    begin
    save_as_user write_only_theirs home/theirs-write-only.bin
    expect_error write_only_theirs home/theirs-write-only.bin Write
    unchanged_except write_only_theirs -
fi

summary "permission"
