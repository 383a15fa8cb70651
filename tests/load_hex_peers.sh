#!/bin/bash
# Intel HEX files made by independent tools load as images: objcopy's (type
# 02 segment records and a type 03 start address) and srec_cat's (type 04
# linear records, or 02 with --address-length=3, or none), at the ROM's own
# addresses or from 0, whole and as even/odd pairs; flash images of 128 KB
# and 1 MB whose top block is the image; 255-byte records; the same files
# with CR-only, CR LF and CR CR LF line ends, a byte-order mark and blank
# lines before them, and blank lines, Ctrl-Z, NUL padding and repeated end
# records after them. Each load is saved again as raw binary and compared
# with the sample it was made from. A spoilt checksum, and text after the
# end record, are reported with their line.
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

# A flash chip's image holds the BIOS at its top, as F0000h-FFFFFh holds the
# F000 segment; below it here is erased flash, which would fail the model
# byte if it were taken.
erased() { head -c "$1" /dev/zero | tr '\0' '\377'; }
{ erased 65536; cat sample64.bin; } >flash128.bin
{ erased 983040; cat sample64.bin; } >flash1m.bin
{ erased 98304; cat sample32.bin; } >flash128for32.bin
{ erased 32768; cat sample64.even; } >flash64e.bin
{ erased 32768; cat sample64.odd; } >flash64o.bin
objcopy -I binary -O ihex flash128.bin objflash128.hex
objcopy -I binary -O ihex flash1m.bin objflash1m.hex
objcopy -I binary -O ihex --change-addresses 0xE0000 flash128for32.bin objflash32.hex
srec_cat flash128.bin -binary -o srecflash128.hex -intel
srec_cat flash1m.bin -binary -o srecflash1m.hex -intel
srec_cat flash64e.bin -binary -o srecflash64e.hex -intel
srec_cat flash64o.bin -binary -o srecflash64o.hex -intel
whole 2 objflash128.hex sample64.bin
whole 2 objflash1m.hex sample64.bin
whole 1 objflash32.hex sample32.bin
whole 2 srecflash128.hex sample64.bin
whole 2 srecflash1m.hex sample64.bin
pair 2 srecflash64e.hex srecflash64o.hex sample64.bin

# The longest records, 255 bytes, with CR LF.
srec_cat sample64.bin -binary -o srec255.hex -intel -Output_Block_Size=255
sed 's/$/\r/' srec255.hex >srec255crlf.hex
grep -q '^:FF' srec255crlf.hex || fail "srec_cat wrote no 255-byte record"
whole 2 srec255crlf.hex sample64.bin

# Line ends: objcopy's CR LF as CR only and as CR CR LF; srec_cat's LF as
# CR only, its last line so ending in a lone CR.
tr -d '\n' <obj64.hex >cr.hex
sed 's/\r$/\r\r/' obj64.hex >crcrlf.hex
tr '\n' '\r' <srec64.hex >srec_cr.hex
whole 2 cr.hex sample64.bin
whole 2 crcrlf.hex sample64.bin
whole 2 srec_cr.hex sample64.bin

# Before the first record, a byte-order mark and blank lines; after the end
# record, what editors and transfers leave there.
{ printf '\xef\xbb\xbf\r\n \t\r\n'; cat obj64.hex; } >bom.hex
{ cat srec64.hex; printf '\n\t\n:00000001FF\n  \n\x1a'; } >ctrlz.hex
{ cat obj64.hex; head -c 4096 /dev/zero; } >nul.hex
whole 2 bom.hex sample64.bin
whole 2 ctrlz.hex sample64.bin
whole 2 nul.hex sample64.bin

# Anything else after the end record is a bad record, at its line.
{ cat obj64.hex; printf '\r\nmore\r\n'; } >after.hex
printf '%b' '2FNafter.hex\r\e\e' | "$BIN" >after.out
grep -aqF "$(dialogue_message BAD_HEX_RECORD after.hex $(($(wc -l <obj64.hex) + 2)) | tr -d '\n')" after.out ||
    fail "text after the end record is not reported at its line: $(grep -a '?' after.out)"

# The fifth line's last checksum digit changed.
awk 'NR == 5 { c = substr($0, length($0) - 1, 1); $0 = substr($0, 1, length($0) - 2) (c == "0" ? "1" : "0") "\r" } { print }' \
    obj64.hex >bad.hex
printf '%b' '2FNbad.hex\r\e\e' | "$BIN" >bad.out
grep -aqF "$(dialogue_message BAD_HEX_RECORD bad.hex 5 | tr -d '\n')" bad.out ||
    fail "a bad checksum is not reported at line 5: $(grep -a '?' bad.out)"

summary "HEX files of other tools"
