#!/bin/bash
# A whole drivetab session through a pipe -- load a 64 KB image, save it as
# one Intel HEX file, quit -- measured against objcopy and srec_cat turning
# the same image into Intel HEX. Instructions are counted by callgrind, so
# the figures repeat on a busy machine; peak memory is the maximum resident
# set size from GNU time (the median of five runs); an empty C program is the floor for both. Prints
# a Markdown table, the peak against the empty program's, then where drivetab's
# instructions go: the dynamic loader and C library start-up against the
# program's own work in main.
#
# usage: session.sh <drivetab binary> <build dir holding sample64.bin> [<other drivetab binary>...]
#   Further drivetab binaries (another build of the same sources, say) get
#   rows of their own.
set -u

if (($# < 2)); then
    echo "usage: $0 <drivetab binary> <build dir holding sample64.bin> [<other drivetab binary>...]" >&2
    exit 2
fi

BIN=$(realpath "$1")
BUILD=$(realpath "$2")
shift 2
OTHERS=()
for b in "$@"; do OTHERS+=("$(realpath "$b")"); done

for tool in valgrind callgrind_annotate /usr/bin/time; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing (Debian packages valgrind and time)" >&2
        exit 1
    fi
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp "$BUILD/sample64.bin" "$WORK/" || exit 1
HEX_SIZE=184346
printf '2Fnsample64.bin\rSIn' >"$WORK/keys"
printf 'out.hex\r' >>"$WORK/keys"
printf '\x1b\x1b\x1b' >>"$WORK/keys"

# Total Ir of a callgrind output file.
total_ir() { sed -n 's/^\(summary\|totals\): *\([0-9]*\).*/\2/p' "$1" | head -1; }

# measure <label> <output file> <command...>: one callgrind run and one
# timed run, each from a fresh start without out.hex. Appends a row
# "label instructions peak_kb" to $WORK/rows.
measure() {
    local label=$1 out=$2 stdin=/dev/null
    shift 2
    [[ $label == drivetab* ]] && stdin=$WORK/keys
    local n=$(($(wc -l <"$WORK/rows" 2>/dev/null || echo 0) + 1))
    rm -f "$WORK/$out"
    (cd "$WORK" && valgrind --tool=callgrind --callgrind-out-file="$WORK/cg.$n" "$@" \
        <"$stdin" >/dev/null 2>"$WORK/vg.$n")
    if [[ ! -s $WORK/cg.$n ]]; then
        # Valgrind 3.19 gives up on clang's DWARF 5: build those with -gdwarf-4.
        echo "$label: callgrind failed:" >&2
        tail -5 "$WORK/vg.$n" >&2
        exit 1
    fi
    local size
    size=$(stat -c %s "$WORK/$out" 2>/dev/null || echo 0)
    if [[ $label == drivetab* ]] && ((size != HEX_SIZE)); then
        echo "$label: the session wrote $size bytes to $out, not $HEX_SIZE; is saving built?" >&2
        exit 1
    fi
    # The peak moves by a tenth from run to run (where the C library's
    # pages land): the median of five runs.
    local run
    for run in 1 2 3 4 5; do
        rm -f "$WORK/$out"
        (cd "$WORK" && /usr/bin/time -f %M -o "$WORK/rss.$n.$run" "$@" <"$stdin" >/dev/null 2>&1)
        tail -1 "$WORK/rss.$n.$run"
    done | sort -n | sed -n 3p >"$WORK/rss.$n"
    printf '%s\t%s\t%s\t%s\n' "$label" "$(total_ir "$WORK/cg.$n")" "$(tail -1 "$WORK/rss.$n")" "$WORK/cg.$n" >>"$WORK/rows"
}

: >"$WORK/rows"
measure drivetab out.hex "$BIN"
for other in "${OTHERS[@]}"; do measure "drivetab($other)" out.hex "$other"; done
if command -v objcopy >/dev/null 2>&1; then
    measure objcopy out.hex objcopy -I binary -O ihex sample64.bin out.hex
else
    echo "objcopy is missing (Debian package binutils): no ratios" >&2
fi
if command -v srec_cat >/dev/null 2>&1; then
    measure srec_cat out.hex srec_cat sample64.bin -binary -o out.hex -intel
else
    echo "srec_cat is missing (Debian package srecord)" >&2
fi
# The floor: what the dynamic loader and the C library's start-up take.
if printf 'int main(void) { return 0; }\n' >"$WORK/empty.c" && "${CC:-cc}" -O2 -o "$WORK/empty" "$WORK/empty.c"; then
    measure "empty C program" out.hex "$WORK/empty"
else
    echo "no C compiler (\${CC:-cc}): no empty program to compare with" >&2
fi

OBJCOPY_IR=$(awk -F'\t' '$1 == "objcopy" { print $2 }' "$WORK/rows")
EMPTY_RSS=$(awk -F'\t' '$1 == "empty C program" { print $3 }' "$WORK/rows")

echo "| tool | instructions | ratio to objcopy | peak KB |"
echo "|---|---:|---:|---:|"
while IFS=$'\t' read -r label ir rss _; do
    ratio="-"
    [[ -n $OBJCOPY_IR ]] && ratio=$(awk -v a="$ir" -v b="$OBJCOPY_IR" 'BEGIN { printf "%.3f", a / b }')
    printf '| %s | %s | %s | %s |\n' "$label" "$ir" "$ratio" "$rss"
done <"$WORK/rows"
if [[ -n $EMPTY_RSS ]]; then
    echo
    awk -F'\t' -v e="$EMPTY_RSS" '$1 ~ /^drivetab/ { printf "%s peak memory: %.2f times the empty C program'"'"'s\n", $1, $3 / e }' "$WORK/rows"
fi

# Self cost of each object (the program, the dynamic loader, the C
# library...) read straight from a callgrind file: cost lines count for the
# function they stand in, except the one after a calls= line, which is the
# inclusive cost of that call.
by_object() {
    awk '
        function name(kind, text,   id, rest) {
            if (match(text, /^\([0-9]+\)/)) {
                id = substr(text, 1, RLENGTH); rest = substr(text, RLENGTH + 2)
                if (rest != "") names[kind id] = rest
                return names[kind id]
            }
            return text
        }
        /^ob=/ { ob = name("ob", substr($0, 4)); next }
        /^c(ob|fi|fl|fn)=/ {
            if (substr($0, 1, 4) == "cob=") name("ob", substr($0, 5))
            next
        }
        /^fn=/ { current = ob; next }
        /^calls=/ { skip = 1; next }
        /^[0-9+*-]/ {
            if (skip) { skip = 0; next }
            cost[current] += $2; next
        }
        END { for (o in cost) printf "%d %s\n", cost[o], o }
    ' "$1" | sort -rn
}

breakdown() {
    local label=$1 file=$2 total main
    total=$(total_ir "$file")
    main=$(callgrind_annotate --inclusive=yes --threshold=100 "$file" 2>/dev/null |
        awk '/:main \[/ { gsub(",", "", $1); print $1; exit }')
    main=${main:-0}
    echo
    echo "Where $label's $total instructions go:"
    echo
    echo "| part | instructions | share |"
    echo "|---|---:|---:|"
    printf '| before main: dynamic loader, C library start-up | %s | %s%% |\n' \
        "$((total - main))" "$(awk -v a=$((total - main)) -v b="$total" 'BEGIN { printf "%.1f", 100 * a / b }')"
    printf '| main: the session itself, exit included | %s | %s%% |\n' \
        "$main" "$(awk -v a="$main" -v b="$total" 'BEGIN { printf "%.1f", 100 * a / b }')"
    echo
    echo "| object (own instructions) | instructions |"
    echo "|---|---:|"
    by_object "$file" | head -6 | while read -r ir object; do
        printf '| %s | %s |\n' "$object" "$ir"
    done
    echo
    echo "| function (own instructions) | instructions |"
    echo "|---|---:|"
    callgrind_annotate --threshold=100 "$file" 2>/dev/null |
        sed -n '/file:function/,$p' | grep '^ *[0-9]' | head -8 |
        sed 's/^ *\([0-9,]*\) *([^)]*) *\(.*\)/\1 \2/' |
        while read -r ir fn; do printf '| %s | %s |\n' "${fn//|/\\|}" "${ir//,/}"; done
}

while IFS=$'\t' read -r label _ _ file; do
    [[ $label == drivetab* ]] && breakdown "$label" "$file"
done <"$WORK/rows"
exit 0
