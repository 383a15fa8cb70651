"""drivetab on a pseudo-terminal whose screen follows xterm's rules: what the
screen shows is checked, not only the bytes. Backspace at the margin and
across wraps at 40 and 80 columns, Alt and modifier keys, a sequence split
60 ms apart, CR LF, stop and continue, and the terminal settings around each
signal that ends the program.

usage: screen_test.py <drivetab binary> <scratch folder>
"""
import json
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pyte  # noqa: E402
from xterm_screen import Session, XtermScreen  # noqa: E402

BIN, WORK = sys.argv[1], sys.argv[2]
PROMPT = "    Enter ROM Image (64KB) Filename: "
failures = []


def check(ok, what, session=None):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)
        if session is not None:
            print("---- screen ----\n" + session.text() + "\n----")


def run(name, test):
    try:
        test()
    except AssertionError as e:
        check(False, "%s: %s" % (name, e))


# --- The screen model against the recording of real xterm.
def xterm_model():
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "xterm_margin.json")) as f:
        recording = json.load(f)
    for probe in recording["probes"]:
        screen = XtermScreen(10, 6)
        replies = []
        screen.write_process_input = replies.append
        stream = pyte.Stream(screen)
        # Raw mode in the recording: a line feed does not return the carriage.
        stream.feed("\x1b[H\x1b[2J\x1b[3;1H" + probe["sent"] + "\x1b[6n")
        check(replies == [probe["reply"]],
              "model %s: reply %r, xterm %r" % (probe["name"], replies, probe["reply"]))
        shown = [line.rstrip() for line in screen.display]
        check(shown == [line.rstrip() for line in probe["screen"]],
              "model %s: screen %r, xterm %r" % (probe["name"], shown, probe["screen"]))


def open_name_prompt(s):
    s.wait_text("BIOS Size:")
    s.send("2")
    s.wait_text("Source of BIOS Image:")
    s.send("F")
    s.wait_text("[y/n] ?")
    s.send("N")
    s.wait_text("Filename:")
    s.wait_cursor(len(PROMPT) + 1)


def cells_after_prompt(s):
    """The screen's cells from the prompt's row on, as one string."""
    lines = s.lines()
    row = max(i for i, line in enumerate(lines) if "Filename:" in line)
    return "".join(lines[row:])[len(PROMPT):]


def type_name(s, keys):
    """Types keys one at a time, each waiting for its echo or erase."""
    held = ""
    for key in keys:
        if key == "\b":
            held = held[:-1]
        else:
            held += key
        s.send(b"\x7f" if key == "\b" else key)
        s.wait(lambda: cells_after_prompt(s).rstrip() == held, "the name %r on screen" % held)
    return held


# --- Backspace: the screen always shows exactly the name that is held.
def backspace(columns):
    first = columns - len(PROMPT)  # room on the prompt's row
    cases = {
        "margin": "n" * (first - 1) + "." + "b" + "\bX",
        "one wrap": "a" * first + "bcd" + "\b" * 5 + "Q",
        "two wraps": "w" * (first + columns + 2) + "\b" * (columns + 6) + "Z",
        "all": "e" * (first + 3) + "\b" * (first + 3) + "new",
        "at the margin twice": "m" * first + "\b" + "X" + "\b" + "Y",
    }
    for name, keys in cases.items():
        s = Session(BIN, WORK, columns)
        try:
            open_name_prompt(s)
            held = type_name(s, keys)
            shown = cells_after_prompt(s)
            check(shown.rstrip() == held and shown[len(held):].strip() == "",
                  "%d columns, %s: screen %r, name %r" % (columns, name, shown.rstrip(), held), s)
            s.send("\r")
            s.wait_text("Not Found")
            joined = "".join(s.lines())
            check("'%s' Not Found" % held in joined,
                  "%d columns, %s: the program holds another name" % (columns, name), s)
            s.send(b"\x03")
            s.end()
        finally:
            s.close()


# --- Alt and modifier keys as DOS gives them.
def alt_at_size_menu():
    s = Session(BIN, WORK, 80)
    try:
        s.wait_text("BIOS Size:")
        s.send("\x1b2")  # Alt+2: 00h, then 79h; the menu takes neither
        s.wait_text("BIOS Size:", 3)
        time.sleep(0.3)
        check(s.proc.poll() is None, "Alt+2 ended the program", s)
        s.send("\x1b")
        time.sleep(0.05)
        s.send("\x1b")  # two Escs apart: back from nothing, then quit
        check(s.end() == 0, "Esc did not end the program with 0", s)
        check(s.text().count("BIOS Size:") == 3, "Esc wrote a prompt", s)
    finally:
        s.close()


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
    ]
    s = Session(BIN, WORK, 100)
    try:
        open_name_prompt(s)
        held = ""
        for sent, added in keys:
            s.send(sent)
            held += added
            # A key that adds nothing is followed by one that does, so the
            # screen settles before the next check.
            s.send("z")
            held += "z"
            s.wait(lambda: cells_after_prompt(s).rstrip() == held, "%r after %r" % (held, sent))
        # Keypad Enter ends the name.
        s.send("\x1bOM")
        s.wait_text("'%s' Not Found" % held)
        s.send(b"\x03")
        s.end()
    finally:
        s.close()


# --- A sequence whose bytes arrive 60 ms apart is still one key; Esc and a
# key 60 ms apart are two keys.
def split_sequences():
    s = Session(BIN, WORK, 80)
    try:
        open_name_prompt(s)
        for parts in (["\x1b[1", "5~"], ["\x1b", "[A"], ["\x1b", "O", "P"]):
            for i, part in enumerate(parts):
                if i:
                    time.sleep(0.06)
                s.send(part)
        s.send("\r")
        s.wait_text("'?H;' Not Found")
        s.wait_text("Source of BIOS Image:", 2)
        s.send("\x1b")
        time.sleep(0.06)
        s.send("2")
        s.wait_text("Source of BIOS Image:", 3)
        check(s.text().count("BIOS Size:") == 2, "Esc and 2 apart were not two keys", s)
        s.send(b"\x03")
        s.end()
    finally:
        s.close()


# --- CR LF together is one Enter.
def cr_lf():
    s = Session(BIN, WORK, 80)
    try:
        open_name_prompt(s)
        s.send("ab\r\n")
        s.wait_text("'ab' Not Found")
        s.wait_text("Source of BIOS Image:", 2)
        time.sleep(0.3)
        check(s.text().count("Source of BIOS Image:") == 2, "CR LF counted twice", s)
        s.send(b"\x03")
        s.end()
    finally:
        s.close()


# --- Stopped from outside, the terminal is the user's; continued, it is raw
# again and the program goes on at the same prompt.
def stop_and_continue():
    s = Session(BIN, WORK, 80)
    try:
        open_name_prompt(s)
        s.send("ab")
        s.wait(lambda: cells_after_prompt(s).rstrip() == "ab", "ab")
        check(s.is_raw(), "not raw while running")
        for stop in (signal.SIGTSTP, signal.SIGSTOP):
            os.kill(s.proc.pid, stop)
            s.wait(lambda: s.state() == "T", "the program stopped")
            if stop == signal.SIGTSTP:
                check(s.settings() == s.settings_before,
                      "terminal settings while stopped differ from the user's")
            os.kill(s.proc.pid, signal.SIGCONT)
            s.wait(lambda: s.state() != "T" and s.is_raw(), "raw mode after SIGCONT")
        s.send("c\x7fd")
        s.wait(lambda: cells_after_prompt(s).rstrip() == "abd", "abd after continuing")
        s.send("\r")
        s.wait_text("'abd' Not Found")
        s.send(b"\x03")
        check(s.end() == 255, "Ctrl-C after continuing did not end with 255")
        check(s.settings_after == s.settings_before, "terminal settings changed")
    finally:
        s.close()


# --- Each signal that ends the program restores the terminal first.
def ending_signals():
    names = ["SIGALRM", "SIGUSR1", "SIGUSR2", "SIGXCPU", "SIGTRAP", "SIGSYS", "SIGVTALRM",
             "SIGPROF", "SIGIO", "SIGPWR", "SIGRTMIN", "SIGRTMAX", "SIGTERM", "SIGHUP"]
    for name in names:
        number = getattr(signal, name)
        s = Session(BIN, WORK, 80)
        try:
            open_name_prompt(s)
            check(s.is_raw(), "%s: not raw while running" % name)
            os.kill(s.proc.pid, number)
            status = s.end()
            check(status == -number, "%s: status %r, expected the signal" % (name, status))
            check(s.settings_after == s.settings_before,
                  "%s: terminal settings changed" % name)
        finally:
            s.close()


# --- A signal ignored by the parent stays ignored.
def ignored_signal():
    previous = signal.signal(signal.SIGUSR1, signal.SIG_IGN)
    try:
        s = Session(BIN, WORK, 80)
    finally:
        signal.signal(signal.SIGUSR1, previous)
    try:
        open_name_prompt(s)
        os.kill(s.proc.pid, signal.SIGUSR1)
        s.send("ok")
        s.wait(lambda: cells_after_prompt(s).rstrip() == "ok", "the program still running")
        s.send(b"\x03")
        check(s.end() == 255, "ignored SIGUSR1 ended the program")
    finally:
        s.close()


run("xterm model", xterm_model)
for width in (40, 80):
    run("backspace %d" % width, lambda: backspace(width))
run("alt at size menu", alt_at_size_menu)
run("keys in a name", keys_in_a_name)
run("split sequences", split_sequences)
run("cr lf", cr_lf)
run("stop and continue", stop_and_continue)
run("ending signals", ending_signals)
run("ignored signal", ignored_signal)

if failures:
    print("%d check(s) failed" % len(failures))
    sys.exit(1)
print("all screen checks passed")
