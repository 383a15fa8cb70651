"""The one harness of the tests that run the program on a terminal: a
session starts it, types, waits for text on the screen with a timeout and
tells whether the terminal's settings were put back. Two screens behind the
same calls: PtySession, a pseudo-terminal read into an xterm-like pyte
screen (xterm_screen.py), and TmuxSession, a real tmux pane before a real
bash. Beside them: checks counted as failures, skips that CTest counts as
skips (status 77; under CI=true a failure instead, as lib.sh's skip), and
the dialogue's texts from support/dialogue_texts.h.
"""
import difflib
import fcntl
import os
import re
import resource
import select
import shutil
import signal
import struct
import subprocess
import termios
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def dialogue_bytes(name):
    """A text of support/dialogue_texts.h, the tests' one copy of the
    dialogue's texts, as the program writes it to a pipe."""
    with open(os.path.join(HERE, "support", "dialogue_texts.h")) as f:
        header = f.read()
    value = re.search(r"^inline const std::string %s =(.*?);$" % name, header, re.M | re.S)
    literal = "".join(re.findall(r'"([^"]*)"', value.group(1)))
    return literal.encode("latin-1").decode("unicode_escape").encode("latin-1")


def dialogue_text(name):
    """The same as a terminal shows it (the square as U+25A0)."""
    return dialogue_bytes(name).decode("latin-1").replace("\xfe", "\u25a0")


def refusal(name, *values):
    """A refusal of support/dialogue_texts.h as its line shows it, after the
    bell and the "? ": with values (the name as shown, for BAD_HEX_RECORD also
    the line) the whole line, as "'x' Not Found"; without, only the words
    after the name, as "Not Found"."""
    line = dialogue_text(name).strip("\n").lstrip("\a")[len("? "):]
    return line % values if values else line.split("%s")[-1].lstrip("' ")


def on_screen(text):
    """Text as the program writes it to a terminal: CR LF line ends, UTF-8."""
    return text.replace("\n", "\r\n").encode("utf-8")


PROMPT = dialogue_text("WHOLE_PROMPT").lstrip("\n") % 64  # a 64 KB image's name prompt
SIZE_ROW = dialogue_text("SIZE_MENU").lstrip("\n")  # the size menu's row
SOURCE_ROW = dialogue_text("SOURCE_MENU").lstrip("\n")

# --- Checks, failures and skips, counted for the closing summary.
failures = []
skipped = []


def check(ok, what, session=None):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)
        if session is not None:
            print("---- screen ----\n" + session.text() + "\n----")
    return ok


class Skip(Exception):
    """A case this machine cannot run (under CI=true, a failure instead)."""


def skip(why):
    """This whole test cannot run on this machine."""
    if os.environ.get("CI") == "true":
        print("FAIL: %s (CI must have it)" % why)
        raise SystemExit(1)
    print("SKIPPED: " + why)
    raise SystemExit(77)


def run(name, test):
    try:
        test()
    except AssertionError as e:
        check(False, "%s: %s" % (name, e))
    except Skip as e:
        if os.environ.get("CI") == "true":
            check(False, "%s: %s (CI must have it)" % (name, e))
        else:
            skipped.append(name)
            print("SKIPPED: %s: %s" % (name, e))
    except Exception as e:  # noqa: BLE001
        # A session gone under the case (a process ended, a tmux pane
        # closed): a failure of the case, told in a line.
        check(False, "%s: %s: %s" % (name, type(e).__name__, e))


def summary(what):
    """Ends the test: 1 when a check failed, 77 (skipped) when a case could
    not run, else 0."""
    if failures:
        print("%d %s check(s) failed" % (len(failures), what))
        raise SystemExit(1)
    if skipped:
        print("the other %s checks passed; skipped: %s" % (what, ", ".join(skipped)))
        raise SystemExit(77)
    print("all %s checks passed" % what)
    raise SystemExit(0)


def check_restored(what, before, after, session=None):
    """The terminal's settings (stty -a) after are those before."""
    if before == after:
        return True
    diff = "".join(difflib.unified_diff(before.splitlines(True), after.splitlines(True), n=0))
    return check(False, "%s: terminal settings changed:\n%s" % (what, diff), session)


def end_on_signals():
    """A test ended by a signal (ctest's timeout, Ctrl-C) still runs its
    clean-up: sessions closed, their programs and tmux servers ended."""
    def leave(number, frame):
        raise SystemExit(128 + number)
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, leave)


end_on_signals()


def stty_all(tty_path):
    return subprocess.run(["stty", "-a", "-F", tty_path], capture_output=True,
                          text=True, check=True).stdout


class Screen:
    """The calls shared by both screens; a screen supplies lines(), send()
    and cursor()."""

    timeout = 10.0  # for each expected change

    def text(self):
        return "\n".join(self.lines())

    def wait(self, predicate, what, timeout=None):
        end = time.monotonic() + (timeout or self.timeout)
        while time.monotonic() < end:
            if predicate():
                return True
            time.sleep(0.02)
        raise AssertionError("timed out waiting for %s; screen:\n%s" % (what, self.text()))

    def wait_text(self, text, count=1):
        self.wait(lambda: self.text().count(text) >= count, "%d x %r" % (count, text))

    def lines_with(self, text):
        """How many rows hold text."""
        return sum(text in line for line in self.lines())

    def wait_line(self, pattern):
        """Until a row matches the regular expression (rows without their
        trailing blanks)."""
        self.wait(lambda: any(re.search(pattern, line.rstrip()) for line in self.lines()),
                  "a row matching /%s/" % pattern)

    def wait_cursor(self, column):
        self.wait(lambda: self.cursor()[1] + 1 == column, "the cursor in column %d" % column)


def open_name_prompt(s):
    """From the size menu to the file name prompt, its cursor after it."""
    s.wait_text("BIOS Size:")
    s.send("2")
    s.wait_text("Source of BIOS Image:")
    s.send("F")
    s.wait_text("[y/n] ?")
    s.send("N")
    s.wait_text("Filename:")
    s.wait_cursor(len(PROMPT) + 1)


def name_not_found(s, held):
    """Enter on the name typed, refused as not found under the name held,
    then Ctrl-C: the program's exit status."""
    s.send("\r")
    s.wait_text(refusal("FILE_NOT_FOUND", held))
    s.send(b"\x03")
    return s.end()


def cells_after_prompt(s):
    """The screen's cells from the prompt's row on, as one string."""
    lines = s.lines()
    row = max(i for i, line in enumerate(lines) if "Filename:" in line)
    return "".join(lines[row:])[len(PROMPT):]


def name_cells(s):
    """The cells after the prompt, rows joined, as the screen shows them."""
    return cells_after_prompt(s).rstrip()


def rows_with(s, text):
    """How many rows show text and nothing after it."""
    return sum(1 for line in s.lines() if line.rstrip() == text)


def hundred_matches(work):
    """A folder "many" in work holding f00 to f99, where a second Tab asks
    before it lists them; returns the question as the screen shows it."""
    folder = os.path.join(work, "many")
    os.makedirs(folder, exist_ok=True)
    for i in range(100):
        open(os.path.join(folder, "f%02d" % i), "w").close()
    return dialogue_text("MATCHES_QUESTION").lstrip("\n") % 100


def open_cylinder_field(s, field):
    """From the size menu, sample64.bin loaded, to the first field of type
    1's entry (field, the cylinders' prompt), the cursor after it."""
    open_name_prompt(s)
    s.send("sample64.bin\r")
    s.wait_text("Edit Hard Disk Table:")
    s.send("e")
    s.wait_text("(1 - 63):")
    s.send("1\r")
    s.wait_text(field)


def stopped_and_continued(s, what):
    """Waits for the program's stop (by its own suspend key) and continues
    its job, as fg would."""
    s.wait(lambda: s.state() == "T", "%s: the program stopped" % what)
    s.continue_job()
    s.wait(lambda: s.state() != "T" and s.is_raw(), "%s: raw mode after the continue" % what)


class PtySession(Screen):
    """The program on a pseudo-terminal of the given size, its output kept
    as bytes and on an XtermScreen. Keys are written to the terminal as
    bytes, each call one write, so what one call sends arrives in one read.
    output, when given, is the program's standard output instead (a file or
    pipe descriptor, closed here). With controlling, the program leads a
    session whose controlling terminal this is; otherwise it has a process
    group of its own in ours. stty, when given, are settings made on the
    terminal before the start (stty_args, ["susp", "undef"]); wrapper, a command that
    runs the program as its last argument, in the program's group (its
    process is then a parent of the program)."""

    def __init__(self, binary, cwd, columns=80, rows=24, output=None, controlling=False,
                 stty_args=None, wrapper=None):
        import pyte  # here: the tmux screen runs without pyte
        from xterm_screen import XtermScreen

        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.tty = os.ttyname(slave)
        if stty_args is not None:
            subprocess.run(["stty", "-F", self.tty] + stty_args, check=True)
        self.settings_before = stty_all(self.tty)
        self.screen = XtermScreen(columns, rows)
        self.screen.write_process_input = lambda text: os.write(self.master, text.encode())
        self.stream = pyte.ByteStream(self.screen)
        self.output = b""  # every byte the terminal was given
        self.lock = threading.Lock()

        def child_setup():
            # Stop signals stop a group of its own (they would be dropped in
            # an orphaned one), and no core files from the signals that
            # would dump one.
            if controlling:
                os.setsid()
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            else:
                os.setpgid(0, 0)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

        self.proc = subprocess.Popen((wrapper or []) + [binary], stdin=slave,
                                     stdout=slave if output is None else output, stderr=slave,
                                     cwd=cwd, preexec_fn=child_setup, close_fds=True)
        if output is not None:
            os.close(output)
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
                self.output += data
                self.stream.feed(data)

    def send(self, data):
        os.write(self.master, data if isinstance(data, bytes) else data.encode("latin-1"))

    def lines(self):
        with self.lock:
            return list(self.screen.display)

    def shown(self):
        with self.lock:
            return self.output

    def wait_output(self, data, count=1):
        """Until the bytes given to the terminal hold data count times."""
        self.wait(lambda: self.shown().count(data) >= count, "%d x %r" % (count, data))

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

    def awaiting_more(self):
        """Whether the program waits for the rest of a key sequence: in a
        poll with a time limit (poll's third argument, 100 ms; on systems
        without poll, ppoll's with one), not in the wait for a first key."""
        try:
            with open("/proc/%d/syscall" % self.program_pid()) as f:
                fields = f.read().split()
        except OSError:
            return False
        if len(fields) < 4:
            return False
        if fields[0] == "7":  # poll, x86-64
            return int(fields[3], 16) == 100
        return fields[0] in ("271", "73") and int(fields[3], 16) != 0  # ppoll, x86-64, arm64

    def unread(self):
        """How many bytes of input the terminal holds that nobody has read."""
        count = fcntl.ioctl(self.slave, termios.FIONREAD, struct.pack("i", 0))
        return struct.unpack("i", count)[0]

    def settings(self):
        return stty_all(self.tty)

    def is_raw(self):
        return re.search(r"(^|\s)-icanon(\s|$)", self.settings()) is not None

    def program_pid(self):
        """The program's process: the last of the wrapper's line of children."""
        pid = self.proc.pid
        while True:
            with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                children = f.read().split()
            if not children:
                return pid
            pid = int(children[0])

    def state(self):
        """The program's state letter (T when stopped)."""
        with open("/proc/%d/stat" % self.program_pid()) as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def continue_job(self):
        """SIGCONT to the program's whole group, as a shell's fg sends it."""
        os.killpg(self.proc.pid, signal.SIGCONT)

    def end(self, timeout=10.0):
        """The exit status once the program ends (minus the signal that ended
        it), and settings_after."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            # A failure of the case, not of the whole test.
            raise AssertionError("the program did not end; screen:\n" + self.text())
        finally:
            self.settings_after = stty_all(self.tty)

    def restored(self, what):
        """Checks that the program left the terminal's settings as it found them."""
        return check_restored(what, self.settings_before, self.settings_after, self)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def all_output(self):
        """Once the program has ended (and settings_after is read): every
        byte it gave the terminal, the last of them read before the hang-up
        that closing the last slave gives ends the reader."""
        if self.slave is not None:
            os.close(self.slave)
            self.slave = None
        self.reader.join(timeout=10)
        return self.shown()

    def close(self):
        # The whole group, which the session leads (its number is ours
        # while its leader is not yet reaped): a wrapper's program, or one
        # left stopped, must not outlive the case.
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait()
        # Only once the reader has ended is the master closed: its
        # descriptor number, reused by the next session's terminal, must not
        # be read by this one's thread.
        self.all_output()
        os.close(self.master)


def read_until(fd, data, seen=b"", timeout=20.0):
    """Reads fd (a pipe from the program) until what it gave holds data;
    everything read. Fails after timeout (a hang, not a measurement)."""
    end = time.monotonic() + timeout
    while data not in seen:
        left = end - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise AssertionError("timed out reading %r; read:\n%r" % (data, seen))
        got = os.read(fd, 4096)
        if not got:
            raise AssertionError("the output ended before %r; read:\n%r" % (data, seen))
        seen += got
    return seen


# The script that runs the program inside a tmux pane, as a user would from
# the shell there: the settings before and after, the program's pid (exec
# keeps it) and its exit status, 128 + n after signal n, in NAME.before,
# NAME.after, NAME.pid and NAME.rc. Its second argument, a mode: "nohup",
# hangups ignored by it and the program; "nofsize", a file-size limit of
# nothing, the output going to NAME.out; "notstp", the program alone ignores
# SIGTSTP; "orphaned", a session of its own, its process group orphaned (no
# shell could continue it).
# A sanitized program's leak check stops the program with SIGSTOP at exit;
# the SIGCONT a hang-up brings can cancel that stop, and the check then
# waits for ever. So the hang-up cases run without it (no effect elsewhere).
RUN_SCRIPT = r"""name=$1
[ "${2:-}" = nohup ] && trap '' HUP && export ASAN_OPTIONS=detect_leaks=0
ulimit -c 0
stty -a > "$name.before"
if [ "${2:-}" = nofsize ]; then
    bash -c 'echo $$ > "$1.pid"; ulimit -f 0; exec "$0" >"$1.out"' "$BIN" "$name"
elif [ "${2:-}" = notstp ]; then
    bash -c 'trap "" TSTP; echo $$ > "$1.pid"; exec "$0"' "$BIN" "$name"
elif [ "${2:-}" = orphaned ]; then
    setsid -w bash -c 'echo $$ > "$1.pid"; exec "$0"' "$BIN" "$name"
else
    bash -c 'echo $$ > "$1.pid"; exec "$0"' "$BIN" "$name"
fi
status=$?
stty -a > "$name.after"
echo "rc=$status" > "$name.rc"
"""


class Tmux:
    """A tmux server of this test's own, with the run script in work; its
    sessions are TmuxSessions."""

    def __init__(self, binary, work):
        if shutil.which("tmux") is None:
            raise Skip("tmux is not installed (Debian package tmux)")
        if shutil.which("setsid") is None:
            raise Skip("setsid is not installed (Debian package util-linux)")
        self.binary, self.work = binary, work
        self.socket = "drivetab-terminal-%d" % os.getpid()
        self.env = dict(os.environ)
        # tmux runs each pane's command through $SHELL, else the user's
        # login shell, which for a system account such as nobody is nologin.
        self.env["SHELL"] = shutil.which("bash")
        # tmux wants a UTF-8 locale; the program itself ignores the locale.
        locales = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout
        if any(re.fullmatch(r"c\.utf-?8", name, re.I) for name in locales.split()):
            self.env["LC_ALL"] = "C.UTF-8"
        with open(os.path.join(work, "run"), "w") as f:
            f.write(RUN_SCRIPT.replace('"$BIN"', "'%s'" % binary))
        # The server is no child of this test: should the test be killed
        # outright, this guard, in a session of its own, ends the server
        # (and the programs in its panes, stopped ones too) once the test
        # is gone.
        self.guard = subprocess.Popen(
            ["sh", "-c", 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; '
             'exec tmux -L "$2" -f /dev/null kill-server', "guard", str(os.getpid()),
             self.socket], env=self.env, start_new_session=True,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def __call__(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args),
                              capture_output=True, text=True, env=self.env, check=check)

    def close(self):
        self("kill-server", check=False)
        # The guard's group, its sleep too (its number is ours until the
        # guard is reaped).
        os.killpg(self.guard.pid, signal.SIGKILL)
        self.guard.wait()
        # The server leaves its socket file behind when it ends.
        folder = os.environ.get("TMUX_TMPDIR", "/tmp")
        try:
            os.remove(os.path.join(folder, "tmux-%d" % os.getuid(), self.socket))
        except FileNotFoundError:
            pass


class TmuxSession(Screen):
    """A fresh 100 by 40 tmux pane with a plain bash, and the program started
    in it by the run script (with a mode of it, if given)."""

    def __init__(self, tmux, name, mode=""):
        self.tmux, self.name, self.work = tmux, name, tmux.work
        started = tmux("new-session", "-d", "-s", name, "-x", "100", "-y", "40", "-c", tmux.work,
                       "env -i PATH=%s TERM=xterm-256color PS1='ready$ ' bash --norc "
                       "--noprofile --noediting" % os.environ["PATH"], check=False)
        if started.returncode != 0:
            raise Skip("tmux cannot start a session here: " + started.stderr.strip())
        self.wait_text("ready$")
        self.send("cd '%s' && bash run %s %s" % (tmux.work, name, mode))
        self.keys("Enter")

    def file(self, suffix):
        return os.path.join(self.work, self.name + suffix)

    def read(self, suffix):
        with open(self.file(suffix)) as f:
            return f.read()

    def lines(self):
        shown = self.tmux("capture-pane", "-p", "-t", self.name, check=False)
        if shown.returncode != 0:
            # The pane is gone: a screen that shows that, for the failure.
            return ["(no pane: %s)" % shown.stderr.strip()]
        return shown.stdout.split("\n")[:-1]

    def send(self, data):
        """Text typed as it is, or bytes as they are."""
        if isinstance(data, bytes):
            self.tmux("send-keys", "-t", self.name, "-H", *("%02x" % b for b in data))
        else:
            self.tmux("send-keys", "-t", self.name, "-l", data)

    def keys(self, *names):
        """Keys by tmux's names (Up, F1, C-c, M-2, Escape, BSpace...)."""
        self.tmux("send-keys", "-t", self.name, *names)

    def cursor(self):
        shown = self.tmux("display-message", "-p", "-t", self.name, "#{cursor_y} #{cursor_x}")
        row, column = shown.stdout.split()
        return int(row), int(column)

    def pid(self):
        return int(self.read(".pid"))

    def wait_open(self, path):
        """Until the program holds path open."""
        def holds():
            try:
                folder = "/proc/%d/fd" % self.pid()
                return any(path in os.readlink(os.path.join(folder, fd))
                           for fd in os.listdir(folder))
            except (OSError, ValueError):
                return False
        self.wait(holds, "the program to open " + path)

    def wait_end(self):
        """The program's exit status, as the run script records it: rc=N."""
        def ended():
            return os.path.exists(self.file(".rc")) and os.path.getsize(self.file(".rc")) > 0
        try:
            self.wait(ended, "the program to end")
        except AssertionError:
            # What the program is doing, if it still runs.
            try:
                pid = self.pid()
                print(subprocess.run(["ps", "-o", "pid,stat,wchan:24,args", "-p", str(pid)],
                                     capture_output=True, text=True).stdout)
                with open("/proc/%d/syscall" % pid) as f:
                    print("system call: " + f.read())
            except (OSError, ValueError):
                pass
            raise
        return self.read(".rc").strip()

    def finish(self, expected):
        """After the program has ended: its status, the settings unchanged,
        and the shell echoing and editing lines again."""
        got = self.wait_end()
        check(got == "rc=%d" % expected,
              "[%s] exit status: got %s, expected rc=%d" % (self.name, got, expected))
        check_restored("[%s]" % self.name, self.read(".before"), self.read(".after"))
        # The shell's prompt first, alone on the cursor's row: keys typed
        # while it is still being written would have their echo mixed
        # into it.
        self.wait(lambda: self.lines()[self.cursor()[0]].rstrip() == "ready$" and
                  self.cursor()[1] == len("ready$ "), "the shell's prompt, the cursor after it")
        # Typed with a mistake erased by Backspace: only the kernel's line
        # editing (the shell has none) can turn it into "line-42". The shell
        # in the pane does the arithmetic.
        self.send("echo linx")
        self.keys("BSpace")
        self.send("e-$((6*7))")
        self.keys("Enter")
        self.wait_line("^line-42$")
        check("echo line-$((6*7))" in self.text(),
              "[%s] the typed command was not echoed" % self.name, self)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        # Nothing of a case outlives it.
        try:
            if not os.path.exists(self.file(".rc")):
                os.kill(self.pid(), signal.SIGKILL)
        except (OSError, ValueError):
            pass
        self.tmux("kill-session", "-t", self.name, check=False)
