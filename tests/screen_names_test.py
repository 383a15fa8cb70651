"""drivetab on a pseudo-terminal whose screen follows xterm's rules: names as
the screen shows them. The screen model against real xterm, Backspace at
the margin and across wraps at 40 and 80 columns, UTF-8 names and wide
characters, names shown so that they cannot act on the terminal, and a
name's bytes and combining marks.

usage: screen_names_test.py <drivetab binary> <scratch folder>
"""
import json
import os
import sys

# No compiled modules left in the checkout, which is not the tests' to write.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pyte  # noqa: E402
from terminal_harness import (PROMPT, PtySession, cells_after_prompt, check,  # noqa: E402
                              name_cells, name_not_found, open_name_prompt, refusal, run,
                              summary)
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
            s.wait_text(refusal("FILE_NOT_FOUND"))
            joined = "".join(s.lines())
            check(refusal("FILE_NOT_FOUND", held) in joined,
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
            s.wait_text(refusal("FILE_NOT_FOUND"))
            check(refusal("FILE_NOT_FOUND", held) in "".join(s.lines()),
                  "%s: the program holds another name" % name, s)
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
        s.wait_text(refusal("FILE_TOO_SHORT", "evil/z?[41mRED"))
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
            name_not_found(s, held)


run("xterm model", xterm_model)
run("wide characters in the model", wide_model)
run("utf-8 names", utf8_names)
run("hostile names", hostile_names)
run("bytes and marks", bytes_and_marks)
for width in (40, 80):
    run("backspace %d" % width, lambda: backspace(width))

summary("screen names")
