"""A screen that follows xterm's rules, on which terminal_harness.py's
PtySession keeps what the program writes to its pseudo-terminal.

pyte keeps a pending wrap as a cursor past the last column; xterm keeps the
cursor in the last column with a flag. So with plain pyte, a Backspace, a
cursor move or an erase there starts from the wrong column, and a position
report names a column that is not on the screen. XtermScreen puts the cursor
back in the last column before each of those, and reports as xterm does
(checked against xterm_margin.json, recorded from xterm 379).
"""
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


