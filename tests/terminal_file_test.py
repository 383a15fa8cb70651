"""drivetab on a pseudo-terminal that is its controlling terminal, where a
file is the subject. Waits on files: a FIFO whose writer sends nothing, one
whose reader takes nothing, one opened before any writer; Ctrl-C ends
either wait as at a prompt, keys typed meanwhile are kept, and the terminal
is put back; the same for the program's own standard output, a pipe that
stalls, and for a FIFO saved before any reader comes. A FIFO whose writer
comes later is read, one whose reader comes later is written whole, and one
whose reader goes away ends the wait with a Write Error. The dialogue's output pipe closed
under a terminal ends the program by SIGPIPE with the terminal put back.
With the output in a file, Tab completes all the same, and the file
receives the dialogue byte for byte as a pipe does.

usage: terminal_file_test.py <drivetab binary> <scratch folder holding the samples>
"""
import ctypes
import fcntl
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import termios
import time

# No compiled modules left in the checkout, which is not the tests' to write.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_harness import (PtySession, check, dialogue_bytes, dialogue_text,  # noqa: E402
                              on_screen, read_until, refusal, run, summary)

BIN, WORK = sys.argv[1], sys.argv[2]
LONG = 20.0  # seconds for a step: a hang, not a measurement
SIZE_MENU = on_screen(dialogue_text("SIZE_MENU"))
EDIT_MENU = dialogue_text("EDIT_MENU")
SOURCE_MENU = dialogue_text("SOURCE_MENU")
IN_MODIFY, IN_OPEN, IN_CLOEXEC = 0x2, 0x20, os.O_CLOEXEC
LIBC = ctypes.CDLL(None, use_errno=True)


SAMPLES = ["sample%s.%s" % (size, kind) for size in ("32", "64") for kind in ("bin", "even", "odd")]


def folder(name):
    """A fresh folder for a case, with the samples (Tab completes among them)."""
    path = os.path.join(WORK, name)
    os.mkdir(path)
    for sample in SAMPLES:
        shutil.copy(os.path.join(WORK, sample), path)
    return path


def session(cwd, output=None, controlling=True):
    s = PtySession(BIN, cwd, output=output, controlling=controlling)
    s.timeout = LONG
    return s


def watch(path, events):
    """An inotify descriptor that hears events on path."""
    fd = LIBC.inotify_init1(IN_CLOEXEC)
    if fd < 0 or LIBC.inotify_add_watch(fd, os.fsencode(path), events) < 0:
        raise AssertionError("inotify: " + os.strerror(ctypes.get_errno()))
    return fd


def heard(fd):
    """Waits for an event on fd and takes it; False after LONG."""
    if not select.select([fd], [], [], LONG)[0]:
        return False
    os.read(fd, 4096)
    return True


def image():
    with open(os.path.join(WORK, "sample64.bin"), "rb") as f:
        return f.read()


def queued(fd):
    """How many bytes a pipe or FIFO holds, unread."""
    count = fcntl.ioctl(fd, termios.FIONREAD, struct.pack("i", 0))
    return struct.unpack("i", count)[0]


def in_ppoll(pid):
    """Whether the process waits in ppoll, as the program waits on a file
    (on x86-64 and arm64; elsewhere taken as yes)."""
    number = {"x86_64": "271", "aarch64": "73"}.get(os.uname().machine)
    if number is None:
        return True
    with open("/proc/%d/syscall" % pid) as f:
        return f.read().split()[0] == number


def write_all(fd, data, what):
    check(os.write(fd, data) == len(data), "%s: the image was not written whole" % what)


# --- Ctrl-C during a wait on a FIFO ends the program as at a prompt, with
# nothing between the name and the ^C: the program was still waiting.
def ctrl_c_during_wait(name, keys, last_echo, held=True):
    cwd = folder(name)
    fifo = os.path.join(cwd, "fifo")
    os.mkfifo(fifo, 0o644)
    # Both ends held here and never used: a writer that sends nothing, a
    # reader that takes nothing.
    ends = os.open(fifo, os.O_RDWR) if held else None
    try:
        with session(cwd) as s:
            s.wait_output(SIZE_MENU)
            s.send(keys)
            s.wait_output(last_echo)
            s.send(b"\x03")
            check(s.end() == 255, "%s: Ctrl-C did not end with 255" % name, s)
            shown = s.all_output()
            rest = shown[shown.rfind(last_echo):]
            check(rest == last_echo + b"^C\r\n", "%s: after the name: %r" % (name, rest), s)
            s.restored(name)
    finally:
        if ends is not None:
            os.close(ends)


def ctrl_c_during_waits():
    # 184346 bytes of HEX do not fit in the FIFO's buffer.
    cases = [("load_writer_sends_nothing", b"2FNfifo\r", True),
             ("save_reader_takes_nothing", b"2FNsample64.bin\rSINfifo\r", True),
             # Opened before its writer exists, as cat would be.
             ("load_before_any_writer", b"2FNfifo\r", False),
             # Saved before its reader exists, as a shell's "> fifo" would be.
             ("save_before_any_reader", b"2FNsample64.bin\rSBNfifo\r", False)]
    for name, keys, held in cases:
        run(name, lambda: ctrl_c_during_wait(name, keys, b"Filename: fifo", held))


# --- The image goes out through the program's own standard output, a pipe
# whose reader stops after the name: 184346 bytes of HEX do not fit, and
# Ctrl-C on the terminal ends the wait. A continue during that wait writes
# nothing (the prompt again would wait behind the stalled bytes).
def stalled_own_output(continued):
    what = "stalled output" + (", continued" if continued else "")
    reader, writer = os.pipe()
    try:
        with session(folder(what.replace(" ", "_").replace(",", "")), output=writer) as s:
            seen = read_until(reader, dialogue_bytes("SIZE_MENU"), timeout=LONG)
            s.send("2FNsample64.bin\rSIN/dev/stdout\r")
            read_until(reader, b"Filename: /dev/stdout", seen, timeout=LONG)
            if continued:
                # The pipe full: the program waits for room, in ppoll (what
                # was read of it above can leave its pages part full).
                s.wait(lambda: queued(reader) > 0 and in_ppoll(s.proc.pid),
                       "%s: the program waiting" % what)
                os.kill(s.proc.pid, signal.SIGCONT)
                time.sleep(0.2)  # room for a wrong write to begin; no timing asserted
            s.send(b"\x03")
            check(s.end() == 255, "%s: Ctrl-C did not end with 255" % what, s)
            s.restored(what)
    finally:
        os.close(reader)


# --- Keys typed while the program waits for a file are kept for later:
# Esc for the edit menu, typed during the wait.
def keys_during_a_wait():
    cwd = folder("keys_during_a_wait")
    fifo = os.path.join(cwd, "fifo")
    os.mkfifo(fifo, 0o644)
    writer = os.open(fifo, os.O_RDWR)
    try:
        with session(cwd) as s:
            s.wait_output(SIZE_MENU)
            s.send("2FNfifo\r")
            s.wait_output(b"Filename: fifo")
            s.send("\x1b")
            write_all(writer, image(), "keys during a wait")
            s.wait_output(on_screen(EDIT_MENU + SOURCE_MENU))
            s.send("\x1b\x1b")
            check(s.end() == 0, "keys during a wait: Esc did not end with 0", s)
            s.restored("keys during a wait")
    finally:
        os.close(writer)


# --- A FIFO whose writer comes after the program opened it is read, not
# taken for an empty file.
def writer_comes_later():
    cwd = folder("writer_comes_later")
    fifo = os.path.join(cwd, "fifo")
    os.mkfifo(fifo, 0o644)
    opens = watch(fifo, IN_OPEN)
    with session(cwd) as s:
        s.wait_output(SIZE_MENU)
        s.send("2FNfifo\r")
        # The writer comes only once the program has opened the FIFO.
        opened = heard(opens)
        os.close(opens)
        if not opened:
            raise AssertionError("the program did not open the FIFO")
        # Without blocking: a program that gave up on the FIFO has no reader.
        try:
            writer = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
        except OSError as e:
            raise AssertionError("the program no longer reads the FIFO (%s): %r"
                                 % (e, s.shown()))
        os.set_blocking(writer, True)
        write_all(writer, image(), "writer comes later")
        os.close(writer)
        s.wait_output(on_screen(EDIT_MENU))
        s.send("\x1b\x1b\x1b")
        check(s.end() == 0, "writer comes later: Esc did not end with 0", s)
        check(refusal("FILE_TOO_SHORT").encode() not in s.all_output(),
              "writer comes later: Too Short", s)
        s.restored("writer comes later")


# --- A FIFO saved before its reader comes: the save waits for the reader,
# who then gets the whole image, and the dialogue goes on.
def reader_comes_later():
    cwd = folder("reader_comes_later")
    fifo = os.path.join(cwd, "fifo")
    os.mkfifo(fifo, 0o644)
    with session(cwd) as s:
        s.wait_output(SIZE_MENU)
        s.send("2FNsample64.bin\rSBNfifo\r")
        s.wait_output(b"Filename: fifo")
        time.sleep(1)
        # Without blocking: the test cannot hang in the open. Until the
        # program opens its end, nothing is there to read.
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        got = b""
        try:
            # Up to the end the program's close makes, or LONG.
            end = time.monotonic() + LONG
            while time.monotonic() < end and select.select([reader], [], [], LONG)[0]:
                piece = os.read(reader, 65536)
                if not piece:
                    break
                got += piece
        finally:
            os.close(reader)
        check(got == image(), "reader comes later: the reader got %d bytes of %d"
              % (len(got), len(image())), s)
        s.wait_output(on_screen(EDIT_MENU))
        s.send("\x1b\x1b\x1b")
        check(s.end() == 0, "reader comes later: Esc did not end with 0", s)
        check(b"Error" not in s.all_output(), "reader comes later: an error was said", s)
        s.restored("reader comes later")


# --- A FIFO whose reader goes away while the save waits for room: the wait
# ends, the save says Write Error and the dialogue goes on.
def reader_goes_away():
    cwd = folder("reader_goes_away")
    fifo = os.path.join(cwd, "fifo")
    os.mkfifo(fifo, 0o644)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    room = fcntl.fcntl(reader, fcntl.F_GETPIPE_SZ)
    check(room > 0, "reader goes away: no size for the FIFO")
    writes = watch(fifo, IN_MODIFY)
    try:
        with session(cwd) as s:
            s.wait_output(SIZE_MENU)
            s.send("2FNsample64.bin\rSINfifo\r")
            s.wait_output(b"Filename: fifo")
            # 184346 bytes of HEX: once the FIFO is full (its last page may
            # stay part empty) the program waits for room.
            queued = 0
            while queued <= room - select.PIPE_BUF:
                if not heard(writes):
                    raise AssertionError("the FIFO did not fill: %r" % s.shown())
                count = fcntl.ioctl(reader, termios.FIONREAD, struct.pack("i", 0))
                queued = struct.unpack("i", count)[0]
            os.close(writes)
            writes = None
            os.close(reader)
            reader = None
            s.wait_output(on_screen("? %s\n" % refusal("FILE_WRITE_ERROR", "fifo")))
            # The edit menu again, after the message.
            s.wait_output(on_screen(EDIT_MENU), 2)
            s.send("\x1b\x1b\x1b")
            check(s.end() == 0, "reader goes away: Esc did not end with 0", s)
            s.restored("reader goes away")
    finally:
        for fd in (writes, reader):
            if fd is not None:
                os.close(fd)


# --- A stop or a change of width during a wait on a file is acted on there:
# the prompt and the name waited on are written again on a new line, once,
# and the prompt after the wait is written once. Stops are made in a group
# a shell could continue (the session's own would be orphaned).
def events_during_waits():
    image_row = dialogue_text("WHOLE_PROMPT").lstrip("\n") % 64 + "fifo"
    even_row = dialogue_text("EVEN_PROMPT").lstrip("\n") % 32 + "fifo"
    odd_prompt = on_screen(dialogue_text("ODD_PROMPT") % 32)
    edit_menu = on_screen(EDIT_MENU)

    def stop_by_key(s):
        s.send(b"\x1a")

    def stop_from_outside(s):
        os.kill(s.proc.pid, signal.SIGTSTP)

    cases = [
        # (what, keys, the row waited on, the stop or None for a resize,
        # whether it loads (else saves), the prompt after the wait with the
        # times it is written in all)
        ("load, the suspend key", b"2FNfifo\r", image_row, stop_by_key, True, edit_menu, 1),
        ("load, kill -TSTP", b"2FNfifo\r", image_row, stop_from_outside, True, edit_menu, 1),
        ("save, resized", b"2FNsample64.bin\rSINfifo\r", image_row, None, False, edit_menu, 2),
        ("split save, resized", b"2FNsample64.bin\rSIYfifo\r", even_row, None, False,
         odd_prompt, 1),
    ]
    for case in cases:
        run(case[0], lambda: event_during_a_wait(*case))


def event_during_a_wait(what, keys, row, stop, loads, after, times):
    edit_menu = on_screen(EDIT_MENU)
    cwd = folder("events_" + what.replace(" ", "_").replace(",", ""))
    fifo = os.path.join(cwd, "fifo")
    os.mkfifo(fifo, 0o644)
    opens = watch(fifo, IN_OPEN)
    # A save's reader is there from the start and takes nothing yet.
    reader = None if loads else os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    if reader is not None:
        heard(opens)
    try:
        with session(cwd, controlling=stop is None) as s:
            s.wait_output(SIZE_MENU)
            s.send(keys)
            if not heard(opens):
                raise AssertionError("%s: the program did not open the FIFO" % what)
            if not loads:
                # The FIFO full (its last page may stay part empty): the
                # program waits for room.
                room = fcntl.fcntl(reader, fcntl.F_GETPIPE_SZ)
                s.wait(lambda: queued(reader) > room - select.PIPE_BUF, "%s: the FIFO full" % what)
            if stop is not None:
                stop(s)
                s.wait(lambda: s.state() == "T", "%s: the program stopped" % what)
                s.continue_job()
            else:
                s.resize(60)
                # The size is the terminal's, no setting of the program's.
                s.settings_before = s.settings_before.replace("columns 80;", "columns 60;")
            s.wait(lambda: sum(line.rstrip() == row for line in s.lines()) == 2,
                   "%s: the prompt and the name again" % what)
            s.wait_cursor(len(row) + 1)
            if loads:
                writer = os.open(fifo, os.O_WRONLY)
                write_all(writer, image(), what)
                os.close(writer)
            else:
                # Everything taken, to the end of the file.
                os.set_blocking(reader, True)
                while os.read(reader, 65536):
                    pass
            s.wait_output(after, times)
            s.send("\x1b")  # Esc: back from the menu, or the name cancelled
            s.wait_output(on_screen(SOURCE_MENU) if after == edit_menu else edit_menu, 2)
            check(s.shown().count(after) == times,
                  "%s: the prompt after the wait written %d times, not %d"
                  % (what, s.shown().count(after), times), s)
            check(sum(line.rstrip() == row for line in s.lines()) == 2,
                  "%s: the prompt and the name not twice" % what, s)
            s.send(b"\x03")
            check(s.end() == 255, "%s: Ctrl-C did not end with 255" % what, s)
            s.restored(what)
    finally:
        os.close(opens)
        if reader is not None:
            os.close(reader)


# --- The dialogue's output, a pipe, closed under a terminal: the program
# ends by SIGPIPE with the terminal restored.
def closed_output():
    reader, writer = os.pipe()
    with session(folder("closed_output"), output=writer) as s:
        read_until(reader, dialogue_bytes("SIZE_MENU"), timeout=LONG)
        os.close(reader)
        s.send("2")
        check(s.end() == -signal.SIGPIPE, "closed output: not ended by SIGPIPE", s)
        s.restored("closed output")


# --- Standard input a terminal, standard output a file: Tab completes all
# the same, and the file receives the dialogue byte for byte as a pipe
# does, with no line ended for a shell's prompt.
def output_in_a_file():
    cwd = folder("output_in_a_file")
    out = os.path.join(cwd, "dialogue.out")

    def file_shows(text, count):
        end = time.monotonic() + LONG
        while time.monotonic() < end:
            with open(out, "rb") as f:
                if f.read().count(text) >= count:
                    return
            time.sleep(0.01)
        with open(out, "rb") as f:
            raise AssertionError("the file lacks %d x %r: %r" % (count, text, f.read()))

    fd = os.open(out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    with session(cwd, output=fd) as s:
        s.send("2Fnsample6\tb\t\r")
        file_shows(dialogue_bytes("EDIT_MENU"), 1)
        s.send("\x1b")
        file_shows(dialogue_bytes("SOURCE_MENU"), 2)
        s.send("\x1b")
        file_shows(dialogue_bytes("SIZE_MENU"), 2)
        s.send("\x1b")
        check(s.end() == 0, "output in a file: Esc did not end with 0", s)
        piped = subprocess.run([BIN], input=b"2Fnsample64.bin\r\x1b\x1b\x1b", cwd=cwd,
                               stdout=subprocess.PIPE, timeout=LONG).stdout
        with open(out, "rb") as f:
            written = f.read()
        check(written == piped, "output in a file: the file %r, through a pipe %r"
              % (written[-200:], piped[-200:]))
        s.restored("output in a file")


ctrl_c_during_waits()
run("stalled own output", lambda: stalled_own_output(False))
run("stalled own output, continued", lambda: stalled_own_output(True))
run("keys during a wait", keys_during_a_wait)
run("writer comes later", writer_comes_later)
run("reader comes later", reader_comes_later)
run("reader goes away", reader_goes_away)
run("closed output", closed_output)
events_during_waits()
run("output in a file", output_in_a_file)
summary("terminal file")
