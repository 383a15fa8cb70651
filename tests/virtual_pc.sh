#!/bin/bash
# The program on a virtual PC, for what the build machine's kernel may lack:
# /dev/mem with a real BIOS behind it, and file systems it cannot mount. Two
# QEMU machines boot Debian's kernel side by side, with a busybox initramfs
# made here that holds the program and runs tests/vm/init:
# - "seabios": Debian's SeaBIOS, whose F000 segment (64 KB) validates, as
#   SeaBIOS sets its checksum byte at start-up; it also saves onto full
#   vfat and exFAT file systems.
# - "qboot": QEMU's qboot with FCh at FFFFEh and the byte at FFFFFh set so
#   that F8000h-FFFFFh (32 KB) sums to zero. Both bytes follow the jump at
#   the reset vector and are never run, and qboot leaves that half of the
#   segment as it is. It also saves onto full ext2 file systems.
# In each, the size that validates is read with R as root (as the system
# gives it, with mapping denied and with pread denied), listed, edited and
# saved in every form; the other size, a user without the right and a
# system without /dev/mem are refused. Read back here: every dialogue and
# file against the same keys run here on dd's copy of the same memory, and
# the saved files against that copy through srec_cat. Under KVM where the
# processor has hardware virtualisation, else with software emulation.
#
# usage: virtual_pc.sh <drivetab binary> <build dir holding the samples>
set -u
export LC_ALL=C
. "$(dirname "$0")/lib.sh"
VM=$(realpath "$(dirname "$0")/vm")

require qemu-system-x86_64 qemu-system-x86
require busybox busybox-static
require mkfs.vfat dosfstools
require mkfs.exfat exfatprogs
require mke2fs e2fsprogs
require modprobe kmod
require srec_cat srecord
SEABIOS=/usr/share/seabios/bios-256k.bin
QBOOT=/usr/share/qemu/qboot.rom
[ -r $SEABIOS ] || skip "no $SEABIOS (Debian package seabios)"
[ -r $QBOOT ] || skip "no $QBOOT (Debian package qemu-system-data)"
vm_kernel
DENY_LIB=$BUILD/libdeny_device_call.so
if [ ! -r "$DENY_LIB" ]; then
    fail "the build made no $DENY_LIB"
    summary "virtual PC"
fi

make_work
ROOT=$WORK/root
mkdir -p "$ROOT"/{bin,lib,etc,dev,proc,sys,modules,disks,expect}
cp "$(command -v busybox)" "$ROOT/bin/busybox"
cp "$BIN" "$ROOT/bin/drivetab"
cp "$DENY_LIB" "$ROOT/lib/deny_device_call.so"
install -m 755 "$VM/init" "$ROOT/init"
vm_libraries "$ROOT" "$ROOT/bin/busybox" "$ROOT/bin/drivetab" "$ROOT/lib/deny_device_call.so"
printf 'root:x:0:0:root:/:/bin/sh\nnobody:x:%s:%s:nobody:/:/bin/sh\n' $NOBODY_ID $NOBODY_ID >"$ROOT/etc/passwd"
printf 'root:x:0:\nnogroup:x:%s:\n' $NOBODY_ID >"$ROOT/etc/group"

# The kernel's modules for the result disk, loop devices and the file
# systems.
vm_modules "$ROOT" virtio_pci virtio_blk loop vfat nls_cp437 nls_ascii nls_utf8 exfat ext4

# What the saves write, made here: the sample as binary and as Intel HEX;
# and the bytes of the old files they replace.
cp "$BUILD/sample64.bin" "$ROOT/expect/sample64.bin"
cp "$BUILD/sample64.bin" "$ROOT/expect/new.B"
(cd "$ROOT/expect" && printf '2FNsample64.bin\nSINnew.I\n\e\e\e' | "$BIN" >/dev/null)
head -c 250000 /dev/urandom >"$ROOT/old.bin"
truncate -s 2M "$ROOT/disks/vfat.img" "$ROOT/disks/ext2.img"
truncate -s 4M "$ROOT/disks/exfat.img"
mkfs.vfat "$ROOT/disks/vfat.img" >/dev/null || fail "setup: mkfs.vfat"
mkfs.exfat -c 4K "$ROOT/disks/exfat.img" >/dev/null || fail "setup: mkfs.exfat"
mke2fs -q -F -t ext2 -b 1024 -m 0 "$ROOT/disks/ext2.img" || fail "setup: mke2fs"
(cd "$ROOT" && find . | busybox cpio -o -H newc >"$WORK/initrd.cpio" 2>/dev/null) ||
    fail "setup: cpio"

# qboot with a 32 KB top half that validates; its reset vector must be a
# near jump (E9h and two bytes) back below FFFF0h, so that FFFFEh and
# FFFFFh are never run.
cp "$QBOOT" "$WORK/qboot32.rom"
chmod u+w "$WORK/qboot32.rom"
size=$(stat -c %s "$WORK/qboot32.rom")
read -r opcode low high < <(od -An -tu1 -j $((size - 16)) -N 3 "$WORK/qboot32.rom")
((opcode == 0xE9 && (0xFFF3 + low + 256 * high) % 65536 < 0xFFF0)) ||
    fail "setup: qboot's reset vector is not a near jump back"
printf '\374' | dd of="$WORK/qboot32.rom" bs=1 seek=$((size - 2)) conv=notrunc 2>/dev/null
sum=$(od -An -v -tu1 -j $((size - 32768)) -N 32767 "$WORK/qboot32.rom" | tr -s ' ' '\n' |
    awk '{s += $1} END {print s % 256}')
printf "\\$(printf %03o $(((256 - sum) % 256)))" |
    dd of="$WORK/qboot32.rom" bs=1 seek=$((size - 1)) conv=notrunc 2>/dev/null

ACCEL=(-accel tcg)
if grep -qw -e vmx -e svm /proc/cpuinfo && [ -r /dev/kvm ] && [ -w /dev/kvm ]; then
    ACCEL=(-accel kvm -accel tcg)
fi

# boot <machine> <firmware> <rom key> <file systems>: runs it to its end;
# its results are unpacked into $WORK/<machine>/. The time limit only
# keeps a machine that hangs from holding the test for ever.
boot() {
    truncate -s 32M "$WORK/$1.disk"
    timeout 900 qemu-system-x86_64 "${ACCEL[@]}" -cpu max -m 384 -nodefaults -no-user-config \
        -display none -no-reboot -bios "$2" -kernel "$KERNEL" -initrd "$WORK/initrd.cpio" \
        -append "console=ttyS0 panic=-1 quiet rom_key=$3 file_systems=$4" \
        -serial "file:$WORK/$1.console" -drive "file=$WORK/$1.disk,format=raw,if=virtio" \
        -pidfile "$WORK/$1.pid" >"$WORK/$1.qemu" 2>&1
}
AT_EXIT='cat "$WORK"/*.pid 2>/dev/null | xargs -r kill 2>/dev/null'
boot seabios "$SEABIOS" 2 vfat,exfat &
boot qboot "$WORK/qboot32.rom" 1 ext2 &
wait
rm -f "$WORK"/*.pid

SIZE_MENU=$(dialogue_text SIZE_MENU)
SOURCE_MENU=$(dialogue_text SOURCE_MENU)
START=$(printf '\e' | "$BIN"; echo x)
START=${START%"${SIZE_MENU}x"}

# text <file>: its bytes, trailing line ends included.
text() {
    local t
    t=$(cat "$1"; echo x)
    printf '%s' "${t%x}"
}

# same_as_file_load <machine> <session>: the session's dialogue, status and
# files are those of the same keys with the load from dd's copy of the same
# memory in place of R.
same_as_file_load() {
    local d=$WORK/$1 s=$2
    local keys
    keys=$(text "$d/$s.keys")
    local key=${keys:0:1}
    local mem=$d/mem64.bin
    [ "$key" = 1 ] && mem=$d/mem32.bin
    local ref=$WORK/ref-$1-$s
    mkdir -p "$ref"
    (cd "$ref" && printf '%s' "${key}FN$mem"$'\n'"${keys:2}" | "$BIN" >"$ref.out")
    local status=$?
    [ "$(cat "$d/$s.status")" = "$status" ] || fail "$1 $s: status $(cat "$d/$s.status"), from the file $status"
    local want
    want=$(text "$ref.out")
    want=${want%%"Esc=Prev Menu  F"*}"Esc=Prev Menu  R"${want#*"Filename: $mem"}
    [ "$(text "$d/$s.out")" = "$want" ] ||
        fail "$1 $s: the dialogue differs from the load of dd's copy: $(diff <(text "$d/$s.out" | tr '\376\a' '#!') <(printf '%s' "$want" | tr '\376\a' '#!') | head -6 | tr '\n' ' ')"
    [ "$(cd "$d/$s" && ls)" = "$(cd "$ref" && ls)" ] ||
        fail "$1 $s: wrote [$(cd "$d/$s" && ls | tr '\n' ' ')], from the file [$(cd "$ref" && ls | tr '\n' ' ')]"
    local f
    for f in "$ref"/*; do
        [ -e "$f" ] || continue
        cmp -s "$f" "$d/$s/${f##*/}" || fail "$1 $s: ${f##*/} differs from the one saved from dd's copy"
    done
}

# from_hex <file>: the bytes of a HEX file the program wrote, read by srec_cat.
from_hex() { grep -v '^:00000003FD' "$1" 2>/dev/null | srec_cat - -intel -o - -binary 2>/dev/null; }

# refused <machine> <session> <reason>: R said the resident ROM was not
# readable, with the reason, and the program went back to the source menu.
refused() {
    local d=$WORK/$1 key
    key=$(head -c 1 "$d/$2.keys")
    local want="$START$SIZE_MENU$key${SOURCE_MENU}R$(dialogue_message ROM_NOT_READABLE "$3")"$'\n'"$SOURCE_MENU$SIZE_MENU"
    [ "$(text "$d/$2.out")" = "$want" ] ||
        fail "$1 $2: expected Not Readable ($3), got: $(text "$d/$2.out" | tail -c 200 | tr '\n\376\a' '|#!')"
    [ "$(cat "$d/$2.status")" = 0 ] || fail "$1 $2: status $(cat "$d/$2.status")"
}

# check_rom <machine> <size in KB>: the sessions of tests/vm/init.
check_rom() {
    local d=$WORK/$1
    local mem=$d/mem$2.bin
    [ "$(stat -c %s "$mem" 2>/dev/null)" = $(($2 * 1024)) ] || {
        fail "$1: dd read no $2 KB from /dev/mem"
        return
    }
    local s
    for s in rom mapped read other; do same_as_file_load "$1" $s; done
    grep -aqE 'Checksum Byte \(@F[08]00:FFFF\) Modified' "$d/rom.out" || fail "$1 rom: the edit made no checksum change"
    # The edit changed type 1 (F000:E401-E410) and the checksum byte, and
    # the image sums to zero again.
    local base=$((0x10000 - $2 * 1024)) changed
    changed=$(cmp -l "$mem" "$d/rom/edited.bin" 2>&1 | awk -v first=$((0xE401 - base + 1)) \
        -v last=$((0xE410 - base + 1)) -v end=$(($2 * 1024)) \
        '!($1 >= first && $1 <= last || $1 == end) {print}' | head -3)
    [ -z "$changed" ] || fail "$1 rom: edited.bin differs from dd's copy elsewhere: $changed"
    [ "$(od -An -v -tu1 "$d/rom/edited.bin" | tr -s ' ' '\n' | awk '{s += $1} END {print s % 256}')" = 0 ] ||
        fail "$1 rom: edited.bin does not sum to zero"
    cmp -s "$d/rom/rom.bin" "$mem" || fail "$1 rom: rom.bin is not dd's copy"
    cmp -s <(from_hex "$d/rom/rom.hex") "$mem" || fail "$1 rom: rom.hex is not dd's copy"
    cmp -s <(srec_cat "$d/rom/rom.even" -binary -unsplit 2 0 "$d/rom/rom.odd" -binary -unsplit 2 1 \
        -o - -binary 2>/dev/null) "$mem" || fail "$1 rom: rom.even and rom.odd are not dd's copy"
    cmp -s <(srec_cat <(from_hex "$d/rom/hex.even") -binary -unsplit 2 0 \
        <(from_hex "$d/rom/hex.odd") -binary -unsplit 2 1 -o - -binary 2>/dev/null) "$mem" ||
        fail "$1 rom: hex.even and hex.odd are not dd's copy"
    cmp -s "$d/mapped/mapped.bin" "$mem" || fail "$1 mapped: the image read by mmap is not dd's copy"
    cmp -s "$d/read/read.bin" "$mem" || fail "$1 read: the image read by pread is not dd's copy"
    refused "$1" nobody "Permission denied"
    refused "$1" nodevice "No such file or directory"
}

# check_disks <machine> <file systems...>: every save wrote the whole new
# file and said nothing, or left the old one (or none) and said Write
# Error; and where the free space decides, the one it decides.
check_disks() {
    local d=$WORK/$1 fs state old format
    shift
    for fs in "$@"; do
        for state in full nearly; do
            for old in none smaller same larger; do
                for format in B I; do
                    local case=$fs-$state-$old-$format
                    local line
                    line=$(grep "^$case " "$d/disk/results" 2>/dev/null)
                    if [ -z "$line" ]; then
                        fail "$case: not run"
                        continue
                    fi
                    local outcome free left
                    read -r _ outcome free left <<<"$line"
                    free=${free#free=}
                    left=${left#left=}
                    [ "$outcome" != mount-failed ] || {
                        fail "$case: cannot mount $fs"
                        continue
                    }
                    case $state in
                        full) ((free < 4096)) || fail "$case: setup: $free bytes free" ;;
                        nearly) ((free >= 40960 && free < 65536)) || fail "$case: setup: $free bytes free" ;;
                    esac
                    local want=new
                    case $old-$state-$format in
                        none-*) want=absent ;;
                        smaller-full-*) want=old ;;
                        smaller-nearly-I) want=old ;;
                    esac
                    case $outcome-$old in
                        new-*) OUT=$d/disk/$case.out no_error "$case" ;;
                        old-* | absent-none) OUT=$d/disk/$case.out expect_error "$case" rom Write ;;
                        absent-*) fail "$case: the old file is gone" ;;
                        *) fail "$case: rom is neither the whole new file nor the old one; the dialogue says $(grep -aoF "$(dialogue_message FILE_WRITE_ERROR rom | tr -d '\n\a')" "$d/disk/$case.out" || echo nothing)" ;;
                    esac
                    [ "$outcome" = "$want" ] || [ "$outcome" = other ] || fail "$case: rom is $outcome, expected $want"
                    [ -z "$left" ] || fail "$case: left $left behind"
                done
            done
        done
    done
}

for machine in seabios qboot; do
    mkdir -p "$WORK/$machine"
    if ! tar -xf "$WORK/$machine.disk" -C "$WORK/$machine" 2>/dev/null ||
        [ ! -e "$WORK/$machine/disk/results" ]; then
        fail "$machine: the machine gave no results; its console ends: $(tail -c 600 "$WORK/$machine.console" 2>/dev/null) $(cat "$WORK/$machine.qemu")"
        continue
    fi
    if [ -e "$WORK/$machine/insmod.failed" ]; then
        echo "$machine: modules not loaded: $(tr '\n' ' ' <"$WORK/$machine/insmod.failed")"
    fi
done
[ -e "$WORK/seabios/rom.out" ] && check_rom seabios 64
[ -e "$WORK/qboot/rom.out" ] && check_rom qboot 32
[ -e "$WORK/seabios/disk/results" ] && check_disks seabios vfat exfat
[ -e "$WORK/qboot/disk/results" ] && check_disks qboot ext2

summary "virtual PC"
