#!/bin/bash
# A power cut at every moment of a save, on ext4, xfs, btrfs, FAT (FAT16,
# and FAT32 mounted with -o flush as desktops mount USB sticks) and exFAT.
# One QEMU virtual PC boots Debian's kernel with a busybox initramfs made
# here that runs tests/vm/power_cut_init: every write of the saves goes
# through the kernel's dm-log-writes target, and tests/vm/log_replay then
# rebuilds the disk at every flush with any part of the writes not yet
# flushed, and with large writes torn, repairs it as a boot would
# (fsck.fat -a, fsck.exfat -p, e2fsck -p; xfs and btrfs recover on mount),
# mounts it and judges each file: a replaced file is the old or the new
# one, a file written in place old, new or mixed by whole blocks of the
# two, and once the program has ended after its save the new one; nothing
# else. Prints a table per file system and case.
#
# usage: power_cut.sh <drivetab binary> <build dir holding the samples>
set -u
export LC_ALL=C
. "$(dirname "$0")/lib.sh"
VM=$(realpath "$(dirname "$0")/vm")

require qemu-system-x86_64 qemu-system-x86
require busybox busybox-static
require dmsetup dmsetup
require mkfs.vfat dosfstools
require fsck.fat dosfstools
require mkfs.exfat exfatprogs
require fsck.exfat exfatprogs
require mke2fs e2fsprogs
require e2fsck e2fsprogs
require mkfs.xfs xfsprogs
require mkfs.btrfs btrfs-progs
require modprobe kmod
vm_kernel
REPLAY=$BUILD/log_replay
if [ ! -x "$REPLAY" ]; then
    fail "the build made no $REPLAY"
    summary "power cut"
fi

make_work
ROOT=$WORK/root
mkdir -p "$ROOT"/{bin,lib,etc,dev,proc,sys,modules,expect,old,tmp}
cp "$(command -v busybox)" "$ROOT/bin/busybox"
cp "$BIN" "$ROOT/bin/drivetab"
cp "$REPLAY" "$ROOT/bin/log_replay"
for tool in dmsetup fsck.fat fsck.exfat e2fsck; do cp "$(command -v $tool)" "$ROOT/bin/$tool"; done
install -m 755 "$VM/power_cut_init" "$ROOT/init"
vm_libraries "$ROOT" "$ROOT"/bin/*

vm_modules "$ROOT" virtio_pci virtio_blk loop dm_mod dm_log_writes dm_snapshot vfat nls_cp437 \
    nls_ascii nls_utf8 nls_iso8859_1 exfat ext4 xfs btrfs

# The saves (keys after the sample is loaded), and per file: its case, its
# name, replaced or written in place (a second link), its old bytes and
# the new ones. Old files smaller and larger than the new.
cp "$BUILD/sample64.bin" "$ROOT/expect/sample64.bin"
cat >"$ROOT/keys" <<'EOF'
bin SBNrom.bin\n
hex SINrom.hex\n
pair SBYrom.even\nrom.odd\n
hexpair SIYhex.even\nhex.odd\n
new SBNnew.bin\n
small SBNsmall.bin\n
large SINlarge.hex\n
EOF
cat >"$ROOT/cases" <<'EOF'
bin rom.bin replace /old/rom.bin /expect/rom.bin
hex rom.hex replace /old/rom.hex /expect/rom.hex
pair rom.even replace /old/rom.even /expect/rom.even
pair rom.odd replace /old/rom.odd /expect/rom.odd
hexpair hex.even replace /old/hex.even /expect/hex.even
hexpair hex.odd replace /old/hex.odd /expect/hex.odd
new new.bin replace - /expect/new.bin
small small.bin place /old/small.bin /expect/small.bin
large large.hex place /old/large.hex /expect/large.hex
EOF
while read -r case saves; do
    (cd "$ROOT/expect" && printf "2FNsample64.bin\\n$saves\\033\\033\\033" | "$BIN" >/dev/null) ||
        fail "setup: the save $case on the build machine"
done <"$ROOT/keys"
for old in rom.bin:40000 rom.hex:300000 rom.even:32768 rom.odd:32768 hex.even:20000 \
    hex.odd:20000 small.bin:16384 large.hex:400000; do
    head -c "${old#*:}" /dev/urandom >"$ROOT/old/${old%:*}"
done

# The file systems, as made for a new card or disk: name, type, whether it
# has hard links (FAT and exFAT have none, so no file there is written in
# place), what a rename may leave before the program has ended where there
# is no journal (as the README says), mount options, repair; each has a
# disk, a log and a copy for the replay.
cat >"$ROOT/fs" <<'EOF'
ext4 ext4 y - - e2fsck -p %s
xfs xfs y - - -
btrfs btrfs y - - -
vfat vfat n empty-new - fsck.fat -a -w %s
vfat-flush vfat n empty-new flush fsck.fat -a -w %s
exfat exfat n missing-name - fsck.exfat -p %s
EOF
DRIVES=()
while read -r name type _; do
    img=$WORK/$name.img
    case $name in
        ext4) truncate -s 64M "$img" && mke2fs -q -F -t ext4 -b 4096 -E lazy_itable_init=0,lazy_journal_init=0 "$img" ;;
        xfs) truncate -s 300M "$img" && mkfs.xfs -q -f "$img" ;;
        btrfs) truncate -s 256M "$img" && mkfs.btrfs -q -f "$img" >/dev/null ;;
        vfat) truncate -s 64M "$img" && mkfs.vfat "$img" >/dev/null ;;
        vfat-flush) truncate -s 64M "$img" && mkfs.vfat -F 32 "$img" >/dev/null ;;
        exfat) truncate -s 64M "$img" && mkfs.exfat "$img" >/dev/null ;;
    esac || fail "setup: mkfs $name"
    truncate -s 1G "$WORK/$name.log"
    cp --sparse=always "$img" "$WORK/$name.replay"
    for d in "$img" "$WORK/$name.log" "$WORK/$name.replay"; do
        DRIVES+=(-drive "file=$d,format=raw,if=virtio,cache=unsafe")
    done
done <"$ROOT/fs"
(cd "$ROOT" && find . | busybox cpio -o -H newc >"$WORK/initrd.cpio" 2>/dev/null) ||
    fail "setup: cpio"

ACCEL=(-accel tcg)
if grep -qw -e vmx -e svm /proc/cpuinfo && [ -r /dev/kvm ] && [ -w /dev/kvm ]; then
    ACCEL=(-accel kvm -accel tcg)
fi
truncate -s 32M "$WORK/results.disk"
AT_EXIT='[ -e "$WORK/pid" ] && kill "$(cat "$WORK/pid")" 2>/dev/null'
# The time limit only keeps a machine that hangs from holding the test for ever.
timeout 1800 qemu-system-x86_64 "${ACCEL[@]}" -cpu max -smp 4 -m 2560 -nodefaults \
    -no-user-config -display none -no-reboot -kernel "$KERNEL" -initrd "$WORK/initrd.cpio" \
    -append "console=ttyS0 panic=-1 quiet" -serial "file:$WORK/console" \
    -drive "file=$WORK/results.disk,format=raw,if=virtio" "${DRIVES[@]}" \
    -pidfile "$WORK/pid" >"$WORK/qemu.out" 2>&1
rm -f "$WORK/pid"

mkdir -p "$WORK/results"
if ! tar -xf "$WORK/results.disk" -C "$WORK/results" 2>/dev/null; then
    fail "the machine gave no results; its console ends: $(tail -c 800 "$WORK/console") $(cat "$WORK/qemu.out")"
    summary "power cut"
fi
R=$WORK/results
[ ! -e "$R/insmod.failed" ] || fail "modules not loaded: $(tr '\n' ' ' <"$R/insmod.failed")"
[ ! -e "$R/errors" ] || fail "recording: $(tr '\n' ' ' <"$R/errors")"
while read -r name _; do
    cat "$R/$name.table" 2>/dev/null
    while read -r case _; do
        [ -e "$R/$name-$case.out" ] || continue
        grep -aq "Error\|Not Found" "$R/$name-$case.out" 2>/dev/null &&
            fail "$name $case: the save said $(grep -ao "? '.*" "$R/$name-$case.out" | head -1)"
    done <"$ROOT/keys"
    [ "$(cat "$R/$name.status" 2>/dev/null)" = 0 ] || fail "$name: the replay found states that break the promise (status $(cat "$R/$name.status" 2>/dev/null))"
done <"$ROOT/fs"
summary "power cut"
