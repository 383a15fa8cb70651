"""A screen that follows xterm's rules, and the program run on a
pseudo-terminal whose output is kept on such a screen.

pyte keeps a pending wrap as a cursor past the last column; xterm keeps the
cursor in the last column with a flag. So with plain pyte, a Backspace, a
cursor move or an erase there starts from the wrong column, and a position
report names a column that is not on the screen. XtermScreen puts the cursor
back in the last column before each of those, and reports as xterm does
(checked against xterm_margin.json, recorded from xterm 379).
"""
import fcntl
import os
import re
import resource
import signal
import struct
import subprocess
import termios
import threading
import time

import pyte
from pyte import modes as mo
from wcwidth import wcwidth

# Every way the cursor moves or erases other than by drawing ends a pending
# wrap, from the last column.
_SETTLING = [
    "backspace", "cursor_back", "cursor_forward", "cursor_up", "cursor_up1",
    "cursor_down", "cursor_down1", "cursor_to_column", "cursor_to_line",
    "cursor_position", "erase_in_line", "erase_in_display", "index",
    "reverse_index", "linefeed", "tab", "insert_characters",
    "delete_characters", "erase_characters",
]


class XtermScreen(pyte.Screen):
    def _settle(self):
        if self.cursor.x >= self.columns:
            self.cursor.x = self.columns - 1

    def draw(self, data):
        # As xterm 379 does: a wide character that finds only the last column
        # free leaves it empty and wraps whole, and a character drawn over
        # either half of a wide one blanks the other half.
        for char in data:
            width = wcwidth(char)
            if width == 2 and self.cursor.x == self.columns - 1 and mo.DECAWM in self.mode:
                self.cursor.x = self.columns
            if width > 0 and self.cursor.x < self.columns:
                line = self.buffer[self.cursor.y]
                x = self.cursor.x
                if x > 0 and line[x].data == "" and wcwidth(line[x - 1].data[:1] or " ") == 2:
                    line[x - 1] = line[x - 1]._replace(data=" ")
                if width == 1 and wcwidth(line[x].data[:1] or " ") == 2 and x + 1 < self.columns:
                    line[x + 1] = line[x + 1]._replace(data=" ")
            super().draw(char)

    def report_device_status(self, mode, private=False, **kwargs):
        if mode != 6:
            return super().report_device_status(mode)
        # The report leaves a pending wrap pending.
        column = min(self.cursor.x, self.columns - 1) + 1
        row = self.cursor.y + 1
        self.write_process_input("\x1b[%s%d;%dR" % ("?" if private else "", row, column))


def _settling(name):
    inherited = getattr(pyte.Screen, name)

    def method(self, *args, **kwargs):
        self._settle()
        return inherited(self, *args, **kwargs)

    method.__name__ = name
    return method


for _name in _SETTLING:
    setattr(XtermScreen, _name, _settling(_name))


def stty(tty_path):
    return subprocess.run(["stty", "-a", "-F", tty_path], capture_output=True,
                          text=True, check=True).stdout


class Session:
    """The program on a pseudo-terminal of the given size, its output kept on
    an XtermScreen. Keys are written to the terminal as bytes, each call one
    write, so what one call sends arrives in one read."""

    def __init__(self, binary, cwd, columns, rows=24):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.tty = os.ttyname(slave)
        self.settings_before = stty(self.tty)
        self.screen = XtermScreen(columns, rows)
        self.screen.write_process_input = lambda text: os.write(self.master, text.encode())
        self.stream = pyte.ByteStream(self.screen)
        self.lock = threading.Lock()

        def child_setup():
            # A process group of its own in our session: stop signals stop
            # it (they would be dropped in an orphaned group), and no core
            # files from the signals that would dump one.
            os.setpgid(0, 0)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

        self.proc = subprocess.Popen([binary], stdin=slave, stdout=slave, stderr=slave,
                                     cwd=cwd, preexec_fn=child_setup, close_fds=True)
        # Kept open, so the terminal's settings can still be read once the
        # program has ended.
        self.slave = slave
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            try:
                data = os.read(self.master, 4096)
            except OSError:
                return
            if not data:
                return
            with self.lock:
                self.stream.feed(data)

    def send(self, data):
        os.write(self.master, data if isinstance(data, bytes) else data.encode("latin-1"))

    def lines(self):
        with self.lock:
            return list(self.screen.display)

    def text(self):
        return "\n".join(self.lines())

    def wait(self, predicate, what, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if predicate():
                return True
            time.sleep(0.02)
        raise AssertionError("timed out waiting for %s; screen:\n%s" % (what, self.text()))

    def wait_text(self, text, count=1):
        self.wait(lambda: self.text().count(text) >= count, "%d x %r" % (count, text))

    def wait_cursor(self, column):
        def at():
            with self.lock:
                return min(self.screen.cursor.x, self.screen.columns - 1) + 1 == column
        self.wait(at, "the cursor in column %d" % column)

    def resize(self, columns, rows=None):
        """The window made columns wide (and rows high, when given): the
        screen as xterm resizes it (rows neither rewrapped nor moved), the
        terminal told, and SIGWINCH sent, which the kernel sends only to a
        controlling terminal's group."""
        with self.lock:
            self.screen.resize(rows or self.screen.lines, columns)
            rows = self.screen.lines
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        os.kill(self.proc.pid, signal.SIGWINCH)

    def cursor(self):
        """(row, column) of the cursor, from 0, a pending wrap in the last column."""
        with self.lock:
            return self.screen.cursor.y, min(self.screen.cursor.x, self.screen.columns - 1)

    def blocked_writing(self, count):
        """Whether the program waits in a write of count bytes to its standard
        output (the first and third arguments of the system call it is in)."""
        with open("/proc/%d/syscall" % self.proc.pid) as f:
            fields = f.read().split()
        return len(fields) > 3 and fields[1] == "0x1" and int(fields[3], 16) == count

    def unread(self):
        """How many bytes of input the terminal holds that nobody has read."""
        count = fcntl.ioctl(self.slave, termios.FIONREAD, struct.pack("i", 0))
        return struct.unpack("i", count)[0]

    def settings(self):
        return stty(self.tty)

    def is_raw(self):
        return re.search(r"(^|\s)-icanon(\s|$)", self.settings()) is not None

    def state(self):
        with open("/proc/%d/stat" % self.proc.pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def end(self, timeout=10.0):
        try:
            return self.proc.wait(timeout=timeout)
        finally:
            self.settings_after = stty(self.tty)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        os.close(self.slave)
        # The reader ends on the hang-up that closing the last slave gives.
        # Only then is the master closed: its descriptor number, reused by
        # the next session's terminal, must not be read by this one's thread.
        self.reader.join(timeout=10)
        os.close(self.master)
