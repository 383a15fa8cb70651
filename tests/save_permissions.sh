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

USER_ID=65534   # the user the program runs as
OTHER_ID=65533  # another user, owner of files the first may write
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
        setpriv --reuid=$USER_ID --regid=$USER_ID --clear-groups ./drivetab >"$OUT")
    local status=$?
    [ "$status" = 0 ] || fail "$1: status $status, expected 0"
}

expect_saved() {
    grep -aq 'Error' "$OUT" && fail "$1: unexpected error: $(grep -ao "? '.*" "$OUT" | head -1)"
    cmp -s "$WORK/$2" "$IMAGE" || fail "$1: $2 is not the image"
}

expect_refused() {
    grep -aqF "$2"$'\n\a'"? '$2' Open Error"$'\n'"$EDIT_MENU" "$OUT" ||
        fail "$1: no Open Error for $2"
}

# expect_file <case> <path> <inode or -> <owner:group> <mode>
expect_file() {
    local have
    have=$(stat -c '%i %u:%g %a' "$WORK/$2")
    local inode=${have%% *}
    [ "$3" = - ] || [ "$inode" = "$3" ] || fail "$1: $2 is another file now (inode $inode, was $3)"
    [ "${have#* }" = "$4 $5" ] || fail "$1: $2 is ${have#* }, expected $4 $5"
}

# old <path> <owner> <mode>: an old file of 16 bytes there.
old() {
    printf 'old contents....' >"$WORK/$1"
    chown "$2" "$WORK/$1"
    chmod "$3" "$WORK/$1"
}

# A folder the user cannot write, with a file the user may write: written
# in place; a new name there cannot be made.
mkdir "$WORK/locked"
chmod 755 "$WORK/locked"
old locked/rom.bin $USER_ID:$USER_ID 644
inode=$(stat -c %i "$WORK/locked/rom.bin")
save_as_user locked_folder locked/rom.bin
expect_saved locked_folder locked/rom.bin
expect_file locked_folder locked/rom.bin "$inode" $USER_ID:$USER_ID 644
unchanged_except locked_folder locked/rom.bin
save_as_user locked_folder_new locked/new.bin
expect_refused locked_folder_new locked/new.bin
unchanged_except locked_folder_new -

# A sticky folder as /tmp is: another owner's writable file is written in
# place and keeps its owner; the user's own file is replaced as usual.
mkdir "$WORK/sticky"
chmod 1777 "$WORK/sticky"
old sticky/theirs.bin $OTHER_ID:$OTHER_ID 666
inode=$(stat -c %i "$WORK/sticky/theirs.bin")
save_as_user sticky_theirs sticky/theirs.bin
expect_saved sticky_theirs sticky/theirs.bin
expect_file sticky_theirs sticky/theirs.bin "$inode" $OTHER_ID:$OTHER_ID 666
unchanged_except sticky_theirs sticky/theirs.bin
old sticky/mine.bin $USER_ID:$USER_ID 640
save_as_user sticky_mine sticky/mine.bin
expect_saved sticky_mine sticky/mine.bin
expect_file sticky_mine sticky/mine.bin - $USER_ID:$USER_ID 640
unchanged_except sticky_mine sticky/mine.bin

# The user's own folder: another owner's writable file cannot be given back
# to its owner, so it is written in place; a file the user may not write is
# refused and left alone.
mkdir "$WORK/home"
chown $USER_ID:$USER_ID "$WORK/home"
old home/theirs.bin $OTHER_ID:$OTHER_ID 666
inode=$(stat -c %i "$WORK/home/theirs.bin")
save_as_user home_theirs home/theirs.bin
expect_saved home_theirs home/theirs.bin
expect_file home_theirs home/theirs.bin "$inode" $OTHER_ID:$OTHER_ID 666
unchanged_except home_theirs home/theirs.bin
old home/read-only.bin $USER_ID:$USER_ID 444
save_as_user home_read_only home/read-only.bin
expect_refused home_read_only home/read-only.bin
unchanged_except home_read_only -

summary "permission"
