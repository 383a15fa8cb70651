"""drivetab on a pseudo-terminal whose screen follows xterm's rules: stops
and continues. Stopped from outside and continued, at a name and at a
menu, the suspend key among other keys and set otherwise or unset, and the
parent processes that tell whether a stop can be made.

usage: screen_stops_test.py <drivetab binary> <scratch folder>
"""
import os
import signal
import subprocess
import sys
import time

# No compiled modules left in the checkout, which is not the tests' to write.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_harness import (PROMPT, PtySession, SIZE_ROW, SOURCE_ROW, check,  # noqa: E402
                              check_restored, dialogue_text, name_cells, name_not_found,
                              open_cylinder_field, open_name_prompt, rows_with, run,
                              stopped_and_continued, summary)

BIN, WORK = sys.argv[1], sys.argv[2]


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
        check(name_not_found(s, "abd") == 255, "Ctrl-C after continuing did not end with 255")
        check_restored("the settings of the stop", changed, s.settings_after)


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
            check(name_not_found(s, held) == 255, "%s: Ctrl-C did not end with 255" % what)
            s.restored(what)


def suspend_key_in_a_number():
    field = "    Cylinder [306] = "
    with PtySession(BIN, WORK, 80) as s:
        open_cylinder_field(s, field)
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


# --- Whether a stop can be made is told by the chain of parents in the
# program's group: a parent whose name holds ")" and figures is read from
# its last ")", and a chain of three parents in an orphaned group is
# followed to its top.
def job_control_parents():
    nest = os.path.join(WORK, "nest")
    with open(nest, "w") as f:
        f.write('#!/bin/bash\n"$@"\nexit $?\n')
    os.chmod(nest, 0o755)
    named = ["bash", "-c", 'printf %s "$0" > /proc/self/comm; "$@"; exit $?', "a) S 99999999 b"]
    cases = [
        # (what, wrapper, controlling (orphaned), whether the key stops it,
        # the name held)
        ("a parent named with ')'", named, False, True, "ab"),
        ("three parents, orphaned", [nest, nest, nest], True, False, "abc"),
    ]
    for what, wrapper, orphaned, stops, held in cases:
        with PtySession(BIN, WORK, 80, controlling=orphaned, wrapper=wrapper) as s:
            open_name_prompt(s)
            s.send(b"ab\x1ac" if not stops else b"ab\x1acd")
            if stops:
                stopped_and_continued(s, what)
                s.wait(lambda: rows_with(s, PROMPT + "ab") == 2, "%s: the prompt again" % what)
            s.wait(lambda: name_cells(s) == held, "%s: the name %r" % (what, held))
            check(name_not_found(s, held) == 255, "%s: Ctrl-C did not end with 255" % what)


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


run("stop and continue", stop_and_continue)
run("continue at a menu", continue_at_a_menu)
run("suspend key", suspend_key)
run("suspend key in a number", suspend_key_in_a_number)
run("esc, then the suspend key", esc_then_suspend_key)
run("job control parents", job_control_parents)

summary("screen stops")
