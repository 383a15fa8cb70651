"""Records how a terminal treats its right margin, from inside it: each probe
of tests/xterm_margin.json is written on a cleared screen, then the cursor
position is asked for (ESC [ 6 n) and the screen is printed (ESC [ i, which
xterm hands to its printerCommand). Run inside a 10-column, 6-row xterm:

    xterm -geometry 10x6 -xrm 'XTerm*printerCommand: cat >> SCREENS' \
        -e python3 record_xterm_margin.py PROBES.json REPLIES.json
"""
import json
import os
import select
import sys
import termios
import time
import tty


def main():
    fd = sys.stdin.fileno()
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    replies = []
    try:
        for probe in json.load(open(sys.argv[1]))["probes"]:
            os.write(1, b"\x1b[H\x1b[2J\x1b[3;1H" + probe["sent"].encode("latin-1") + b"\x1b[6n")
            reply = b""
            end = time.monotonic() + 5
            while not reply.endswith(b"R") and time.monotonic() < end:
                ready, _, _ = select.select([fd], [], [], 0.5)
                if ready:
                    reply += os.read(fd, 64)
            os.write(1, b"\x1b[i")
            time.sleep(0.3)  # the print goes out before the next probe clears
            replies.append(reply.decode("latin-1"))
    finally:
        termios.tcsetattr(fd, termios.TCSADRAIN, saved)
    json.dump(replies, open(sys.argv[2], "w"))


main()
