"""drivetab on a pseudo-terminal whose screen follows xterm's rules: the
prompt written again when the screen lost it. Resizes while a name or a
number is typed and at a menu, and a stop or a resize at the question.

usage: screen_redraw_test.py <drivetab binary> <scratch folder>
"""
import os
import signal
import sys

# No compiled modules left in the checkout, which is not the tests' to write.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_harness import (PROMPT, PtySession, SOURCE_ROW, cells_after_prompt,  # noqa: E402
                              check, dialogue_text, hundred_matches, name_cells, on_screen,
                              open_cylinder_field, open_name_prompt, refusal, rows_with, run,
                              stopped_and_continued, summary)

BIN, WORK = sys.argv[1], sys.argv[2]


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
            s.wait(lambda: refusal("FILE_NOT_FOUND") in "".join(s.lines()) and
                   "".join(s.lines()).rstrip().endswith("Esc=Prev Menu"),
                   "%s: the message and the menu" % what)
            check(refusal("FILE_NOT_FOUND", held + "Z") in "".join(s.lines()),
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
        open_cylinder_field(s, field)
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


# --- The question is the prompt that waits while it is asked: after a stop
# and continue, and after a change of width, the question comes back (not
# the name's prompt), once, and its answer still counts.
def events_at_the_question():
    question = hundred_matches(WORK)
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


run("resize redraws", resize_redraws)
run("number redraws", number_redraws)
run("resize at a menu", resize_at_a_menu)
run("events at the question", events_at_the_question)

summary("screen redraw")
