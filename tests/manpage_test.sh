#!/bin/bash
# The manual page: it renders without a single warning under groff (and
# mandoc's lint), has the usual sections, names
# the program's version, and the menu lines of its example session are the
# ones the program prints.
#
# usage: manpage_test.sh <drivetab binary> <build dir holding the samples>
set -u

PAGE=$(realpath "$(dirname "$0")/../man/drivetab.1")
. "$(dirname "$0")/lib.sh"
require groff groff-base
require mandoc mandoc

# Any diagnostic at all counts: -ww turns on every warning, -z renders
# without output. Each device has its own set of glyphs, so try the ones
# man uses.
for device in ps utf8 ascii; do
    messages=$(groff -man -ww -z -T"$device" "$PAGE" 2>&1)
    [[ -z $messages ]] || fail "groff -T$device warns:"$'\n'"$messages"
done

messages=$(mandoc -T lint "$PAGE" 2>&1)
[[ -z $messages ]] || fail "mandoc -T lint warns:"$'\n'"$messages"

for section in NAME SYNOPSIS DESCRIPTION "MENUS AND KEYS" "IMAGE FILES" "RESIDENT ROM" \
    DIAGNOSTICS FILES "EXIT STATUS" EXAMPLES CAVEATS COPYRIGHT; do
    grep -qx "\.SH \"\?$section\"\?" "$PAGE" || fail "no section $section"
done

# The copyright notice is the license's, and the license is named.
holder=$(sed -n 's/^Copyright (c) //p' "$(dirname "$PAGE")/../LICENSE")
[[ -n $holder ]] || fail "no copyright line in LICENSE"
copyright=$(sed -n '/^\.SH COPYRIGHT/,/^\.SH /p' "$PAGE")
[[ $copyright == *"Copyright \(co $holder"* ]] || fail "COPYRIGHT does not give LICENSE's notice ($holder)"
[[ $copyright == *"MIT license"* ]] || fail "COPYRIGHT does not name the MIT license"

# The version in the page's title line is the one in the banner.
banner=$(printf '\x1b' | "$BIN" | head -1)
page_version=$(sed -n '1s/^\.TH .* "drivetab \([^"]*\)".*/\1/p' "$PAGE")
[[ -n $page_version && $banner == *" v$page_version "* ]] ||
    fail "page version '$page_version' is not the banner's: $banner"

# The example session, rendered, against what the program prints for the
# same keys: every menu and prompt line of the example, up to the typed
# keys shown in brackets, must be a line the program writes.
make_work
cp "$BUILD/sample64.bin" "$WORK/bios.bin"
(cd "$WORK" && printf '2Fnbios.bin\r\x1b\x1b\x1b' | "$BIN" >output)
# The menu marker FEh is drawn as a square in the page.
LC_ALL=C sed 's/\xfe/#/g' "$WORK/output" >"$WORK/program"
groff -man -Tutf8 "$PAGE" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g' |
    sed -n '/^EXAMPLES/,/^[A-Z]/p' | grep '\[' | sed 's/^       //; s/\[[^]]*\][^]]*$//; s/□/#/' \
    >"$WORK/example"
[[ -s $WORK/example ]] || fail "no session found in EXAMPLES"
while IFS= read -r line; do
    grep -qF -- "$line" "$WORK/program" || fail "example line not printed by the program: '$line'"
done <"$WORK/example"

summary "manual page"
