"""drivetab on a pseudo-terminal whose screen follows xterm's rules: Tab
completion in a folder, the list of matches, ~/ names, and the question
before many matches.

usage: screen_completion_test.py <drivetab binary> <scratch folder>
"""
import os
import pwd
import sys

# No compiled modules left in the checkout, which is not the tests' to write.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_harness import (PROMPT, PtySession, Skip, check, hundred_matches,  # noqa: E402
                              name_cells, open_name_prompt, refusal, rows_with, run, summary)

BIN, WORK = sys.argv[1], sys.argv[2]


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
            s.wait_text(refusal("FILE_TOO_SHORT" if shown.endswith("n") else "FILE_NOT_FOUND"))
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
        s.wait_text(refusal("FILE_TOO_SHORT", "sample64.bin"))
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
        s.wait_text(refusal("FILE_TOO_SHORT", expected))
        s.send(b"\x03")
        s.end()


# --- From 100 matches on, a second Tab asks first, as bash does: y or Space
# lists them, n, Esc or Backspace writes the prompt again; other keys ring.
def many_matches():
    question = hundred_matches(WORK)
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
            s.wait_text(refusal("FILE_NOT_FOUND", "many/f1"))
            s.send(b"\x03")
            s.end()


run("completion", completion)
run("completion list", completion_list)
run("completion from ~/", completion_home)
run("many matches", many_matches)

summary("screen completion")
