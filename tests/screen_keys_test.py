"""drivetab on a pseudo-terminal whose screen follows xterm's rules: keys as
a terminal sends them. Alt and modifier keys, a sequence split 60 ms
apart, CR LF, Esc alone and how soon it acts, and Backspace as 7Fh and 08h.

usage: screen_keys_test.py <drivetab binary> <scratch folder>
"""
import os
import sys
import time

# No compiled modules left in the checkout, which is not the tests' to write.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_harness import (PtySession, SOURCE_ROW, check, name_cells,  # noqa: E402
                              name_not_found, open_name_prompt, refusal, run, summary)

BIN, WORK = sys.argv[1], sys.argv[2]


# --- Alt and modifier keys as DOS gives them.
def alt_at_size_menu():
    with PtySession(BIN, WORK, 80) as s:
        s.wait_text("BIOS Size:")
        s.send("\x1b2")  # Alt+2: 00h, then 79h; the menu takes neither
        s.wait_text("BIOS Size:", 3)
        s.send("\x1b\x1b[11~")  # rxvt-unicode's Alt+F1: 00h, then 68h
        s.wait_text("BIOS Size:", 5)
        time.sleep(0.3)
        check(s.proc.poll() is None, "Alt+2 or Alt+F1 ended the program", s)
        s.send("\x1b")
        time.sleep(0.05)
        s.send("\x1b")  # two Escs apart: back from nothing, then quit
        check(s.end() == 0, "Esc did not end the program with 0", s)
        check(s.text().count("BIOS Size:") == 5, "Esc wrote a prompt", s)


def keys_in_a_name():
    # Each key's DOS scan code, where printable, is added to the name.
    keys = [
        ("\x1b1", "x"),            # Alt+1: 78h
        ("\x1bq", ""),             # Alt+Q: 10h, not printable
        ("\x1b[1;2P", "T"),        # Shift+F1: 54h
        ("\x1b[1;5P", "^"),        # Ctrl+F1: 5Eh
        ("\x1b[1;3P", "h"),        # Alt+F1: 68h
        ("\x1b[1;2R", "V"),        # Shift+F3: 56h
        ("\x1b[1;5D", "s"),        # Ctrl+Left: 73h
        ("\x1b[1;5C", "t"),        # Ctrl+Right: 74h
        ("\x1b[1;5F", "u"),        # Ctrl+End: 75h
        ("\x1b[6;5~", "v"),        # Ctrl+PgDn: 76h
        ("\x1b[1;5H", "w"),        # Ctrl+Home: 77h
        ("\x1b[1;5A", ""),         # Ctrl+Up: 8Dh
        ("\x1b[Z", ""),            # Shift+Tab: 0Fh
        ("\x1b[25~", "T"),         # the Linux console's Shift+F1
        ("\x1b[11^", "^"),         # rxvt's Ctrl+F1
        ("\x1b[7^", "w"),          # rxvt's Ctrl+Home
        ("\x1b[2$", "R"),          # rxvt's Shift+Insert: plain Insert, 52h
        ("\x1bOd", "s"),           # rxvt's Ctrl+Left
        ("\x1bOq", "1"),           # keypad 1, application mode
        ("\x1bOk", "+"),           # keypad +
        ("\x1b[E", "L"),           # keypad 5: 4Ch
        # rxvt-unicode and PuTTY send Alt as Esc before the key's sequence.
        ("\x1b\x1b[11~", "h"),      # Alt+F1: 68h
        ("\x1b\x1b[21~", "q"),      # Alt+F10: 71h
        ("\x1b\x1b[A", ""),         # Alt+Up: 98h
        ("\x1b\x1b[7~", ""),        # rxvt-unicode's Alt+Home: 97h
        ("\x1b\x1b[1~", ""),        # PuTTY's Alt+Home: 97h
        ("\x1b\x1b[Z", ""),         # Alt+Shift+Tab: 0Fh, as without Alt
    ]
    with PtySession(BIN, WORK, 100) as s:
        open_name_prompt(s)
        held = ""
        for sent, added in keys:
            s.send(sent)
            held += added
            # A key that adds nothing is followed by one that does, so the
            # screen settles before the next check.
            s.send("z")
            held += "z"
            s.wait(lambda: name_cells(s) == held, "%r after %r" % (held, sent))
        # Keypad Enter ends the name.
        s.send("\x1bOM")
        s.wait_text(refusal("FILE_NOT_FOUND", held))
        s.send(b"\x03")
        s.end()


# --- A sequence whose bytes arrive 60 ms apart is still one key, also with
# each byte apart; after one cut short by the wait (CUT_OFF: nothing more
# for longer), which names no key, the next key's bytes are awaited again.
# Esc and a key 60 ms apart are two keys; Esc and then, while its wait
# runs, Alt+F (Esc and f in one write) are Esc and Alt+F, not two Escs.
CUT_OFF = 0.3


def split_sequences():
    with PtySession(BIN, WORK, 80) as s:
        open_name_prompt(s)
        for parts in (["\x1b[1", "5~"], ["\x1b", "[A"], ["\x1b", "[", "A"], ["\x1b", "O", "P"],
                      ["\x1b[1", CUT_OFF, "\x1b", "[A"]):
            for i, part in enumerate(parts):
                if part == CUT_OFF:
                    continue
                if i:
                    time.sleep(CUT_OFF if parts[i - 1] == CUT_OFF else 0.06)
                s.send(part)
        s.send("\r")
        s.wait_text(refusal("FILE_NOT_FOUND", "?HH;H"))
        s.wait_text("Source of BIOS Image:", 2)
        s.send("\x1b")
        time.sleep(0.06)
        s.send("2")
        s.wait_text("Source of BIOS Image:", 3)
        check(s.text().count("BIOS Size:") == 2, "Esc and 2 apart were not two keys", s)
        s.send("\x1b")
        time.sleep(0.02)
        s.send("\x1bf")
        # Back at the size menu, whose prompt 00h and 21h (F) each write again.
        s.wait_text("BIOS Size:", 5)
        s.send(b"\x03")
        check(s.end() == 255, "Esc and Alt+F did not leave the program at the size menu", s)


# --- CR LF together is one Enter.
def cr_lf():
    with PtySession(BIN, WORK, 80) as s:
        open_name_prompt(s)
        s.send("ab\r\n")
        s.wait_text(refusal("FILE_NOT_FOUND", "ab"))
        s.wait_text("Source of BIOS Image:", 2)
        time.sleep(0.3)
        check(s.text().count("Source of BIOS Image:") == 2, "CR LF counted twice", s)
        s.send(b"\x03")
        s.end()


# --- Esc alone cancels the name prompt and leaves the source and size
# menus; two Escs in one write with nothing after them are two Escs, not Alt
# with a key.
def esc_alone():
    for together in (False, True):
        with PtySession(BIN, WORK, 80) as s:
            open_name_prompt(s)
            if together:
                s.send("\x1b\x1b")
            else:
                s.send("\x1b")
                s.wait_text("Source of BIOS Image:", 2)
                s.send("\x1b")
            s.wait_text("BIOS Size:", 2)
            s.send("\x1b")
            what = "Esc Esc in one write" if together else "Esc alone"
            check(s.end() == 0, "%s: Esc did not end the program with 0" % what, s)
            check(refusal("FILE_NOT_FOUND") not in s.text(), "%s: a name was looked for" % what, s)


# --- A lone Esc acts once the wait for the rest of a sequence, a tenth of a
# second, has run out: long before a second, the bound here, which is
# generous as a busy machine needs; of three tries one quick one is enough.
def esc_at_once():
    with PtySession(BIN, WORK, 80) as s:
        s.wait_text("BIOS Size:")
        took = []
        for attempt in range(1, 4):
            s.send("2")
            s.wait_text("Source of BIOS Image:", attempt)
            s.wait_cursor(len(SOURCE_ROW) + 1)
            start = time.monotonic()
            s.send("\x1b")
            s.wait_text("BIOS Size:", attempt + 1)
            took.append(time.monotonic() - start)
            if took[-1] < 1.0:
                break
        check(min(took) < 1.0, "a lone Esc acted only after %s seconds" %
              ", ".join("%.2f" % t for t in took), s)
        s.send(b"\x03")
        s.end()


# --- Backspace erases on screen whether the terminal sends 7Fh or 08h, also
# among other keys in one write.
def backspace_forms():
    cases = [
        ("7Fh", [b"abx", b"\x7f"], "ab"),
        ("08h", [b"abx", b"\x08"], "ab"),
        ("in one write", [b"qrx\x7fst"], "qrst"),
    ]
    for name, writes, held in cases:
        with PtySession(BIN, WORK, 80) as s:
            open_name_prompt(s)
            for i, data in enumerate(writes):
                if i:
                    s.wait(lambda: name_cells(s) == writes[0].decode(), "%s: the name typed" % name)
                s.send(data)
            s.wait(lambda: name_cells(s) == held, "%s: %r on screen" % (name, held))
            name_not_found(s, held)


run("alt at size menu", alt_at_size_menu)
run("keys in a name", keys_in_a_name)
run("split sequences", split_sequences)
run("cr lf", cr_lf)
run("esc alone", esc_alone)
run("esc at once", esc_at_once)
run("backspace forms", backspace_forms)

summary("screen keys")
