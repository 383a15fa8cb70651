#!/bin/bash
# drivetab on a real terminal: runs it in a detached tmux pane, types with
# tmux send-keys and reads the screen with capture-pane. Checks the key
# mapping of cursor and function keys as tmux sends them, Esc alone, the
# square, that every way out (Esc, Ctrl-C, signals from outside) leaves the
# terminal settings as they were (SIGXFSZ at a file-size limit of nothing
# too) and the shell's prompt on a line of its own, that the suspend key
# stops the job before a shell with job control (and does nothing where
# none could continue it), and that a hung-up terminal ends the program,
# also during a wait on a file.
#
# usage: terminal_test.sh <drivetab binary> <build dir holding the samples>
set -u
. "$(dirname "$0")/lib.sh"
require tmux tmux
require setsid util-linux


# tmux runs each pane's command through $SHELL, else the user's login shell,
# which for a system account such as nobody is nologin.
SHELL=$(command -v bash)
export SHELL

# tmux wants a UTF-8 locale; the program itself ignores the locale.
if locale -a 2>/dev/null | grep -qix 'c\.utf-\?8'; then
    export LC_ALL=C.UTF-8
fi

if [[ ! -x $BIN ]]; then
    echo "no program at $1"
    exit 1
fi

make_work
SOCKET="drivetab-terminal-$$-$RANDOM"
STEP_TRIES=100  # tenths of a second allowed for each expected change

tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }

# The server leaves its socket file behind when it ends.
SOCKET_FILE="${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCKET"

AT_EXIT='tm kill-server >/dev/null 2>&1; rm -f "$SOCKET_FILE"'

cp "$BUILD"/sample64.bin "$BUILD"/sample32.bin "$WORK"/

# Run inside the pane: the settings before and after, the program's pid
# (exec keeps it) and its exit status, 128 + n after signal n.
# With "nohup" as second argument, hangups are ignored by it and the program;
# with "nofsize", it runs with a file-size limit of nothing, its output going
# to the file \$name.out; with "notstp", the program alone ignores SIGTSTP;
# with "orphaned", it runs in a session of its own, its process group
# orphaned (no shell could continue it).
# A sanitized program's leak check stops the program with SIGSTOP at exit;
# the SIGCONT a hang-up brings can cancel that stop, and the check then
# waits for ever. So the hang-up cases run without it (no effect elsewhere).
cat >"$WORK/run" <<EOF
name=\$1
[ "\${2:-}" = nohup ] && trap '' HUP && export ASAN_OPTIONS=detect_leaks=0
ulimit -c 0
stty -a > "\$name.before"
if [ "\${2:-}" = nofsize ]; then
    bash -c 'echo \$\$ > "\$1.pid"; ulimit -f 0; exec "\$0" >"\$1.out"' '$BIN' "\$name"
elif [ "\${2:-}" = notstp ]; then
    bash -c 'trap "" TSTP; echo \$\$ > "\$1.pid"; exec "\$0"' '$BIN' "\$name"
elif [ "\${2:-}" = orphaned ]; then
    setsid -w bash -c 'echo \$\$ > "\$1.pid"; exec "\$0"' '$BIN' "\$name"
else
    bash -c 'echo \$\$ > "\$1.pid"; exec "\$0"' '$BIN' "\$name"
fi
status=\$?
stty -a > "\$name.after"
echo "rc=\$status" > "\$name.rc"
EOF

SESSION=""

show_screen() {
    echo "---- screen of $SESSION ----"
    tm capture-pane -p -t "$SESSION"
    echo "----"
}

screen() { tm capture-pane -p -t "$SESSION"; }

# Waits until at least count screen lines contain text.
wait_text() {
    local text=$1 count=${2:-1} i
    for ((i = 0; i < STEP_TRIES; i++)); do
        if (($(screen | grep -cF -- "$text") >= count)); then return 0; fi
        sleep 0.1
    done
    fail "[$SESSION] timed out waiting for $count line(s) with '$text'"
    show_screen
    return 1
}

# Waits until some screen line matches the extended regular expression.
wait_line() {
    local pattern=$1 i
    for ((i = 0; i < STEP_TRIES; i++)); do
        if screen | grep -qE -- "$pattern"; then return 0; fi
        sleep 0.1
    done
    fail "[$SESSION] timed out waiting for a line matching /$pattern/"
    show_screen
    return 1
}

keys() { tm send-keys -t "$SESSION" "$@"; }
type_text() { tm send-keys -t "$SESSION" -l "$1"; }

# A fresh pane with a plain shell, and the program started in it (with a
# mode of the run script, if given).
start() {
    SESSION=$1
    local mode=${2:-}
    tm new-session -d -s "$SESSION" -x 100 -y 40 -c "$WORK" \
        "env -i PATH=$PATH TERM=xterm-256color PS1='ready\$ ' bash --norc --noprofile --noediting" || {
        skip "tmux cannot start a session here"
    }
    wait_text 'ready$' || return 1
    type_text "cd '$WORK' && bash run $SESSION $mode"
    keys Enter
}

# The same, once the program shows its first menu.
start_at_menu() {
    start "$@" && wait_text "BIOS Size:"
}

# Waits until the program holds the file open.
wait_open() {
    local i
    for ((i = 0; i < STEP_TRIES; i++)); do
        [[ $(readlink "/proc/$(cat "$WORK/$SESSION.pid")/fd/"* 2>/dev/null) == *"$1"* ]] && return 0
        sleep 0.1
    done
    fail "[$SESSION] the program did not open $1"
    show_screen
    return 1
}

# Waits for the run script to record the program's exit status.
wait_end() {
    local i
    for ((i = 0; i < STEP_TRIES; i++)); do
        [[ -s $WORK/$SESSION.rc ]] && return 0
        sleep 0.1
    done
    fail "[$SESSION] the program did not end"
    show_screen
    # What the program is doing, if it still runs.
    if [[ -s $WORK/$SESSION.pid ]]; then
        local pid
        pid=$(cat "$WORK/$SESSION.pid")
        ps -o pid,stat,wchan:24,args -p "$pid"
        echo "system call: $(cat "/proc/$pid/syscall" 2>&1)"
        kill -KILL "$pid" 2>/dev/null  # nothing of the test outlives it
    fi
    return 1
}

# After the program has ended: its status, the settings unchanged, and the
# shell echoing and editing lines again.
finish() {
    local expected=$1
    wait_end || return
    local got
    got=$(cat "$WORK/$SESSION.rc")
    [[ $got == "rc=$expected" ]] || fail "[$SESSION] exit status: got $got, expected rc=$expected"
    if ! cmp -s "$WORK/$SESSION.before" "$WORK/$SESSION.after"; then
        fail "[$SESSION] terminal settings changed"
        diff "$WORK/$SESSION.before" "$WORK/$SESSION.after"
    fi
    # Typed with a mistake erased by Backspace: only the kernel's line
    # editing (the shell has none) can turn it into "line-42". The shell in
    # the pane does the arithmetic, so the quotes are meant.
    type_text "echo linx"
    keys BSpace
    # shellcheck disable=SC2016
    type_text 'e-$((6*7))'
    keys Enter
    wait_line '^line-42$' || return
    # shellcheck disable=SC2016
    screen | grep -qF 'echo line-$((6*7))' || fail "[$SESSION] the typed command was not echoed"
}

# How many screen lines contain text, once the screen is settled.
count_lines() { screen | grep -cF -- "$1"; }

expect_count() {
    local text=$1 expected=$2 got
    got=$(count_lines "$text")
    [[ $got == "$expected" ]] || {
        fail "[$SESSION] expected $expected line(s) with '$text', found $got"
        show_screen
    }
}

expect_absent() {
    if screen | grep -qF -- "$1"; then
        fail "[$SESSION] the screen shows '$1'"
        show_screen
    fi
}

open_name_prompt() {
    keys 2
    wait_text "Source of BIOS Image:" || return 1
    keys F
    wait_text "[y/n] ?" || return 1
    keys N
    wait_text "Filename:"
}

# --- Esc alone quits at the size menu; the up arrow there is 00h, then H,
# each writing the prompt again; the FEh square is shown as "■".
start_at_menu esc_quits && {
    keys Up
    wait_text "BIOS Size:" 3
    keys Escape
    finish 0
    expect_count "BIOS Size:" 3
    # The size menu's row, the square in UTF-8, as the screen shows it.
    expect_count "$(dialogue_text SIZE_MENU | LC_ALL=C sed '/^$/d; s/\xfe/■/; s/ *$//')" 3
    # The shell's prompt starts a line of its own.
    expect_absent "Esc=Quit  ready"
    expect_absent "[A"
    expect_absent "^["
}

# --- Esc goes back a menu. Alt-2 (Esc and 2 in one read) is a key of its
# own, 00h then 79h: each writes the source menu's prompt again. Esc and 2
# typed apart are Esc, then 2.
start_at_menu esc_menus && {
    keys 2
    wait_text "Source of BIOS Image:"
    keys M-2
    wait_text "Source of BIOS Image:" 3
    keys Escape
    sleep 0.05
    keys 2
    wait_text "Source of BIOS Image:" 4
    keys Escape
    wait_text "BIOS Size:" 3
    keys Escape
    finish 0
    expect_count "BIOS Size:" 3
    expect_count "Source of BIOS Image:" 4
    expect_count "Esc=Quit  2" 2
}

# --- Cursor and function keys at a file name prompt: each adds its scan
# code's character (F11 and F12 give none). Then the same keys in the
# forms other terminals send, an unknown sequence, Ctrl-S and Ctrl-Q as
# plain keys, Ctrl-J as Enter, and Ctrl-C. Ctrl-S never stops the output
# (raw mode turns flow control off): at the menu it is a key the menu does
# not take, and in the name the next key is echoed before any Ctrl-Q.
start_at_menu key_mapping && {
    keys C-s
    wait_text "BIOS Size:" 2
    keys C-q
    wait_text "BIOS Size:" 3
    open_name_prompt && {
        keys Up Down Left Right Home End IC DC PPage NPage
        keys F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12
        wait_line 'Filename: HPKMGORSIQ;<=>\?@ABCD$'
        keys -H 1b 5b 5b 41            # Linux console F1: ;
        keys -H 1b 5b 5b 45            # Linux console F5: ?
        keys -H 1b 5b 31 3b 35 41      # Ctrl-Up: 00h 8Dh, nothing
        keys -H 1b 4f 44               # application-mode Left: K
        keys -H 1b 4f 48 1b 5b 48      # Home, both forms: GG
        keys -H 1b 5b 37 7e 1b 5b 38 7e  # rxvt Home and End: GO
        keys -H 1b 5b 46               # End: O
        keys -H 1b 5b 33 3b 32 7e      # Shift-Delete: S
        keys -H 1b 5b 39 39 7e         # no such key: nothing
        keys C-s
        type_text "z"
        wait_line 'Filename: HPKMGORSIQ;<=>\?@ABCD;\?KGGGOOSz$'
        keys C-q
        type_text "y"
        wait_line 'Filename: HPKMGORSIQ;<=>\?@ABCD;\?KGGGOOSzy$'
        keys C-j
        wait_text "? 'HPKMGORSIQ;<=>?@ABCD;?KGGGOOSzy' Not Found"
        wait_text "Source of BIOS Image:" 2
        keys C-c
    }
    finish 255
    expect_count "^C" 1
    expect_absent "^["
}

# --- A file that loads reaches the edit menu; Ctrl-C there ends with 255.
start_at_menu ctrl_c && {
    open_name_prompt && {
        type_text "sample64.bin"
        keys Enter
        wait_text "Edit Hard Disk Table:"
        keys C-c
    }
    finish 255
    expect_count "^C" 1
}

# --- Signals from outside, one in the middle of typing a name: the
# terminal is put back and the status tells the signal. A crash signal in a
# sanitizer build is the sanitizer's to report, and it exits with 1.
for pair in TERM:143 HUP:129 INT:130 QUIT:131 ABRT:134 SEGV:139; do
    signal=${pair%%:*}
    expected=${pair##*:}
    start_at_menu "signal_$signal" && {
        open_name_prompt && {
            type_text "ab"
            wait_line 'Filename: ab$'
            kill -s "$signal" "$(cat "$WORK/$SESSION.pid")"
        }
        if [[ $signal == SEGV ]] && wait_end && screen | grep -q "Sanitizer"; then expected=1; fi
        finish "$expected"
        # What the shell says of the signal is not joined to the name.
        screen | grep -qE 'Filename: ab$' || {
            fail "[$SESSION] the line of the name was continued"
            show_screen
        }
    }
done

# --- The suspend key (Ctrl-Z) at a menu and at a name with text typed:
# the shell reports the job stopped, with the user's settings in place;
# after fg the prompt is written again with the name as typed, and the
# program goes on.
suspended() {
    wait_line '^\[1\]\+ +Stopped' || return 1
    wait_text 'ready$' 2 || return 1
    type_text "stty -a > $SESSION.during"
    keys Enter
    wait_text 'ready$' 3 || return 1
    cmp -s "$WORK/$SESSION.before" "$WORK/$SESSION.during" || {
        fail "[$SESSION] the settings while stopped are not the user's"
        diff "$WORK/$SESSION.before" "$WORK/$SESSION.during"
    }
    type_text "fg"
    keys Enter
}

start_at_menu suspend_at_menu && {
    keys C-z
    suspended && wait_text "BIOS Size:" 2 && {
        keys 2
        wait_text "Source of BIOS Image:"
        keys Escape
        wait_text "BIOS Size:" 3
        keys Escape
    }
    finish 0
}

start_at_menu suspend_in_name && {
    open_name_prompt && {
        type_text "ab"
        wait_line 'Filename: ab$'
        keys C-z
        suspended && wait_text "Filename: ab" 2 && {
            keys BSpace
            type_text "c"
            wait_line 'Filename: ac$'
            keys Enter
            wait_text "'ac' Not Found"
            keys C-c
        }
    }
    finish 255
}

# --- Where no shell could continue the job, the suspend key does nothing:
# with SIGTSTP ignored, and in an orphaned process group. The key after
# it, sent with it, still counts.
for mode in notstp orphaned; do
    start_at_menu "suspend_$mode" "$mode" && {
        keys C-z 2
        wait_text "Source of BIOS Image:" && {
            expect_absent "Stopped"
            expect_count "BIOS Size:" 1
            keys Escape
            wait_text "BIOS Size:" 2
            keys Escape
        }
        finish 0
    }
done

# --- The terminal goes away (its pane is killed) while the program, which
# ignores hangups here, waits for a key: the read fails and the program
# ends with 255 instead of waiting forever.
start_at_menu hangup nohup && {
    open_name_prompt && tm kill-session -t "$SESSION"
    if wait_end; then
        got=$(cat "$WORK/$SESSION.rc")
        [[ $got == "rc=255" ]] || fail "[$SESSION] exit status: got $got, expected rc=255"
    fi
}

# --- The same while the program waits on a FIFO whose writer, held here,
# sends nothing: the wait ends with the terminal, with 255, instead of
# spinning on the hung-up terminal.
mkfifo "$WORK/fifo"
exec 5<>"$WORK/fifo"
start_at_menu hangup_in_wait nohup && {
    open_name_prompt && {
        type_text "fifo"
        keys Enter
        wait_open "$WORK/fifo"
    } && tm kill-session -t "$SESSION"
    if wait_end; then
        got=$(cat "$WORK/$SESSION.rc")
        [[ $got == "rc=255" ]] || fail "[$SESSION] exit status: got $got, expected rc=255"
    fi
}
exec 5<&-

# --- With a file-size limit of nothing and its output in a file, the
# program's first line fails with SIGXFSZ, after raw mode began on the
# terminal that is its input: it ends by that signal with the settings put
# back, and the file is empty.
start no_file_size nofsize && {
    finish $((128 + $(kill -l XFSZ)))
    [[ -f $WORK/no_file_size.out && ! -s $WORK/no_file_size.out ]] ||
        fail "[$SESSION] the output file is missing or not empty"
}

summary terminal
