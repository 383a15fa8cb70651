"""drivetab on a real terminal: in a tmux pane before a real bash, typed
with tmux send-keys, its screen read with capture-pane. Checks the key
mapping of cursor and function keys as tmux sends them, Esc alone, the
square, that every way out (Esc, Ctrl-C, signals from outside) leaves the
terminal settings as they were (SIGXFSZ at a file-size limit of nothing
too) and the shell's prompt on a line of its own, that the suspend key
stops the job before a shell with job control (and does nothing where
none could continue it), and that a hung-up terminal ends the program,
also during a wait on a file.

usage: terminal_test.py <drivetab binary> <scratch folder holding the samples>
"""
import os
import signal
import sys
import time

# No compiled modules left in the checkout, which is not the tests' to write.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_harness import (SIZE_ROW, Skip, Tmux, TmuxSession, check,  # noqa: E402
                              check_restored, open_name_prompt, refusal, run, skip, summary)

BIN, WORK = sys.argv[1], sys.argv[2]


def expect_count(s, text, expected):
    got = s.lines_with(text)
    check(got == expected,
          "[%s] expected %d line(s) with %r, found %d" % (s.name, expected, text, got), s)


def expect_absent(s, text):
    check(s.lines_with(text) == 0, "[%s] the screen shows %r" % (s.name, text), s)


def at_menu(tmux, name, mode=""):
    """A session whose program shows its first menu."""
    s = TmuxSession(tmux, name, mode)
    s.wait_text("BIOS Size:")
    return s


# --- Esc alone quits at the size menu; the up arrow there is 00h, then H,
# each writing the prompt again; the FEh square is shown as "■".
def esc_quits(tmux):
    with at_menu(tmux, "esc_quits") as s:
        s.keys("Up")
        s.wait_text("BIOS Size:", 3)
        s.keys("Escape")
        s.finish(0)
        expect_count(s, "BIOS Size:", 3)
        # The size menu's row, the square in UTF-8, as the screen shows it.
        expect_count(s, SIZE_ROW.rstrip(), 3)
        # The shell's prompt starts a line of its own.
        expect_absent(s, "Esc=Quit  ready")
        expect_absent(s, "[A")
        expect_absent(s, "^[")


# --- Esc goes back a menu. Alt-2 (Esc and 2 in one read) is a key of its
# own, 00h then 79h: each writes the source menu's prompt again. Esc and 2
# typed apart are Esc, then 2.
def esc_menus(tmux):
    with at_menu(tmux, "esc_menus") as s:
        s.keys("2")
        s.wait_text("Source of BIOS Image:")
        s.keys("M-2")
        s.wait_text("Source of BIOS Image:", 3)
        s.keys("Escape")
        time.sleep(0.05)
        s.keys("2")
        s.wait_text("Source of BIOS Image:", 4)
        s.keys("Escape")
        s.wait_text("BIOS Size:", 3)
        s.keys("Escape")
        s.finish(0)
        expect_count(s, "BIOS Size:", 3)
        expect_count(s, "Source of BIOS Image:", 4)
        expect_count(s, "Esc=Quit  2", 2)


# --- Cursor and function keys at a file name prompt: each adds its scan
# code's character (F11 and F12 give none). Then the same keys in the
# forms other terminals send, an unknown sequence, Ctrl-S and Ctrl-Q as
# plain keys, Ctrl-J as Enter, and Ctrl-C. Ctrl-S never stops the output
# (raw mode turns flow control off): at the menu it is a key the menu does
# not take, and in the name the next key is echoed before any Ctrl-Q.
def key_mapping(tmux):
    with at_menu(tmux, "key_mapping") as s:
        s.keys("C-s")
        s.wait_text("BIOS Size:", 2)
        s.keys("C-q")
        s.wait_text("BIOS Size:", 3)
        open_name_prompt(s)
        s.keys("Up", "Down", "Left", "Right", "Home", "End", "IC", "DC", "PPage", "NPage")
        s.keys("F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12")
        s.wait_line(r"Filename: HPKMGORSIQ;<=>\?@ABCD$")
        s.send(b"\x1b[[A")               # Linux console F1: ;
        s.send(b"\x1b[[E")               # Linux console F5: ?
        s.send(b"\x1b[1;5A")             # Ctrl-Up: 00h 8Dh, nothing
        s.send(b"\x1bOD")                # application-mode Left: K
        s.send(b"\x1bOH\x1b[H")          # Home, both forms: GG
        s.send(b"\x1b[7~\x1b[8~")        # rxvt Home and End: GO
        s.send(b"\x1b[F")                # End: O
        s.send(b"\x1b[3;2~")             # Shift-Delete: S
        s.send(b"\x1b[99~")              # no such key: nothing
        s.keys("C-s")
        s.send("z")
        s.wait_line(r"Filename: HPKMGORSIQ;<=>\?@ABCD;\?KGGGOOSz$")
        s.keys("C-q")
        s.send("y")
        s.wait_line(r"Filename: HPKMGORSIQ;<=>\?@ABCD;\?KGGGOOSzy$")
        s.keys("C-j")
        s.wait_text("? " + refusal("FILE_NOT_FOUND", "HPKMGORSIQ;<=>?@ABCD;?KGGGOOSzy"))
        s.wait_text("Source of BIOS Image:", 2)
        s.keys("C-c")
        s.finish(255)
        expect_count(s, "^C", 1)
        expect_absent(s, "^[")


# --- A file that loads reaches the edit menu; Ctrl-C there ends with 255.
def ctrl_c(tmux):
    with at_menu(tmux, "ctrl_c") as s:
        open_name_prompt(s)
        s.send("sample64.bin")
        s.keys("Enter")
        s.wait_text("Edit Hard Disk Table:")
        s.keys("C-c")
        s.finish(255)
        expect_count(s, "^C", 1)


# --- Signals from outside, one in the middle of typing a name: the
# terminal is put back and the status tells the signal. A crash signal in a
# sanitizer build is the sanitizer's to report, and it exits with 1.
def signal_from_outside(tmux, number):
    name = signal.Signals(number).name[3:]
    expected = 128 + number
    with at_menu(tmux, "signal_" + name) as s:
        open_name_prompt(s)
        s.send("ab")
        s.wait_line("Filename: ab$")
        os.kill(s.pid(), number)
        if number == signal.SIGSEGV and s.wait_end() and "Sanitizer" in s.text():
            expected = 1
        s.finish(expected)
        # What the shell says of the signal is not joined to the name.
        check(any(line.rstrip().endswith("Filename: ab") for line in s.lines()),
              "[%s] the line of the name was continued" % s.name, s)


# --- The suspend key (Ctrl-Z) at a menu and at a name with text typed:
# the shell reports the job stopped, with the user's settings in place;
# after fg the prompt is written again with the name as typed, and the
# program goes on.
def suspended(s):
    s.wait_line(r"^\[1\]\+ +Stopped")
    s.wait_text("ready$", 2)
    s.send("stty -a > %s.during" % s.name)
    s.keys("Enter")
    s.wait_text("ready$", 3)
    check_restored("[%s] while stopped, the settings are not the user's" % s.name,
                   s.read(".before"), s.read(".during"))
    s.send("fg")
    s.keys("Enter")


def suspend_at_menu(tmux):
    with at_menu(tmux, "suspend_at_menu") as s:
        s.keys("C-z")
        suspended(s)
        s.wait_text("BIOS Size:", 2)
        s.keys("2")
        s.wait_text("Source of BIOS Image:")
        s.keys("Escape")
        s.wait_text("BIOS Size:", 3)
        s.keys("Escape")
        s.finish(0)


def suspend_in_name(tmux):
    with at_menu(tmux, "suspend_in_name") as s:
        open_name_prompt(s)
        s.send("ab")
        s.wait_line("Filename: ab$")
        s.keys("C-z")
        suspended(s)
        s.wait_text("Filename: ab", 2)
        s.keys("BSpace")
        s.send("c")
        s.wait_line("Filename: ac$")
        s.keys("Enter")
        s.wait_text(refusal("FILE_NOT_FOUND", "ac"))
        s.keys("C-c")
        s.finish(255)


# --- Where no shell could continue the job, the suspend key does nothing:
# with SIGTSTP ignored, and in an orphaned process group. The key after
# it, sent with it, still counts.
def suspend_ignored(tmux, mode):
    with at_menu(tmux, "suspend_" + mode, mode) as s:
        s.keys("C-z", "2")
        s.wait_text("Source of BIOS Image:")
        expect_absent(s, "Stopped")
        expect_count(s, "BIOS Size:", 1)
        s.keys("Escape")
        s.wait_text("BIOS Size:", 2)
        s.keys("Escape")
        s.finish(0)


# --- The terminal goes away (its pane is killed) while the program, which
# ignores hangups here, waits for a key: the read fails and the program
# ends with 255 instead of waiting forever.
def hangup(tmux):
    with at_menu(tmux, "hangup", "nohup") as s:
        open_name_prompt(s)
        tmux("kill-session", "-t", s.name)
        got = s.wait_end()
        check(got == "rc=255", "[%s] exit status: got %s, expected rc=255" % (s.name, got))


# --- The same while the program waits on a FIFO whose writer, held here,
# sends nothing: the wait ends with the terminal, with 255, instead of
# spinning on the hung-up terminal.
def hangup_in_wait(tmux):
    fifo = os.path.join(WORK, "fifo")
    os.mkfifo(fifo)
    writer = os.open(fifo, os.O_RDWR)
    try:
        with at_menu(tmux, "hangup_in_wait", "nohup") as s:
            open_name_prompt(s)
            s.send("fifo")
            s.keys("Enter")
            s.wait_open(fifo)
            tmux("kill-session", "-t", s.name)
            got = s.wait_end()
            check(got == "rc=255", "[%s] exit status: got %s, expected rc=255" % (s.name, got))
    finally:
        os.close(writer)


# --- With a file-size limit of nothing and its output in a file, the
# program's first line fails with SIGXFSZ, after raw mode began on the
# terminal that is its input: it ends by that signal with the settings put
# back, and the file is empty.
def no_file_size(tmux):
    with TmuxSession(tmux, "no_file_size", "nofsize") as s:
        s.finish(128 + signal.SIGXFSZ)
        out = s.file(".out")
        check(os.path.isfile(out) and os.path.getsize(out) == 0,
              "[%s] the output file is missing or not empty" % s.name)


def main():
    if not os.access(BIN, os.X_OK):
        print("no program at " + BIN)
        sys.exit(1)
    try:
        tmux = Tmux(BIN, WORK)
    except Skip as e:
        skip(str(e))
    try:
        for case in (esc_quits, esc_menus, key_mapping, ctrl_c):
            run(case.__name__, lambda: case(tmux))
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT,
                       signal.SIGABRT, signal.SIGSEGV):
            run("signal %s" % number.name, lambda: signal_from_outside(tmux, number))
        run("suspend_at_menu", lambda: suspend_at_menu(tmux))
        run("suspend_in_name", lambda: suspend_in_name(tmux))
        for mode in ("notstp", "orphaned"):
            run("suspend_" + mode, lambda: suspend_ignored(tmux, mode))
        for case in (hangup, hangup_in_wait, no_file_size):
            run(case.__name__, lambda: case(tmux))
    finally:
        tmux.close()
    summary("terminal")


main()
