#!/bin/bash
# Real xterm, under Xvfb, against the recording the screen tests' model is
# checked with (xterm_margin.json): the same cursor reports and the same
# screens, so the model stands for the xterm installed here. Packages xvfb
# and xterm.
#
# usage: xterm_margin_test.sh <drivetab binary> <build dir>
set -u

HERE=$(dirname "$(realpath "$0")")
TOOLS=$(realpath "$HERE/../tools")
. "$HERE/lib.sh"

require Xvfb xvfb
require xterm xterm
PYTHON=$(command -v /usr/bin/python3 || command -v python3) || skip "python3 is not installed"

make_work
XVFB_PID=""
AT_EXIT='[[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null'

# Xvfb picks a free display and names it on the descriptor given.
exec 3>"$WORK/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
exec 3>&-
for _ in $(seq 100); do
    [[ -s $WORK/display ]] && break
    sleep 0.1
done
[[ -s $WORK/display ]] || { echo "FAIL: Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }
export DISPLAY=:$(head -n1 "$WORK/display")

timeout 120 xterm -geometry 10x6 -xrm "XTerm*printerCommand: cat >> $WORK/screens" \
    -xrm 'XTerm*printAttributes: 0' \
    -e "$PYTHON" "$TOOLS/record_xterm_margin.py" "$HERE/xterm_margin.json" "$WORK/replies.json"

"$PYTHON" - "$HERE/xterm_margin.json" "$WORK/replies.json" "$WORK/screens" <<'PY'
import json, sys
probes = json.load(open(sys.argv[1]))["probes"]
replies = json.load(open(sys.argv[2]))
lines = open(sys.argv[3]).read().split("\n")
failures = 0
for i, probe in enumerate(probes):
    screen = [l.rstrip() for l in lines[i * 6:(i + 1) * 6]]
    if replies[i] != probe["reply"] or screen != [l.rstrip() for l in probe["screen"]]:
        failures += 1
        print("FAIL %s: xterm now %r %r, recorded %r %r"
              % (probe["name"], replies[i], screen, probe["reply"], probe["screen"]))
if failures:
    sys.exit(1)
print("xterm matches the recording")
PY
