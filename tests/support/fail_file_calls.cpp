// Preloaded into the program by a test: makes one of the calls a save
// makes fail, logs the order of those calls, or swaps a file under the
// program, so that faults no real file system shows on demand can be seen
// from outside. Driven by the environment, which the program never reads:
//   FAIL_FILE_CALL=call:ERRNO[:n]  the nth call (default: every one) of
//       posix_fallocate, write, fsync, fdatasync, close or rename fails
//       with ERRNO; write and close count only files open for writing,
//       fsync only regular files. "posix_fallocate:ENOSPC:grow" grows the
//       file to the length asked for, then fails.
//   FAIL_FILE_CALL=flistxattr:ERANGE  makes every listing of a file's
//       extended attribute names fail as if they were too many to hold.
//   FAKE_STATFS=btrfs:BYTES  makes every file system a btrfs (one that
//       writes every change to new blocks) with BYTES free for the user.
//   FILE_CALL_LOG=path  appends "fsync file", "fsync folder", "close file"
//       and "rename" as they happen.
//   SWAP_ON_OPEN=path  right after the first open of an existing file for
//       writing, moves it aside to NAME.moved and path to its name.
//   RAISE_BEFORE_CALL=call:SIGNALS[:n]  raises each of SIGNALS (names as
//       kill -l gives them, TERM, WINCH, RTMIN+2, joined by commas: TSTP,CONT)
//       in turn just before the nth call (default: the first) of create (a
//       file created for writing), posix_fallocate, write, fsync,
//       fdatasync, ftruncate, close or rename, counted as above, and then
//       makes the call.
//   PENDING_AT_START=SIGNAL  blocks SIGNAL and raises it as the program
//       starts, so that it is blocked and pending all along, as a parent
//       that blocked it and got it may leave it across exec.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

struct Fault {
    char call[32];
    int error;
    int which;  // 0: every call
    bool grow;
    int seen;
};

int error_number(const char* name) {
    static const struct {
        const char* name;
        int value;
    } known[] = {
        {"EOPNOTSUPP", EOPNOTSUPP}, {"EBADF", EBADF},   {"ENOSPC", ENOSPC}, {"EIO", EIO},
        {"EINVAL", EINVAL},         {"EDQUOT", EDQUOT}, {"EFBIG", EFBIG},   {"ERANGE", ERANGE}};
    for (const auto& k : known)
        if (std::strcmp(k.name, name) == 0) return k.value;
    return EIO;
}

// A setting "call:value[:which]" from an environment variable; call is
// empty when the variable is not set or has no value.
struct CallSetting {
    char call[32];
    char value[32];
    char which[32];
};

CallSetting read_setting(const char* variable) {
    CallSetting setting{};
    const char* text = std::getenv(variable);
    if (text == nullptr) return setting;
    char copy[128];
    (void)std::snprintf(copy, sizeof copy, "%s", text);
    char* call = std::strtok(copy, ":");
    char* value = std::strtok(nullptr, ":");
    char* which = std::strtok(nullptr, ":");
    if (call == nullptr || value == nullptr) return setting;
    (void)std::snprintf(setting.call, sizeof setting.call, "%s", call);
    (void)std::snprintf(setting.value, sizeof setting.value, "%s", value);
    if (which != nullptr) (void)std::snprintf(setting.which, sizeof setting.which, "%s", which);
    return setting;
}

Fault* fault() {
    static Fault f;
    static bool read = false;
    if (!read) {
        read = true;
        CallSetting setting = read_setting("FAIL_FILE_CALL");
        (void)std::snprintf(f.call, sizeof f.call, "%s", setting.call);
        f.error = error_number(setting.value);
        f.grow = std::strcmp(setting.which, "grow") == 0;
        f.which = f.grow ? 0 : std::atoi(setting.which);
    }
    return &f;
}

// True when this call of call is the one to fail.
bool fails(const char* call) {
    Fault* f = fault();
    if (std::strcmp(f->call, call) != 0) return false;
    ++f->seen;
    return f->which == 0 || f->seen == f->which;
}

// A signal by its name as kill -l gives it (with or without SIG), a
// real-time one as RTMIN+n or RTMAX-n; 0 when unknown.
int signal_number(const char* name) {
    static const struct {
        const char* name;
        int value;
    } known[] = {{"HUP", SIGHUP},      {"INT", SIGINT},   {"QUIT", SIGQUIT},     {"ILL", SIGILL},
                 {"TRAP", SIGTRAP},    {"ABRT", SIGABRT}, {"BUS", SIGBUS},       {"FPE", SIGFPE},
                 {"USR1", SIGUSR1},    {"SEGV", SIGSEGV}, {"USR2", SIGUSR2},     {"PIPE", SIGPIPE},
                 {"ALRM", SIGALRM},    {"TERM", SIGTERM}, {"CHLD", SIGCHLD},     {"CONT", SIGCONT},
                 {"TSTP", SIGTSTP},    {"TTIN", SIGTTIN}, {"TTOU", SIGTTOU},     {"URG", SIGURG},
                 {"XCPU", SIGXCPU},    {"XFSZ", SIGXFSZ}, {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF},
                 {"WINCH", SIGWINCH},  {"IO", SIGIO},     {"PWR", SIGPWR},       {"SYS", SIGSYS},
                 {"STKFLT", SIGSTKFLT}};
    if (std::strncmp(name, "SIG", 3) == 0) name += 3;
    if (std::strncmp(name, "RTMIN", 5) == 0) return SIGRTMIN + std::atoi(name + 5);
    if (std::strncmp(name, "RTMAX", 5) == 0) return SIGRTMAX + std::atoi(name + 5);
    for (const auto& k : known)
        if (std::strcmp(k.name, name) == 0) return k.value;
    return 0;
}

struct Raise {
    char call[32];
    int signals[8];
    int count;
    int which;
    int seen;
};

Raise* raising() {
    static Raise r;
    static bool read = false;
    if (!read) {
        read = true;
        CallSetting setting = read_setting("RAISE_BEFORE_CALL");
        (void)std::snprintf(r.call, sizeof r.call, "%s", setting.call);
        r.which = setting.which[0] != '\0' ? std::atoi(setting.which) : 1;
        char* rest = nullptr;
        for (char* name = strtok_r(setting.value, ",", &rest); name != nullptr && r.count < 8;
             name = strtok_r(nullptr, ",", &rest)) {
            int number = signal_number(name);
            if (number != 0) r.signals[r.count++] = number;
        }
    }
    return &r;
}

// Raises the signals asked for when this is the call to come before.
void raise_before(const char* call) {
    Raise* r = raising();
    if (r->count == 0 || std::strcmp(r->call, call) != 0) return;
    if (++r->seen != r->which) return;
    for (int i = 0; i < r->count; ++i) (void)raise(r->signals[i]);
}

// PENDING_AT_START, before the program's own code runs.
__attribute__((constructor)) void leave_pending() {
    const char* name = std::getenv("PENDING_AT_START");
    int number = name != nullptr ? signal_number(name) : 0;
    if (number == 0) return;
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, number);
    (void)sigprocmask(SIG_BLOCK, &one, nullptr);
    (void)raise(number);
}

template <typename T>
T real(const char* name) {
    return reinterpret_cast<T>(dlsym(RTLD_NEXT, name));
}

bool is_kind(int fd, mode_t kind) {
    struct stat info {};
    return fstat(fd, &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

bool written_file(int fd) {
    int flags = fcntl(fd, F_GETFL);
    return fd > 2 && flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && is_kind(fd, S_IFREG);
}

void log_call(const char* what) {
    const char* path = std::getenv("FILE_CALL_LOG");
    if (path == nullptr) return;
    static auto real_write = real<ssize_t (*)(int, const void*, size_t)>("write");
    static auto real_close = real<int (*)(int)>("close");
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char line[64];
    int n = std::snprintf(line, sizeof line, "%s\n", what);
    (void)real_write(fd, line, static_cast<size_t>(n));
    (void)real_close(fd);
}

int swap_after_open(int fd, const char* name, int flags) {
    static bool done = false;
    const char* other = std::getenv("SWAP_ON_OPEN");
    if (fd >= 0 && other != nullptr && !done && (flags & O_ACCMODE) != O_RDONLY &&
        (flags & O_CREAT) == 0 && is_kind(fd, S_IFREG)) {
        done = true;
        static auto real_rename = real<int (*)(const char*, const char*)>("rename");
        char aside[4096];
        (void)std::snprintf(aside, sizeof aside, "%s.moved", name);
        (void)real_rename(name, aside);
        (void)real_rename(other, name);
    }
    return fd;
}

}  // namespace

extern "C" {

// open and open64 alike: the real call, then the swap the test may ask for.
// The mode is there only with O_CREAT or O_TMPFILE.
#define OPEN_THROUGH(symbol)                                                   \
    int symbol(const char* name, int flags, ...) {                             \
        static auto real_open = real<int (*)(const char*, int, ...)>(#symbol); \
        mode_t mode = 0;                                                       \
        if ((flags & (O_CREAT | O_TMPFILE)) != 0) {                            \
            va_list args;                                                      \
            va_start(args, flags);                                             \
            mode = static_cast<mode_t>(va_arg(args, int));                     \
            va_end(args);                                                      \
        }                                                                      \
        if ((flags & O_CREAT) != 0) raise_before("create");                    \
        return swap_after_open(real_open(name, flags, mode), name, flags);     \
    }
OPEN_THROUGH(open)
OPEN_THROUGH(open64)
#undef OPEN_THROUGH

// openat, where a save makes its temporary file, and how the program opens
// a name as typed (from the current folder), which may be swapped as above.
int openat(int dir, const char* name, int flags, ...) {
    static auto real_call = real<int (*)(int, const char*, int, ...)>("openat");
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if ((flags & O_CREAT) != 0) raise_before("create");
    int fd = real_call(dir, name, flags, mode);
    return dir == AT_FDCWD ? swap_after_open(fd, name, flags) : fd;
}

int ftruncate(int fd, off_t length) {
    static auto real_call = real<int (*)(int, off_t)>("ftruncate");
    raise_before("ftruncate");
    return real_call(fd, length);
}

int posix_fallocate(int fd, off_t offset, off_t length) {
    static auto real_call = real<int (*)(int, off_t, off_t)>("posix_fallocate");
    raise_before("posix_fallocate");
    if (!fails("posix_fallocate")) return real_call(fd, offset, length);
    struct stat info {};
    // A grow that itself fails is that call's failure, not the one asked for.
    if (fault()->grow && fstat(fd, &info) == 0 && info.st_size < offset + length &&
        ftruncate(fd, offset + length) != 0)
        return errno;
    return fault()->error;
}

int posix_fallocate64(int fd, off_t offset, off_t length) {
    return posix_fallocate(fd, offset, length);
}

ssize_t write(int fd, const void* data, size_t length) {
    static auto real_call = real<ssize_t (*)(int, const void*, size_t)>("write");
    if (written_file(fd)) raise_before("write");
    if (written_file(fd) && fails("write")) {
        errno = fault()->error;
        return -1;
    }
    return real_call(fd, data, length);
}

int fsync(int fd) {
    static auto real_call = real<int (*)(int)>("fsync");
    bool folder = is_kind(fd, S_IFDIR);
    log_call(folder ? "fsync folder" : "fsync file");
    if (!folder) raise_before("fsync");
    if (!folder && fails("fsync")) {
        errno = fault()->error;
        return -1;
    }
    return real_call(fd);
}

int fdatasync(int fd) {
    static auto real_call = real<int (*)(int)>("fdatasync");
    log_call("fdatasync file");
    raise_before("fdatasync");
    if (fails("fdatasync")) {
        errno = fault()->error;
        return -1;
    }
    return real_call(fd);
}

// A failed close still closes the descriptor, as the kernel's does.
int close(int fd) {
    static auto real_call = real<int (*)(int)>("close");
    if (!written_file(fd)) return real_call(fd);
    log_call("close file");
    raise_before("close");
    int result = real_call(fd);
    if (fails("close")) {
        errno = fault()->error;
        return -1;
    }
    return result;
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    static auto real_call = real<int (*)(int, const char*, int, const char*)>("renameat");
    log_call("rename");
    raise_before("rename");
    if (fails("rename")) {
        errno = fault()->error;
        return -1;
    }
    return real_call(from_dir, from, to_dir, to);
}

ssize_t flistxattr(int fd, char* names, size_t size) {
    static auto real_call = real<ssize_t (*)(int, char*, size_t)>("flistxattr");
    if (fails("flistxattr")) {
        errno = fault()->error;
        return -1;
    }
    return real_call(fd, names, size);
}

int fstatfs(int fd, struct statfs* info) {
    static auto real_call = real<int (*)(int, struct statfs*)>("fstatfs");
    int result = real_call(fd, info);
    const char* fake = std::getenv("FAKE_STATFS");
    if (result == 0 && fake != nullptr && std::strncmp(fake, "btrfs:", 6) == 0) {
        info->f_type = 0x9123683e;
        info->f_bavail = std::strtoull(fake + 6, nullptr, 10) / info->f_bsize;
    }
    return result;
}
}
