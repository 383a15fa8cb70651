#!/bin/bash
# Intel HEX files made by independent tools load as images: objcopy's (type
# 02 segment records and a type 03 start address) and srec_cat's (type 04
# linear records, or 02 with --address-length=3, or none), at the ROM's own
# addresses or from 0, whole and as even/odd pairs. Each load is saved again
# as raw binary and compared with the sample it was made from. A spoilt
# checksum is reported with its line.
#
# usage: load_hex_peers.sh <drivetab binary> <build dir holding the samples>
set -u
export LC_ALL=C
. "$(dirname "$0")/lib.sh"


require objcopy binutils
require srec_cat srecord

make_work
cd "$WORK" || exit 1
cp "$BUILD"/sample64.* "$BUILD"/sample32.* .

# whole <size key> <hex> <sample>: the whole HEX file loads as the sample.
whole() {
    rm -f back.bin
    printf '%b' "$1FN$2\\rSBNback.bin\\r\\e\\e\\e" | "$BIN" >"$2.out"
    cmp -s back.bin "$3" || fail "$2 did not load as $3: $(grep -a '?' "$2.out")"
}

# pair <size key> <even hex> <odd hex> <sample>
pair() {
    rm -f back.bin
    printf '%b' "$1FY$2\\r$3\\rSBNback.bin\\r\\e\\e\\e" | "$BIN" >"$2.out"
    cmp -s back.bin "$4" || fail "$2 and $3 did not load as $4: $(grep -a '?' "$2.out")"
}

objcopy -I binary -O ihex --change-addresses 0xF0000 sample64.bin obj64.hex
objcopy -I binary -O ihex --change-addresses 0xF8000 sample32.bin obj32.hex
objcopy -I binary -O ihex --change-addresses 0xF0000 sample64.even obj64e.hex
objcopy -I binary -O ihex --change-addresses 0xF8000 sample64.odd obj64o.hex
srec_cat sample64.bin -binary -offset 0xF0000 -o srec64.hex -intel
srec_cat sample32.bin -binary -offset 0xF8000 -o srec32.hex -intel --address-length=3
srec_cat sample32.bin -binary -o srec32zero.hex -intel --address-length=2
srec_cat sample32.even -binary -o srec32e.hex -intel
srec_cat sample32.odd -binary -offset 0xFC000 -o srec32o.hex -intel

grep -q '^:02000002' obj64.hex || fail "objcopy wrote no type-02 record"
grep -q '^:02000004' srec64.hex || fail "srec_cat wrote no type-04 record"

whole 2 obj64.hex sample64.bin
whole 1 obj32.hex sample32.bin
whole 2 srec64.hex sample64.bin
whole 1 srec32.hex sample32.bin
whole 1 srec32zero.hex sample32.bin
pair 2 obj64e.hex obj64o.hex sample64.bin
pair 1 srec32e.hex srec32o.hex sample32.bin

# The fifth line's last checksum digit changed.
awk 'NR == 5 { c = substr($0, length($0) - 1, 1); $0 = substr($0, 1, length($0) - 2) (c == "0" ? "1" : "0") "\r" } { print }' \
    obj64.hex >bad.hex
printf '%b' '2FNbad.hex\r\e\e' | "$BIN" >bad.out
grep -aqF "$(printf '\a? %s Bad Intel HEX Record (line 5)' "'bad.hex'")" bad.out ||
    fail "a bad checksum is not reported at line 5: $(grep -a '?' bad.out)"

summary "HEX files of other tools"
