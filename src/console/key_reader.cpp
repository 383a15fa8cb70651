#include "console/key_reader.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <unistd.h>

#include "console/key_codes.h"
#include "console/key_decoder.h"
#include "console/raw_mode.h"
#include "console/screen_events.h"
#include "console/terminal_signals.h"

namespace {

// How long the rest of a key sequence is awaited after its last byte: long
// enough for a slow link, short enough that a lone Esc acts at once.
constexpr int SEQUENCE_WAIT_MS = 100;

// Room for a whole key sequence (KEY_SEQUENCE_MAX) and keys typed ahead.
unsigned char g_pending[256];
bool g_read_start[256];  // the byte at this place was the first of a read
size_t g_length = 0;
int g_scan_code = -1;  // second code of an extended key, still to deliver
bool g_ended = false;  // end of input or a read error seen

long long now_ms() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void drop_front(size_t count) {
    std::memmove(g_pending, g_pending + count, g_length - count);
    std::memmove(g_read_start, g_read_start + count, (g_length - count) * sizeof g_read_start[0]);
    g_length -= count;
}

// How many bytes at the front came in the same read as the first.
size_t together() {
    size_t n = g_length > 0 ? 1 : 0;
    while (n < g_length && !g_read_start[n]) ++n;
    return n;
}

// The suspend key among the bytes from from on, which raw mode leaves to
// the program: the job stops as the terminal itself would stop it, and the
// keys typed after it go with the stop, as the terminal drops them. Where
// no shell could continue the job the key does nothing and is dropped
// alone.
void take_suspend_key(size_t from) {
    int key = raw_mode_suspend_key();
    if (key < 0) return;
    size_t i = from;
    while (i < g_length) {
        if (g_pending[i] != key) {
            ++i;
            continue;
        }
        if (terminal_signals_stop_job()) {
            g_length = i;
            return;
        }
        bool read_start = g_read_start[i];
        std::memmove(g_pending + i, g_pending + i + 1, g_length - i - 1);
        std::memmove(g_read_start + i, g_read_start + i + 1,
                     (g_length - i - 1) * sizeof g_read_start[0]);
        --g_length;
        if (read_start && i < g_length) g_read_start[i] = true;
    }
}

// Reads what has arrived, waiting up to timeout_ms (-1: as long as it
// takes). With wait_mask (and no time limit) the wait runs under that
// signal mask and a signal ends it. 1 when bytes were added, 0 when the
// time ran out, a signal came or there is no room, -1 when input has ended.
int fill(int timeout_ms, const sigset_t* wait_mask = nullptr) {
    if (g_ended) return -1;
    if (g_length >= sizeof g_pending) return 0;
    long long deadline = now_ms() + timeout_ms;
    for (;;) {
        int wait = timeout_ms;
        if (timeout_ms >= 0) {
            long long left = deadline - now_ms();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        struct pollfd p = {STDIN_FILENO, POLLIN, 0};
        int ready = wait_mask != nullptr ? ppoll(&p, 1, nullptr, wait_mask) : poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) {
            if (wait_mask != nullptr) return 0;
            continue;
        }
        if (ready == 0) return 0;
        if (ready > 0) {
            ssize_t n = ::read(STDIN_FILENO, g_pending + g_length, sizeof g_pending - g_length);
            if (n > 0) {
                g_read_start[g_length] = true;
                for (size_t i = 1; i < static_cast<size_t>(n); ++i)
                    g_read_start[g_length + i] = false;
                size_t before = g_length;
                g_length += static_cast<size_t>(n);
                take_suspend_key(before);
                return 1;
            }
            if (n < 0 && errno == EINTR) continue;
        }
        // Hung up, end of input, or a failed read or poll: no key will come.
        g_ended = true;
        return -1;
    }
}

}  // namespace

int terminal_read_key() {
    if (g_scan_code >= 0) {
        int code = g_scan_code;
        g_scan_code = -1;
        return code;
    }
    bool waited = false;  // the wait for the rest of a sequence has run out
    for (;;) {
        KeyDecode key{};
        if (key_decode(g_pending, g_length, together(), !g_ended && !waited, &key) == DECODE_DONE) {
            drop_front(key.consumed);
            waited = false;
            if (key.count == 0) continue;  // an unknown sequence, swallowed
            if (key.count == 2) g_scan_code = key.keys[1];
            return key.keys[0];
        }
        if (g_length == 0) {
            sigset_t before;
            screen_hold_signals(&before);
            int event = screen_event();
            int filled = event != 0 ? 0 : fill(-1, &before);
            (void)sigprocmask(SIG_SETMASK, &before, nullptr);
            if (event != 0) return event;
            if (filled < 0) return -1;
        } else if (fill(SEQUENCE_WAIT_MS) == 0) {
            waited = true;
        }
    }
}

int terminal_wait_ready(int fd, short events) {
    for (;;) {
        // Ctrl-C reaches raw mode as the byte 03h, which no key sequence holds.
        if (std::memchr(g_pending, KEY_CTRL_C, g_length) != nullptr) return 1;
        if (g_ended) return -1;
        // With no room for more keys only fd is watched; a full buffer
        // means someone is typing, not waiting.
        bool room = g_length < sizeof g_pending;
        struct pollfd p[2] = {{fd, events, 0}, {STDIN_FILENO, POLLIN, 0}};
        // As for keys: a resize or continue arriving after the look still
        // cuts the wait short, and is told to the caller, not left for the
        // next prompt.
        sigset_t before;
        screen_hold_signals(&before);
        int event = screen_event();
        int ready = event != 0 ? 0 : ppoll(p, room ? 2 : 1, nullptr, &before);
        int saved_errno = errno;
        (void)sigprocmask(SIG_SETMASK, &before, nullptr);
        if (event != 0) return event;
        if (ready < 0) {
            if (saved_errno == EINTR) continue;
            return 0;  // the wait cannot be made; the caller's next try tells
        }
        if (p[0].revents != 0) return 0;
        if (room && p[1].revents != 0 && fill(0) < 0) return -1;
    }
}
