#!/bin/bash
# The Intel HEX files the program writes, read back by an independent reader
# (srec_cat from the srecord package), equal the raw images: for an edited
# 64 KB image whole and split, and for an unedited 32 KB sample. srec_cat
# refuses the zero-length type-03 record the ROM programmers expect, so that
# one line is dropped first, as a user of such a tool would.
#
# usage: save_hex_readback.sh <drivetab binary> <build dir holding the samples>
set -u
export LC_ALL=C
. "$(dirname "$0")/lib.sh"


require srec_cat srecord

make_work
cp "$BUILD"/sample64.bin "$BUILD"/sample32.bin "$WORK"/
# Type 1's cylinders go from 306 to 307 first, so the image differs from the
# sample and its checksum byte is corrected by the first save.
EDIT='E1\r307\r\r\r\r\r\r\rn'
(cd "$WORK" && printf '%b' "2FNsample64.bin\r${EDIT}SINw.hex\rSBNw.bin\rSIYe.hex\ro.hex\rSBYe.bin\ro.bin\r\e\e\e" |
    "$BIN" >/dev/null)
(cd "$WORK" && printf '%b' '1FNsample32.bin\rSINs32.hex\r\e\e\e' | "$BIN" >/dev/null)

# readback <hex> <raw>: the HEX less its type-03 line, as binary, equals raw.
readback() {
    local hex=$WORK/$1 raw=$WORK/$2
    [ -s "$hex" ] || { fail "$1 was not written"; return; }
    local lines dropped
    lines=$(wc -l <"$hex")
    dropped=$(grep -v '^:00000003FD' "$hex" | wc -l)
    [ $((lines - dropped)) -eq 1 ] || fail "$1: $((lines - dropped)) type-03 lines, expected 1"
    if ! grep -v '^:00000003FD' "$hex" | srec_cat - -intel -o "$hex.out" -binary; then
        fail "$1: srec_cat could not read it"
        return
    fi
    cmp -s "$hex.out" "$raw" || fail "$1 read back differs from $2"
}

readback w.hex w.bin
readback e.hex e.bin
readback o.hex o.bin
readback s32.hex sample32.bin
cmp -s "$WORK/w.bin" "$WORK/sample64.bin" && fail "the edit did not reach w.bin"

summary "HEX read-back"
