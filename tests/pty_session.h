// The built program on a pseudo-terminal that the test drives as the user's
// terminal: its controlling terminal, standard input and error, and its
// standard output unless the test gives another descriptor.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <string>

class PtySession {
public:
    // Opens an 80 by 24 terminal; opened() tells whether that worked.
    PtySession();
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    bool opened() const { return master_ >= 0; }
    // Starts the program in dir. output_fd, when given, becomes its
    // standard output and is closed here.
    bool start(const std::string& dir, int output_fd = -1);

    void type(const std::string& keys);
    // Reads what the terminal shows until text has appeared count times;
    // false when 20 seconds pass without it (a hang, not a measurement).
    bool show_until(const std::string& text, size_t count = 1);
    // The same for another descriptor, appending to *seen.
    static bool read_until(int fd, const std::string& text, std::string* seen);
    // Waits for the program to end while the terminal is drained: its exit
    // status, or 1000 + signal; it is killed after 20 seconds.
    int finish();

    // The terminal's settings are those it had before the program started.
    bool settings_restored() const;
    const std::string& shown() const { return shown_; }

private:
    int master_ = -1;
    int slave_ = -1;  // kept, so the settings can be read after the program ends
    termios before_{};
    pid_t pid_ = -1;
    std::string shown_;
};
