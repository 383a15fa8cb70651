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

summary README
