"""drivetab on a pseudo-terminal whose screen follows xterm's rules: the
ways out. The cursor at the start of a line after each, keys typed after
the last Esc left to the shell, the terminal settings around each signal
that ends the program, and a signal the parent ignores.

usage: screen_endings_test.py <drivetab binary> <scratch folder>
"""
import os
import signal
import sys
import termios

# No compiled modules left in the checkout, which is not the tests' to write.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_harness import (PROMPT, SIZE_ROW, PtySession, check, name_cells,  # noqa: E402
                              open_name_prompt, run, summary)

BIN, WORK = sys.argv[1], sys.argv[2]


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


run("fresh line", fresh_line)
run("keys after the last esc", keys_after_the_last_esc)
run("ending signals", ending_signals)
run("ignored signal", ignored_signal)

summary("screen endings")
