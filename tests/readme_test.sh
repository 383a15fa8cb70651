#!/bin/bash
# The README's set-up: two commands that each install what they need, the
# test command's packages exactly those of .ci/packages, the first command's
# a part of them, no command that leaves the shell in another folder, and
# its scripted session runs as written.
#
# usage: readme_test.sh <drivetab binary> <build dir holding the samples>
set -u
. "$(dirname "$0")/lib.sh"

ROOT=$(realpath "$(dirname "$0")/..")
README=$ROOT/README.md

# The indented command lines of the README.
commands=$(sed -n 's/^    \(.*\)$/\1/p' "$README")
# packages <command line>: the names after "apt-get install -y", sorted.
packages() { sed -n 's/.*apt-get install -y \([^&]*\)&&.*/\1/p' <<<"$1" | tr ' ' '\n' | sed '/^$/d' | sort; }

run_line=$(grep -F './drivetab)' <<<"$commands" | grep -F 'apt-get install' | head -1)
test_line=$(grep -F 'ctest --test-dir build' <<<"$commands" | head -1)
[[ -n $run_line ]] || fail "no command that installs, builds and starts the program"
[[ -n $test_line ]] || fail "no test command"
for line in "$run_line" "$test_line"; do
    [[ $line == "apt-get update && apt-get install -y "* ]] ||
        fail "command does not begin by installing what it needs: $line"
    [[ $line == *'--parallel "$(nproc)"'* ]] || fail "build not bounded by the machine: $line"
done

wanted=$(sed 's/#.*//; /^[[:space:]]*$/d; s/[[:space:]]//g' "$ROOT/.ci/packages" | sort)
[[ $(packages "$test_line") == "$wanted" ]] ||
    fail "the test command's packages differ from .ci/packages:"$'\n'"$(diff <(packages "$test_line") <(echo "$wanted"))"
extra=$(comm -23 <(packages "$run_line") <(echo "$wanted"))
[[ -z $extra ]] || fail "the first command installs what .ci/packages lacks: $extra"

# A "cd" outside parentheses would leave the shell in another folder.
while IFS= read -r line; do
    stripped=$(sed 's/([^()]*)//g' <<<"$line")
    [[ $stripped == *"cd "* ]] && fail "command changes the shell's folder: $line"
done <<<"$commands"

# The scripted session, as written, in a folder whose build/ is the real one.
script=$(grep -F "printf '2Fnsample64.bin" <<<"$commands" | head -1)
if [[ -z $script ]]; then
    fail "no scripted session"
else
    make_work
    ln -s "$BUILD" "$WORK/build"
    out=$(cd "$WORK" && bash -o pipefail -c "$script" 2>&1)
    status=$?
    ((status == 0)) || fail "scripted session: status $status: $out"
    # Without od: the program reached the edit menu and quit.
    keys=$(sed -n "s/.*printf \('[^']*'\).*/\1/p" <<<"$script")
    session=$(cd "$WORK/build" && eval "printf $keys" | "$BIN" | tr '\376' '#')
    [[ $session == *"# Edit Hard Disk Table:"*"# BIOS Size:"* ]] ||
        fail "scripted session did not reach the edit menu: $session"
fi

# The worked session ("A session"): its keys, typed through a pipe, give its
# text byte for byte, with the menu square as on a terminal, the bells left
# out, tabs as blanks, and "..." standing for listing rows left out. The keys
# of a line are its last [...]; the rest of the line is what is shown.
shown=$(awk '/^## A session/ { s = 1; next }
             s && /^## / { exit }
             s && /^    / { b = 1; print substr($0, 5); next }
             s && b && /^$/ { print; next }
             s && b { exit }' "$README")
if [[ -z $shown ]]; then
    fail "no worked session"
else
    keys="" want=""
    while IFS= read -r line; do
        if [[ $line =~ ^(.*)\[([^]]*)\]([^[]*)$ ]]; then
            key=${BASH_REMATCH[2]}
            line=${BASH_REMATCH[1]}${BASH_REMATCH[3]}
            case $key in
                Enter) keys+=$'\r' ;;
                Esc) keys+=$'\e' ;;
                *" Enter") keys+=${key% Enter}$'\r' ;;
                *) keys+=$key ;;
            esac
        fi
        want+=$line$'\n'
    done <<<"$shown"
    [[ -n ${WORK:-} ]] || make_work
    mkdir "$WORK/session"
    cp "$BUILD/sample64.bin" "$WORK/session/"
    (cd "$WORK/session" && printf '%s' "$keys" | "$BIN" >"$OUT")
    status=$?
    ((status == 0)) || fail "worked session: status $status"
    have=$(LC_ALL=C sed 's/\xfe/\xe2\x96\xa0/g' "$OUT" | tr -d '\a' | expand)
    diffs=$(awk 'NR == FNR { want[++n] = $0; next }
                 { have[++m] = $0 }
                 END {
                     j = 1
                     for (i = 1; i <= n; i++) {
                         if (want[i] ~ /^ *\.\.\.$/) {
                             while (j <= m && have[j] != want[i + 1]) j++
                             continue
                         }
                         if (j > m || have[j] != want[i]) {
                             printf "README line %d: \"%s\"; the program: \"%s\"\n", i, want[i], have[j]
                             exit
                         }
                         j++
                     }
                     if (j <= m) printf "the program goes on: \"%s\"\n", have[j]
                 }' <(printf '%s' "$want") <(printf '%s\n' "$have"))
    [[ -z $diffs ]] || fail "worked session differs: $diffs"
    for f in rom.hex:184346 rom.even:32768 rom.odd:32768; do
        [[ $(stat -c %s "$WORK/session/${f%:*}" 2>/dev/null) == "${f#*:}" ]] ||
            fail "worked session: ${f%:*} is not ${f#*:} bytes"
    done
fi

summary README
