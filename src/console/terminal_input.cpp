// Pending terminal input and the waits on it.
#include "console/terminal_input.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <unistd.h>

#include "console/key_decoder.h"

namespace {

// How long the bytes of one key sequence may lie apart; a lone Esc is known
// only once this passes with nothing after it.
constexpr int SEQUENCE_WAIT_MS = 50;

// Room for a whole key sequence (KEY_SEQUENCE_MAX) and keys typed ahead
// while waiting for a cursor report.
unsigned char g_pending[256];
size_t g_length = 0;
int g_scan_code = -1;         // second code of an extended key, still to deliver
bool g_ended = false;         // end of input or a read error seen
int g_late_reports = 0;       // cursor queries whose reply did not come in time

long long now_ms() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void drop_front(size_t offset, size_t count) {
    std::memmove(g_pending + offset, g_pending + offset + count, g_length - offset - count);
    g_length -= count;
}

// Reads what has arrived, waiting up to timeout_ms (-1: as long as it
// takes). 1 when bytes were added, 0 when the time ran out or there is no
// room, -1 when input has ended.
int fill(int timeout_ms) {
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
        int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return 0;
        if (ready > 0) {
            ssize_t n = ::read(STDIN_FILENO, g_pending + g_length, sizeof g_pending - g_length);
            if (n > 0) {
                g_length += static_cast<size_t>(n);
                return 1;
            }
            if (n < 0 && errno == EINTR) continue;
        }
        // Hung up, end of input, or a failed read or poll: no key will come.
        g_ended = true;
        return -1;
    }
}

// A reply that missed its query's wait would otherwise read as keys.
void drop_late_reports() {
    size_t offset = 0, size = 0;
    int row = 0, column = 0;
    while (g_late_reports > 0 &&
           find_cursor_report(g_pending, g_length, &offset, &size, &row, &column) == 0) {
        drop_front(offset, size);
        --g_late_reports;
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
        drop_late_reports();
        KeyDecode key{};
        if (key_decode(g_pending, g_length, !g_ended && !waited, &key) == KEY_DECODE_DONE) {
            drop_front(0, key.consumed);
            waited = false;
            if (key.count == 0) continue;  // an unknown sequence, swallowed
            if (key.count == 2) g_scan_code = key.keys[1];
            return key.keys[0];
        }
        if (g_length == 0) {
            if (fill(-1) < 0) return -1;
        } else if (fill(SEQUENCE_WAIT_MS) == 0) {
            waited = true;
        }
    }
}

int terminal_await_cursor_report(int timeout_ms, int* row, int* column) {
    long long deadline = now_ms() + timeout_ms;
    for (;;) {
        size_t offset = 0, size = 0;
        if (find_cursor_report(g_pending, g_length, &offset, &size, row, column) == 0) {
            drop_front(offset, size);
            if (g_late_reports == 0) return 0;
            --g_late_reports;  // that was the answer to an earlier query
            continue;
        }
        long long left = deadline - now_ms();
        int got = left > 0 ? fill(static_cast<int>(left)) : 0;
        if (got < 0) return 1;
        if (got == 0) {
            ++g_late_reports;
            return 1;
        }
    }
}

int terminal_wait_ready(int fd, short events) {
    for (;;) {
        // Ctrl-C reaches raw mode as the byte 03h, which no key sequence holds.
        if (std::memchr(g_pending, 0x03, g_length) != nullptr) return 1;
        if (g_ended) return -1;
        // With no room for more keys only fd is watched; a full buffer
        // means someone is typing, not waiting.
        bool room = g_length < sizeof g_pending;
        struct pollfd p[2] = {{fd, events, 0}, {STDIN_FILENO, POLLIN, 0}};
        int ready = poll(p, room ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return 0;  // the wait cannot be made; the caller's next try tells
        }
        if (p[0].revents != 0) return 0;
        if (room && p[1].revents != 0 && fill(0) < 0) return -1;
    }
}
