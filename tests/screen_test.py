"""drivetab on a pseudo-terminal whose screen follows xterm's rules: what the
screen shows is checked, not only the bytes. Backspace at the margin and
across wraps at 40 and 80 columns, UTF-8 names, Tab completion, Alt and
modifier keys, a sequence split 60 ms apart, Esc alone and how soon it
acts, Backspace as 7Fh and 08h, CR LF, stop and continue, resizes at a
menu and at the question, the suspend key among other keys and set
otherwise or unset, the ancestors that tell whether a stop can be made,
and the terminal settings around each signal that ends the program.

usage: screen_test.py <drivetab binary> <scratch folder>
"""
import json
import os
import pwd
import signal
import subprocess
import sys
import termios
import time

# No compiled modules left in the checkout, which is not the tests' to write.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pyte  # noqa: E402
from terminal_harness import (PROMPT, SIZE_ROW, SOURCE_ROW, PtySession, Skip,  # noqa: E402
                              check, check_restored, dialogue_text, on_screen, open_name_prompt,
                              run, summary)
from xterm_screen import XtermScreen  # noqa: E402

BIN, WORK = sys.argv[1], sys.argv[2]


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
        s.wait(lambda: name_cells(s) == held, "the name %r on screen" % held)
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
        with PtySession(BIN, WORK, columns) as s:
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


# --- The model's wide characters against what xterm 379 showed for them
# (xterm -u8, 10 columns): the row and column of the cursor, and rows 3-4.
def wide_model():
    probes = [
        ("012345678\u4e2d", (4, 3), ["012345678", "\u4e2d"]),
        ("012345678\u4e2dx", (4, 4), ["012345678", "\u4e2dx"]),
        ("01234567\u4e2d", (3, 10), ["01234567\u4e2d", ""]),
        ("01234567\u4e2dx", (4, 2), ["01234567\u4e2d", "x"]),
        ("01234567\u4e2d\x1b[10G \x1b[10G", (3, 10), ["01234567", ""]),
        ("ab\u4e2d\b \b", (3, 4), ["ab", ""]),
        ("0123456789\u4e2d", (4, 3), ["0123456789", "\u4e2d"]),
        ("012345678\u4e2d\b\b \b", (4, 1), ["012345678", ""]),
    ]
    for sent, cursor, rows in probes:
        screen = XtermScreen(10, 6)
        pyte.Stream(screen).feed("\x1b[3;1H" + sent)
        at = (screen.cursor.y + 1, min(screen.cursor.x, 9) + 1)
        shown = [line.rstrip() for line in screen.display[2:4]]
        check(at == cursor and shown == rows,
              "model %r: %r %r, xterm %r %r" % (sent, at, shown, cursor, rows))


def name_cells(s):
    """The cells after the prompt, rows joined, as the screen shows them."""
    return cells_after_prompt(s).rstrip()


# --- UTF-8 names: each key is sent as its bytes; the screen shows the name
# held, and the program looks for exactly that name.
def utf8_names():
    i = "\u00ef"       # 2 bytes, 1 column
    wide = "\u4e2d"    # 3 bytes, 2 columns
    columns = 40
    first = columns - len(PROMPT)  # 3 columns on the prompt's row
    cases = [
        # (keys, what the cells show after each key's echo, the name held)
        ("2-byte", ["b", i, "o", "\b", "\b", "x"], "bx", "bx"),
        ("wide", ["a", wide, wide, "\b", "c"], "a" + wide + "c", "a" + wide + "c"),
        # The wide character finds one column left: it wraps whole, and
        # Backspace goes back past the empty column.
        ("wide at the margin", ["a", "b", wide, "\b", "\b", "z"], "az", "az"),
        ("wide across a wrap", ["a", "b", wide, "d"], "ab " + wide + "d", "ab" + wide + "d"),
        ("wide in the last two columns", ["a", wide, "q", "\b", "\b", "r"], "ar", "ar"),
    ]
    assert first == 3
    for name, keys, cells, held in cases:
        with PtySession(BIN, WORK, columns) as s:
            open_name_prompt(s)
            for key in keys:
                s.send(b"\x7f" if key == "\b" else key.encode("utf-8"))
            s.send(b"\x00")  # Ctrl-Space adds nothing; its echo-free read settles the keys
            s.wait(lambda: name_cells(s) == cells, "%s: the cells %r" % (name, cells))
            s.send("\r")
            s.wait_text("Not Found")
            check("'%s' Not Found" % held in "".join(s.lines()),
                  "%s: the program holds another name" % name, s)
            s.send(b"\x03")
            s.end()


# --- Tab completion in a folder of the scratch folder.
def completion_folder():
    folder = os.path.join(WORK, "tab")
    os.makedirs(os.path.join(folder, "roms"), exist_ok=True)
    for name in ("sample64.bin", "sample64.even", "sample32.bin", "my bios.bin", ".hidden",
                 "roms/bios.bin"):
        open(os.path.join(folder, name), "w").close()


def completion():
    completion_folder()
    cases = [
        ("unique", "tab/my\t", "tab/my bios.bin"),
        ("common prefix", "tab/s\t", "tab/sample"),
        ("a folder", "tab/r\t", "tab/roms/"),
        ("into the folder", "tab/r\tb\t", "tab/roms/bios.bin"),
        ("no match", "tab/x\t", "tab/x"),
        ("dot-files for a dot", "tab/.h\t", "tab/.hidden"),
        ("dot-files hidden", "tab/\t\tm\t", "tab/my bios.bin"),
        ("a name with spaces", "tab/my b\t", "tab/my bios.bin"),
    ]
    for name, keys, shown in cases:
        with PtySession(BIN, WORK, 80) as s:
            open_name_prompt(s)
            for key in keys:
                s.send(key)
            s.wait(lambda: name_cells(s) == shown, "%s: %r on screen" % (name, shown))
            s.send("\r")
            s.wait_text("Too Short" if shown.endswith("n") else "Not Found")
            check("'%s'" % shown in "".join(s.lines()), "%s: the program holds another name" % name, s)
            s.send(b"\x03")
            s.end()


def completion_list():
    completion_folder()
    # 44 columns: the prompt and "sample" fit on one row, two matches on one.
    with PtySession(BIN, os.path.join(WORK, "tab"), 44) as s:
        open_name_prompt(s)
        s.send("sam\t")
        s.wait(lambda: name_cells(s) == "sample", "the common prefix")
        s.send("\t")
        # The matches below, down the columns; then the prompt again.
        s.wait(lambda: [line.rstrip() for line in s.lines()].count(PROMPT + "sample") == 2,
               "the prompt and the name again")
        lines = [line.rstrip() for line in s.lines()]
        row = lines.index(PROMPT + "sample")
        check(lines[row + 1:row + 3] == ["sample32.bin   sample64.even", "sample64.bin"],
              "the list: %r" % lines[row + 1:row + 3], s)
        check(lines[row + 3] == PROMPT + "sample", "the prompt again: %r" % lines[row + 3], s)
        s.wait_cursor(len(PROMPT + "sample") + 1)
        # The name goes on from the new line, and Backspace erases there,
        # across the wrap too.
        s.send("64.eb" + "\x7f" * 5 + "64.b\t")
        s.wait(lambda: name_cells(s) == "sample64.bin", "completed after the list")
        s.send("\r")
        s.wait_text("'sample64.bin' Too Short")
        s.send(b"\x03")
        s.end()


# --- ~/ in the name: from the home folder (the password database's), up to
# the root and down to the scratch folder.
def completion_home():
    completion_folder()
    try:
        home = pwd.getpwuid(os.getuid()).pw_dir
    except KeyError:
        home = ""
    if not home or not os.path.exists(home):
        raise Skip("the user's home folder does not exist")
    home = os.path.realpath(home)
    up = "~/" + "../" * home.strip("/").count("/") + ("../" if home != "/" else "")
    typed = up + os.path.realpath(WORK).lstrip("/") + "/tab/ro"
    with PtySession(BIN, WORK, 200) as s:
        open_name_prompt(s)
        s.send(typed + "\tbi\t")
        expected = typed[:-2] + "roms/bios.bin"
        s.wait(lambda: name_cells(s) == expected, "%r completed" % expected)
        s.send("\r")
        s.wait_text("'%s' Too Short" % expected)
        s.send(b"\x03")
        s.end()


# --- Names shown safely: a name whose bytes are an escape sequence is
# completed, listed and named in a message without the terminal acting on
# it; its control is shown as '?', and Backspace erases it whole.
def hostile_names():
    folder = os.path.join(WORK, "evil")
    os.makedirs(folder, exist_ok=True)
    for name in (b"z\x1b[41mRED", b"z\x1b[41mRED2"):
        open(os.path.join(os.fsencode(folder), name), "w").close()

    def plain(s):
        with s.lock:
            cursor = s.screen.cursor.attrs
            cells = [cell for row in s.screen.buffer.values() for cell in row.values()]
        return cursor.bg == "default" and all(cell.bg == "default" for cell in cells)

    with PtySession(BIN, WORK, 80) as s:
        open_name_prompt(s)
        s.send("evil/z\t")
        s.wait(lambda: name_cells(s) == "evil/z?[41mRED", "the completed name, shown inert")
        s.send("\t")  # the list of both
        s.wait(lambda: [line.rstrip() for line in s.lines()].count(PROMPT + "evil/z?[41mRED") == 2,
               "the list and the prompt again")
        check("z?[41mRED   z?[41mRED2" in s.text(), "the list shows the names inert", s)
        s.send("\x7f" * 8)  # RED, m, 1, 4, [ and the control
        s.wait(lambda: name_cells(s) == "evil/z", "the control erased whole")
        s.send("\t\r")
        s.wait_text("'evil/z?[41mRED' Too Short")
        check(plain(s), "a name changed the terminal's colours", s)
        s.send(b"\x03")
        s.end()


# --- A name is bytes: a byte that starts no UTF-8 character is shown as '?'
# in one column, and Backspace takes it back; a combining mark goes with the
# character it is drawn over.
def bytes_and_marks():
    cases = [
        # (bytes sent, the cells then, the name the message shows)
        ("Latin-1", [b"b", b"\xef", b"o", b"s"], "b?os", "b?os"),
        ("byte taken back", [b"b", b"\xef", b"\x7f", b"x"], "bx", "bx"),
        ("mark taken with its character", [b"x", b"e", "\u0301".encode(), b"\x7f"], "x", "x"),
        # pyte keeps a mark with its cell, which shows it composed.
        ("mark kept", [b"x", b"e", "\u0301".encode()], "x\u00e9", "x\u00e9"),
        # A bidirectional control is shown inert, in a column of its own.
        ("bidi control", [b"a", "\u202e".encode(), b"b"], "a?b", "a?b"),
        ("bidi control taken back", [b"a", "\u2067".encode(), b"\x7f", b"x"], "ax", "ax"),
    ]
    for name, keys, cells, held in cases:
        with PtySession(BIN, WORK, 80) as s:
            open_name_prompt(s)
            for key in keys:
                s.send(key)
            s.send(b"\x00")  # adds nothing; its echo-free read settles the keys
            s.wait(lambda: name_cells(s) == cells, "%s: the cells %r" % (name, cells))
            s.send("\r")
            s.wait_text("'%s' Not Found" % held)
            s.send(b"\x03")
            s.end()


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
        s.wait_text("'%s' Not Found" % held)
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
        s.wait_text("'?HH;H' Not Found")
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
        s.wait_text("'ab' Not Found")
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
            check("Not Found" not in s.text(), "%s: a name was looked for" % what, s)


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
            s.send("\r")
            s.wait_text("'%s' Not Found" % held)
            s.send(b"\x03")
            s.end()


def rows_with(s, text):
    return sum(1 for line in s.lines() if line.rstrip() == text)


# --- Stopped from outside, the terminal is the user's; continued, it is raw
# again, and the prompt with the name so far is written again on a new line.
# Settings changed while stopped are the user's from then on; a terminal
# set back to normal mode during a stop the program could not see coming
# (SIGSTOP) is made raw again.
def stop_and_continue():
    with PtySession(BIN, WORK, 80) as s:
        open_name_prompt(s)
        s.send("ab")
        s.wait(lambda: name_cells(s) == "ab", "ab")
        check(s.is_raw(), "not raw while running")
        changed = s.settings_before
        for number, stop in enumerate((signal.SIGTSTP, signal.SIGTSTP, signal.SIGSTOP), 1):
            times = number + 1  # the prompts shown after it
            os.kill(s.proc.pid, stop)
            s.wait(lambda: s.state() == "T", "the program stopped")
            if stop == signal.SIGTSTP:
                check(s.settings() == changed,
                      "stop %d: terminal settings while stopped differ from the user's" % number)
                if number == 1:
                    subprocess.run(["stty", "-F", s.tty, "intr", "^X"], check=True)
                    changed = s.settings()
            else:
                subprocess.run(["stty", "-F", s.tty, "icanon", "echo", "isig", "icrnl"],
                               check=True)
            os.kill(s.proc.pid, signal.SIGCONT)
            s.wait(lambda: s.state() != "T" and s.is_raw(), "raw mode after SIGCONT")
            s.wait(lambda: rows_with(s, PROMPT + "ab") == times,
                   "the prompt and the name written again after stop %d" % number)
            s.wait_cursor(len(PROMPT + "ab") + 1)
        s.send("c\x7fd")
        s.wait(lambda: name_cells(s) == "abd", "abd after continuing")
        s.send("\r")
        s.wait_text("'abd' Not Found")
        s.send(b"\x03")
        check(s.end() == 255, "Ctrl-C after continuing did not end with 255")
        check_restored("the settings of the stop", changed, s.settings_after)


def stopped_and_continued(s, what):
    """Waits for the program's stop (by its own suspend key) and continues
    its job, as fg would."""
    s.wait(lambda: s.state() == "T", "%s: the program stopped" % what)
    s.continue_job()
    s.wait(lambda: s.state() != "T" and s.is_raw(), "%s: raw mode after the continue" % what)


# --- The suspend key, sent in one read with the keys around it. Where a
# stop can be made: the keys after it go with the stop, in a name and in a
# number alike, and the number typed goes on after the continue; the key
# is the user's own (stty susp) or none at all. Where none can be made
# (an orphaned group), the key does nothing and the keys after it count,
# each once, and an Esc read before it stays Esc alone.
def suspend_key():
    cases = [
        # (what, stty settings, a stop can be made, the keys in one write,
        # whether it stops, the name then held)
        ("keys after it dropped", None, True, b"ab\x1acd", True, "ab"),
        ("the user's own key", ["susp", "^Y"], True, b"ab\x19cd", True, "ab"),
        ("Ctrl-Z no key of the user's", ["susp", "^Y"], True, b"a\x1ab", False, "ab"),
        ("no suspend key: NUL", ["susp", "undef"], True, b"a\x00b\x1ac", False, "abc"),
        ("no stop can be made", None, False, b"a\x1ab\x1a\x1ac", False, "abc"),
    ]
    for what, settings, can_stop, keys, stops, held in cases:
        with PtySession(BIN, WORK, 80, controlling=not can_stop, stty_args=settings) as s:
            open_name_prompt(s)
            s.send(keys)
            if stops:
                stopped_and_continued(s, what)
                s.wait(lambda: rows_with(s, PROMPT + held) == 2,
                       "%s: the prompt and the name again" % what)
            # Enter in a read of its own; the message names the name held.
            s.wait(lambda: name_cells(s) == held, "%s: the name %r" % (what, held))
            check(stops or s.shown().count(PROMPT.encode()) == 1,
                  "%s: the prompt written again" % what, s)
            s.send("\r")
            s.wait_text("'%s' Not Found" % held)
            s.send(b"\x03")
            check(s.end() == 255, "%s: Ctrl-C did not end with 255" % what)
            s.restored(what)


def suspend_key_in_a_number():
    field = "    Cylinder [306] = "
    with PtySession(BIN, WORK, 80) as s:
        open_name_prompt(s)
        s.send("sample64.bin\r")
        s.wait_text("Edit Hard Disk Table:")
        s.send("e")
        s.wait_text("(1 - 63):")
        s.send("1\r")
        s.wait_text(field)
        s.send("30\x1a4")
        stopped_and_continued(s, "a number")
        s.wait(lambda: rows_with(s, field + "30") == 2, "the number again")
        s.send("7")
        s.wait(lambda: rows_with(s, field + "307") == 1, "the number gone on")
        s.send("\r")
        s.wait_text("Head [4] = ")
        s.send(b"\x03")
        s.end()


def esc_then_suspend_key():
    with PtySession(BIN, WORK, 80, controlling=True) as s:
        s.wait_text("BIOS Size:")
        s.wait_cursor(len(SIZE_ROW) + 1)
        s.send("\x1b")
        # Read by the program alone, which awaits the rest of a sequence: what
        # follows comes in a read of its own. (Sent later than the tenth of a
        # second of that wait, on a busy machine, the Esc has acted alone
        # already, and the case shows nothing.)
        end = time.monotonic() + 5
        while not s.awaiting_more() and time.monotonic() < end:
            pass
        s.send("\x1ax")
        check(s.end() == 0, "Esc, then the suspend key and x, did not quit", s)


# --- Whether a stop can be made is told by the chain of ancestors in the
# program's group: a parent whose name holds ")" and figures is read from
# its last ")", and a chain of three ancestors in an orphaned group is
# followed to its top.
def job_control_ancestors():
    nest = os.path.join(WORK, "nest")
    with open(nest, "w") as f:
        f.write('#!/bin/bash\n"$@"\nexit $?\n')
    os.chmod(nest, 0o755)
    named = ["bash", "-c", 'printf %s "$0" > /proc/self/comm; "$@"; exit $?', "a) S 99999999 b"]
    cases = [
        # (what, wrapper, controlling (orphaned), whether the key stops it,
        # the name held)
        ("a parent named with ')'", named, False, True, "ab"),
        ("three ancestors, orphaned", [nest, nest, nest], True, False, "abc"),
    ]
    for what, wrapper, orphaned, stops, held in cases:
        with PtySession(BIN, WORK, 80, controlling=orphaned, wrapper=wrapper) as s:
            open_name_prompt(s)
            s.send(b"ab\x1ac" if not stops else b"ab\x1acd")
            if stops:
                stopped_and_continued(s, what)
                s.wait(lambda: rows_with(s, PROMPT + "ab") == 2, "%s: the prompt again" % what)
            s.wait(lambda: name_cells(s) == held, "%s: the name %r" % (what, held))
            s.send("\r")
            s.wait_text("'%s' Not Found" % held)
            s.send(b"\x03")
            check(s.end() == 255, "%s: Ctrl-C did not end with 255" % what)


# --- At a menu, a continue writes the menu's prompt again on the next row,
# with no blank row before it (the prompt begins with its own line feed),
# also when the window was resized during the stop: one event, one prompt.
def continue_at_a_menu():
    question = dialogue_text("SPLIT_QUESTION").lstrip("\n")
    cases = [
        # (what, keys to the menu with the text each brings, the menu's row,
        # the width set while stopped, a key it takes then, with its text)
        ("the split question", [("2", SOURCE_ROW), ("F", question)], question, None,
         ("n", "Filename:")),
        ("the size menu, resized while stopped", [], SIZE_ROW, 100, ("2", SOURCE_ROW)),
    ]
    for what, keys, row, width, (key, text) in cases:
        with PtySession(BIN, WORK, 80) as s:
            s.wait_text("BIOS Size:")
            for before, after in keys:
                s.send(before)
                s.wait_text(after.rstrip())
            s.wait_cursor(len(row) + 1)
            os.kill(s.proc.pid, signal.SIGTSTP)
            s.wait(lambda: s.state() == "T", "%s: the program stopped" % what)
            if width is not None:
                s.resize(width)
            os.kill(s.proc.pid, signal.SIGCONT)
            s.wait(lambda: rows_with(s, row.rstrip()) == 2, "%s: the prompt again" % what)
            s.wait_cursor(len(row) + 1)
            lines = [line.rstrip() for line in s.lines()]
            at = s.cursor()[0]
            check(lines[at] == row.rstrip() and lines[at - 1] == row.rstrip(),
                  "%s: the prompt again is not right below it: %r" % (what, lines[at - 2:at + 1]),
                  s)
            s.send(key)
            s.wait_text(text.rstrip())
            s.send(b"\x03")
            check(s.end() == 255, "%s: Ctrl-C did not end with 255" % what)


# --- A change of width while a name is typed writes the prompt and the
# name again on a new line, so Backspace then erases exactly, whether the
# name wrapped or filled its rows to the last column. A change of height
# alone moves no row and writes nothing.
def resize_redraws():
    letters = "abcdefghijklmnopqrstuvwxyz0123456789"
    cases = [
        # (what, columns, the name's length, columns after, rows after, Backspaces)
        ("widened", 60, 120, 80, 24, 40),
        ("narrowed", 80, 120, 50, 24, 40),
        ("one row filled, narrowed", 60, 60 - len(PROMPT), 50, 24, 5),
        ("two rows filled, widened", 60, 120 - len(PROMPT), 80, 24, 10),
        ("two rows filled, narrowed", 60, 120 - len(PROMPT), 45, 24, 30),
        ("higher only", 60, 120, 60, 30, 40),
    ]
    for what, columns, length, after, rows, back in cases:
        name = (letters * 4)[:length]
        prompts = 2 if after != columns else 1
        with PtySession(BIN, WORK, columns) as s:
            open_name_prompt(s)
            s.send(name)
            s.wait(lambda: name_cells(s) == name, "%s: the name" % what)
            s.resize(after, rows)
            s.wait(lambda: sum("Filename:" in line for line in s.lines()) == prompts,
                   "%s: the prompt %d time(s)" % (what, prompts))
            s.wait(lambda: name_cells(s) == name, "%s: the name again" % what)
            held = name[:-back]
            s.send(b"\x7f" * back)
            s.wait(lambda: name_cells(s) == held, "%s: %d characters left" % (what, len(held)))
            shown = cells_after_prompt(s)
            check(shown[len(held):].strip() == "", "%s: left on screen %r" % (what, shown), s)
            s.send("Z\r")
            # The message may wrap too: the rows are read as one text.
            s.wait(lambda: "Not Found" in "".join(s.lines()) and
                   "".join(s.lines()).rstrip().endswith("Esc=Prev Menu"),
                   "%s: the message and the menu" % what)
            check("'%sZ' Not Found" % held in "".join(s.lines()),
                  "%s: the program holds another name" % what, s)
            # Written by then, had the resize made the prompt again.
            check(sum("Filename:" in line for line in s.lines()) == prompts,
                  "%s: the prompt not %d time(s)" % (what, prompts), s)
            s.send(b"\x03")
            s.end()


# --- A number being typed is written again with its prompt too, after a
# change of width and after a continue.
def number_redraws():
    field = "    Cylinder [306] = "
    with PtySession(BIN, WORK, 80) as s:
        open_name_prompt(s)
        s.send("sample64.bin\r")
        s.wait_text("Edit Hard Disk Table:")
        s.send("e")
        s.wait_text("(1 - 63):")
        s.send("1\r")
        s.wait_text(field)
        s.send("30")
        s.wait(lambda: rows_with(s, field + "30") == 1, "the number")
        s.resize(60)
        s.wait(lambda: rows_with(s, field + "30") == 2, "the number again after the resize")
        os.kill(s.proc.pid, signal.SIGTSTP)
        s.wait(lambda: s.state() == "T", "the program stopped")
        os.kill(s.proc.pid, signal.SIGCONT)
        s.wait(lambda: rows_with(s, field + "30") == 3, "the number again after the continue")
        s.wait_cursor(len(field + "30") + 1)
        s.send("7\r")
        s.wait_text("Head [4] = ")
        s.send(b"\x03")
        s.end()


# --- A change of width at a menu writes its prompt again on a new line, so
# the key's echo lands after a whole prompt, however the terminal cut or
# moved the old rows; a change of height alone writes nothing.
def resize_at_a_menu():
    cases = [
        # (what, the sizes one after the other, prompts written in all)
        ("narrowed below the prompt and widened", [(20, 24), (80, 24)], 3),
        ("higher only", [(80, 30)], 1),
    ]
    for what, sizes, prompts in cases:
        with PtySession(BIN, WORK, 80) as s:
            s.wait_text("BIOS Size:")
            s.send("2")
            s.wait_text(SOURCE_ROW.rstrip())
            s.wait_cursor(len(SOURCE_ROW) + 1)
            for number, (columns, rows) in enumerate(sizes, 2):
                s.resize(columns, rows)
                if prompts > 1:
                    s.wait_output(on_screen(dialogue_text("SOURCE_MENU")), number)
            s.wait_cursor(len(SOURCE_ROW) + 1)
            s.send("f")
            s.wait_text("[y/n] ?")
            lines = [line.rstrip() for line in s.lines()]
            at = s.cursor()[0]
            check(lines[at - 1] == SOURCE_ROW + "f",
                  "%s: the echo after the prompt: %r" % (what, lines[at - 1]), s)
            check(s.shown().count(on_screen(dialogue_text("SOURCE_MENU"))) == prompts,
                  "%s: the prompt not written %d time(s)" % (what, prompts), s)
            s.send(b"\x03")
            s.end()


# --- From 100 matches on, a second Tab asks first, as bash does: y or Space
# lists them, n, Esc or Backspace writes the prompt again; other keys ring.
def many_matches():
    folder = os.path.join(WORK, "many")
    os.makedirs(folder, exist_ok=True)
    for i in range(100):
        open(os.path.join(folder, "f%02d" % i), "w").close()
    question = "Display all 100 possibilities? (y or n)"
    for answer, listed in (("n", False), ("\x1b", False), ("\x7f", False), ("y", True),
                           (" ", True)):
        with PtySession(BIN, WORK, 80) as s:
            open_name_prompt(s)
            s.send("many/f\t")
            s.wait(lambda: name_cells(s) == "many/f", "the name")
            s.send("\t")
            s.wait_text(question)
            s.send("x")  # rings; still the question
            s.send(answer)
            s.wait(lambda: rows_with(s, PROMPT + "many/f") == 2 and
                   s.lines()[s.cursor()[0]].rstrip() == PROMPT + "many/f",
                   "%r: the prompt again" % answer)
            lines = [line.rstrip() for line in s.lines()]
            row = s.cursor()[0]
            above = lines[row - 1]
            if listed:
                check(above.startswith("f") and "f99" in "".join(lines),
                      "%r: no list above the prompt: %r" % (answer, above), s)
            else:
                check(above == question, "%r: %r above the prompt" % (answer, above), s)
            s.send("1\r")
            s.wait_text("'many/f1' Not Found")
            s.send(b"\x03")
            s.end()


# --- The question is the prompt that waits while it is asked: after a stop
# and continue, and after a change of width, the question comes back (not
# the name's prompt), once, and its answer still counts.
def events_at_the_question():
    folder = os.path.join(WORK, "many")
    os.makedirs(folder, exist_ok=True)
    for i in range(100):
        open(os.path.join(folder, "f%02d" % i), "w").close()
    question = "Display all 100 possibilities? (y or n)"
    for what in ("stopped", "resized"):
        with PtySession(BIN, WORK, 80) as s:
            open_name_prompt(s)
            s.send("many/f\t")
            s.wait(lambda: name_cells(s) == "many/f", "%s: the name" % what)
            s.send("\t")
            s.wait_text(question)
            if what == "stopped":
                s.send(b"\x1a")
                stopped_and_continued(s, what)
            else:
                s.resize(70)
            s.wait(lambda: rows_with(s, question) == 2, "%s: the question again" % what)
            s.wait_cursor(len(question) + 1)
            check(rows_with(s, PROMPT + "many/f") == 1, "%s: the name's prompt again" % what, s)
            s.send("n")
            s.wait(lambda: rows_with(s, PROMPT + "many/f") == 2, "%s: the prompt after n" % what)
            check(rows_with(s, question) == 2, "%s: the question a third time" % what, s)
            s.send(b"\x03")
            s.end()


# --- Every way out on a terminal leaves the cursor at the start of a line
# of its own, so the shell's prompt and messages do not join the last line.
def fresh_line():
    def name_then(stop):
        def keys(s):
            open_name_prompt(s)
            s.send("ab")
            s.wait(lambda: name_cells(s) == "ab", "ab")
            stop(s)
        return keys

    def at_size_menu(s):
        s.wait_text("BIOS Size:")
        s.wait_cursor(len(SIZE_ROW) + 1)
        s.send("\x1b")

    def filled_row(s):
        # The name ends in the last column, with the wrap still pending.
        open_name_prompt(s)
        s.send("r" * (80 - len(PROMPT)))
        s.wait(lambda: name_cells(s) == "r" * (80 - len(PROMPT)), "a full row")
        os.kill(s.proc.pid, signal.SIGTERM)

    cases = [
        ("Esc at the size menu", at_size_menu, 0),
        ("Ctrl-C", name_then(lambda s: s.send(b"\x03")), 255),
        ("SIGTERM", name_then(lambda s: os.kill(s.proc.pid, signal.SIGTERM)), -signal.SIGTERM),
        ("SIGHUP", name_then(lambda s: os.kill(s.proc.pid, signal.SIGHUP)), -signal.SIGHUP),
        ("a row filled", filled_row, -signal.SIGTERM),
    ]
    for what, keys, status in cases:
        with PtySession(BIN, WORK, 80) as s:
            keys(s)
            check(s.end() == status, "%s: another exit status" % what)
            # Every byte drawn before the screen is read: the program's last
            # output may still be on its way to the screen when it has ended.
            s.all_output()
            lines = s.lines()
            last = max(i for i, line in enumerate(lines) if line.strip())
            check(s.cursor() == (last + 1, 0),
                  "%s: the cursor at %r after the last row %d" % (what, s.cursor(), last), s)


# --- Keys typed after the last Esc, once the program has stopped reading,
# are dropped with the terminal's input on the way out: the shell would
# take them as a command. The program's output is held back meanwhile, so
# it waits in its last write, past its last read.
def keys_after_the_last_esc():
    with PtySession(BIN, WORK, 80) as s:
        s.wait_text("BIOS Size:")
        s.wait_cursor(len(SIZE_ROW) + 1)
        termios.tcflow(s.slave, termios.TCOOFF)
        try:
            s.send("\x1b")
            s.wait(lambda: s.blocked_writing(1), "the program ending its last line")
            keys = "echo typed after Esc\r"
            s.send(keys)
            # Taken in by the terminal, not only on their way to it.
            s.wait(lambda: s.unread() == len(keys), "the keys in the terminal's input")
        finally:
            termios.tcflow(s.slave, termios.TCOON)
        check(s.end() == 0, "Esc did not end the program with 0", s)
        os.set_blocking(s.slave, False)
        try:
            left = os.read(s.slave, 100)
        except BlockingIOError:
            left = b""
        check(left == b"", "keys left for the shell: %r" % left)


# --- Each signal that ends the program restores the terminal first
# (SIGTERM and SIGHUP, with a shell after them, in terminal_test.py).
def ending_signals():
    names = ["SIGALRM", "SIGUSR1", "SIGUSR2", "SIGXCPU", "SIGTRAP", "SIGSYS", "SIGVTALRM",
             "SIGPROF", "SIGIO", "SIGPWR", "SIGRTMIN", "SIGRTMAX"]
    for name in names:
        number = getattr(signal, name)
        with PtySession(BIN, WORK, 80) as s:
            open_name_prompt(s)
            check(s.is_raw(), "%s: not raw while running" % name)
            os.kill(s.proc.pid, number)
            status = s.end()
            check(status == -number, "%s: status %r, expected the signal" % (name, status))
            s.restored(name)


# --- A signal ignored by the parent stays ignored.
def ignored_signal():
    previous = signal.signal(signal.SIGUSR1, signal.SIG_IGN)
    try:
        s = PtySession(BIN, WORK, 80)
    finally:
        signal.signal(signal.SIGUSR1, previous)
    with s:
        open_name_prompt(s)
        os.kill(s.proc.pid, signal.SIGUSR1)
        s.send("ok")
        s.wait(lambda: name_cells(s) == "ok", "the program still running")
        s.send(b"\x03")
        check(s.end() == 255, "ignored SIGUSR1 ended the program")


run("xterm model", xterm_model)
run("wide characters in the model", wide_model)
run("utf-8 names", utf8_names)
run("completion", completion)
run("completion list", completion_list)
run("completion from ~/", completion_home)
run("hostile names", hostile_names)
run("bytes and marks", bytes_and_marks)
for width in (40, 80):
    run("backspace %d" % width, lambda: backspace(width))
run("alt at size menu", alt_at_size_menu)
run("keys in a name", keys_in_a_name)
run("split sequences", split_sequences)
run("cr lf", cr_lf)
run("esc alone", esc_alone)
run("esc at once", esc_at_once)
run("backspace forms", backspace_forms)
run("stop and continue", stop_and_continue)
run("continue at a menu", continue_at_a_menu)
run("suspend key", suspend_key)
run("suspend key in a number", suspend_key_in_a_number)
run("esc, then the suspend key", esc_then_suspend_key)
run("job control ancestors", job_control_ancestors)
run("resize redraws", resize_redraws)
run("number redraws", number_redraws)
run("resize at a menu", resize_at_a_menu)
run("many matches", many_matches)
run("events at the question", events_at_the_question)
run("fresh line", fresh_line)
run("keys after the last esc", keys_after_the_last_esc)
run("ending signals", ending_signals)
run("ignored signal", ignored_signal)

summary("screen")
