// Run on the power-cut virtual PC: rebuilds, from a dm-log-writes log, the
// disk a power cut could leave at every moment of the saves, and judges the
// saved files in each. At every flush (all earlier writes on the disk) the
// writes of the next stretch up to the following flush may have reached the
// disk in any part: all parts of a short stretch, a sample (fixed seed) of
// a long one, always with every FUA write that came before a write kept;
// and large writes torn halfway. Each state is laid over a snapshot of the
// disk (dm-snapshot, its changes in a scratch device), repaired as a boot
// would, mounted and judged against the marks the recording left:
// "start-CASE" before a save and "done-CASE" once the program had ended.
//
// usage: log_replay LOG DISK COW NAME FSTYPE MOUNT_OPTIONS "REPAIR %s" CASES
//                   RENAME
// CASES lines: case file kind(replace|place) old(-: none) new. RENAME, on
// a file system without a journal, where a rename is several writes, what
// it may leave until the program has ended, with the whole new file under
// the temporary name beside it: "missing-name" (exFAT: a replaced file's
// name missing), "empty-new" (FAT: a new file empty); "-" for nothing.
// The log's super block, then one entry a sector: {sector, nr_sectors,
// flags, data_len} little-endian, a mark's name after it, a write's data in
// the sectors after it (admin-guide/device-mapper/log-writes.rst).
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <map>
#include <random>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "image/fd_io.h"

namespace {

constexpr uint64_t LOG_MAGIC = 0x6a736677736872ULL;
constexpr uint64_t FLAG_FLUSH = 1, FLAG_FUA = 2, FLAG_DISCARD = 4, FLAG_MARK = 8;
// A stretch of up to this many writes is tried in all its parts.
constexpr size_t ALL_PARTS = 6;
constexpr size_t SAMPLED_PARTS = 32;
constexpr size_t TORN_WRITES = 3;
// Torn at a 4 KB boundary (a disk's physical sector), halfway or so.
constexpr uint64_t TORN_UNIT = 8, TORN_MIN_SECTORS = 16;

struct Entry {
    uint64_t sector, sectors, flags;
    off_t data_at;     // in the log
    std::string mark;  // a mark's name
};

struct Write {
    size_t index;  // in the log
    uint64_t sector, sectors;
    bool fua, discard;
    off_t data_at;
};

struct Case {
    std::string name, file, kind;
    std::vector<char> old_bytes, new_bytes;
    bool has_old;
    size_t start = SIZE_MAX, done = SIZE_MAX;
    std::map<std::string, unsigned> outcomes;
    unsigned bad = 0;
};

struct Replay {
    int log = -1, disk = -1;
    unsigned sector_size = 512;
    std::string cow, name, fstype, options, repair, device, mount_point;
    uint64_t disk_sectors = 0;
    std::vector<Entry> entries;
    std::vector<Case> cases;
    std::string rename_leaves;  // absent-new-in-temp, empty-new-in-temp or -
    unsigned states = 0, repaired = 0, unmountable = 0, temp_beside = 0;
    std::mt19937_64 random{20270104};
};

uint64_t le64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

bool file_bytes(const std::string& path, std::vector<char>* bytes, int* error) {
    bytes->clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes->insert(bytes->end(), buffer, buffer + n);
    }
    ::close(fd);
    return true;
}

int read_log(Replay* r) {
    unsigned char super[512];
    if (pread_all(r->log, super, sizeof super, 0) != 0 || le64(super) != LOG_MAGIC) {
        std::fprintf(stderr, "%s: no dm-log-writes log\n", r->name.c_str());
        return 1;
    }
    uint64_t count = le64(super + 16);
    r->sector_size = static_cast<unsigned>(super[24] | super[25] << 8 | super[26] << 16);
    off_t at = r->sector_size;
    std::vector<unsigned char> block(r->sector_size);
    for (uint64_t i = 0; i < count; ++i) {
        if (pread_all(r->log, block.data(), block.size(), at) != 0) return 1;
        Entry e{le64(block.data()), le64(block.data() + 8), le64(block.data() + 16),
                at + static_cast<off_t>(r->sector_size), ""};
        uint64_t data_len = le64(block.data() + 24);
        at += r->sector_size;
        if ((e.flags & FLAG_MARK) != 0) {
            e.mark.assign(reinterpret_cast<const char*>(block.data()) + 32,
                          data_len < r->sector_size - 32 ? data_len : r->sector_size - 32);
        } else if ((e.flags & FLAG_DISCARD) == 0) {
            at += static_cast<off_t>(e.sectors * r->sector_size);
        }
        r->entries.push_back(e);
    }
    return 0;
}

// A write's bytes onto fd (a discard as zeros), or only its first sectors.
bool apply(Replay* r, const Write& w, int fd, uint64_t sectors) {
    std::vector<char> data(sectors * r->sector_size);
    if (!w.discard && pread_all(r->log, data.data(), data.size(), w.data_at) != 0) return false;
    return pwrite_all(fd, data.data(), data.size(),
                      static_cast<off_t>(w.sector * r->sector_size)) == 0;
}

int run(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// Whether a name is a temporary file of the program's.
bool temporary(const std::string& n) {
    return n.rfind(".drivetab-", 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0;
}

// The names in the mount point other than the cases' files and lost+found;
// the contents of those that are temporary files of the program's.
bool other_files(const Replay& r, std::vector<std::vector<char>>* temps) {
    DIR* dir = ::opendir(r.mount_point.c_str());
    if (dir == nullptr) return false;
    bool found = false;
    while (const dirent* d = ::readdir(dir)) {
        std::string n = d->d_name;
        if (n == "." || n == ".." || n == "lost+found") continue;
        bool known = false;
        for (const Case& c : r.cases) known = known || n == c.file || n == c.file + ".lnk";
        found = found || !known;
        std::vector<char> bytes;
        int error = 0;
        if (temporary(n) && file_bytes(r.mount_point + "/" + n, &bytes, &error))
            temps->push_back(bytes);
    }
    ::closedir(dir);
    return found;
}

// old, new, mixed (written in place: each 4 KB block the old one's or the
// new one's, which past the new end is still the old, and past the old end
// reserved space reading as zeros; the block where the new end falls may
// be zeros past it, as the cut to the new length leaves it before the new
// length itself is on the disk), or other.
std::string outcome(const Case& c, const std::vector<char>& have, size_t* bad_at) {
    if (have == c.new_bytes) return "new";
    if (c.has_old && have == c.old_bytes) return "old";
    if (c.kind != "place" || !c.has_old) return "other";
    size_t longest = std::max(c.old_bytes.size(), c.new_bytes.size());
    if (have.size() != c.old_bytes.size() && have.size() != c.new_bytes.size() &&
        have.size() != longest)
        return "other";
    std::vector<char> old_bytes = c.old_bytes, over;
    old_bytes.resize(longest, 0);
    over = old_bytes;
    std::copy(c.new_bytes.begin(), c.new_bytes.end(), over.begin());
    std::vector<char> cut = over;
    size_t end = c.new_bytes.size();
    std::fill(cut.begin() + end, cut.begin() + std::min(longest, (end + 4095) / 4096 * 4096), 0);
    for (size_t at = 0; at < have.size(); at += 4096) {
        size_t n = std::min<size_t>(4096, have.size() - at);
        if (!std::equal(have.begin() + at, have.begin() + at + n, old_bytes.begin() + at) &&
            !std::equal(have.begin() + at, have.begin() + at + n, over.begin() + at) &&
            !std::equal(have.begin() + at, have.begin() + at + n, cut.begin() + at)) {
            *bad_at = at;
            return "other";
        }
    }
    return "mixed";
}

// When (by the marks) a power cut leaving this state could have come.
enum Phase { BEFORE, DURING, AFTER };

Phase phase_of(const Case& c, size_t epoch_end, bool all_fua_before_done) {
    if (c.done <= epoch_end && all_fua_before_done) return AFTER;
    if (epoch_end < c.start) return BEFORE;
    return DURING;
}

bool allowed(const Replay& r, const Case& c, Phase phase, const std::string& o) {
    if (phase == DURING && o == r.rename_leaves) return true;
    switch (phase) {
        case BEFORE: return o == (c.has_old ? "old" : "absent");
        case AFTER: return o == "new";
        case DURING:
            if (o == "new") return true;
            if (o == (c.has_old ? "old" : "absent")) return true;
            return c.kind == "place" && o == "mixed";
    }
    return false;
}

// One state: the disk as flushed, with these writes of the stretch (the
// last one perhaps torn) laid over a snapshot; repaired, mounted, judged.
void judge(Replay* r, const std::vector<Write>& stretch, const std::vector<bool>& in, size_t torn,
           size_t epoch_end) {
    ++r->states;
    char table[512];
    (void)std::snprintf(table, sizeof table, "0 %llu snapshot %s %s N 8",
                        static_cast<unsigned long long>(r->disk_sectors), r->device.c_str(),
                        r->cow.c_str());
    std::string snap = "snap-" + r->name;
    std::string dev = "/dev/mapper/" + snap;
    if (run("dmsetup create " + snap + " --table '" + table + "'") != 0) {
        std::fprintf(stderr, "%s: dmsetup create failed\n", r->name.c_str());
        std::exit(1);
    }
    int fd = ::open(dev.c_str(), O_RDWR | O_CLOEXEC);
    bool wrote = fd >= 0;
    for (size_t i = 0; i < stretch.size() && wrote; ++i) {
        if (i == torn)
            wrote = apply(r, stretch[i], fd, stretch[i].sectors / 2 / TORN_UNIT * TORN_UNIT);
        else if (in[i])
            wrote = apply(r, stretch[i], fd, stretch[i].sectors);
    }
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
    if (!wrote) {
        std::fprintf(stderr, "%s: cannot write the state\n", r->name.c_str());
        std::exit(1);
    }
    // Every FUA write logged before a case's done mark is in the state?
    std::map<size_t, bool> fua_done;
    for (Case& c : r->cases) {
        bool all = true;
        for (size_t i = 0; i < stretch.size(); ++i)
            if (stretch[i].fua && stretch[i].index < c.done && !in[i]) all = false;
        fua_done[c.done] = all;
    }
    char repair[512];
    (void)std::snprintf(repair, sizeof repair, r->repair.c_str(), dev.c_str());
    if (r->repair != "-" && run(std::string(repair) + " >/dev/null 2>&1") != 0) ++r->repaired;
    bool mounted = ::mount(dev.c_str(), r->mount_point.c_str(), r->fstype.c_str(), 0,
                           r->options.empty() ? nullptr : r->options.c_str()) == 0;
    if (!mounted) ++r->unmountable;
    std::vector<std::vector<char>> temps;
    if (mounted && other_files(*r, &temps)) ++r->temp_beside;
    for (Case& c : r->cases) {
        std::string o = "unmountable", detail;
        if (mounted) {
            std::vector<char> have;
            int error = 0;
            size_t bad_at = 0;
            if (!file_bytes(r->mount_point + "/" + c.file, &have, &error))
                o = error == ENOENT ? "absent" : std::string("unreadable");
            else if ((o = outcome(c, have, &bad_at)) == "other")
                detail = " (" + std::to_string(have.size()) + " bytes, from " +
                         std::to_string(bad_at) + ")";
            // Where a rename is several writes: the new file whole under
            // the temporary name, the file's own name not yet or emptily.
            bool in_temp = false;
            for (const std::vector<char>& t : temps) in_temp = in_temp || t == c.new_bytes;
            if (in_temp && o == "absent" && c.has_old) o = "absent-new-in-temp";
            if (in_temp && o == "other" && have.empty() && !c.has_old) o = "empty-new-in-temp";
        }
        if (torn != SIZE_MAX) detail += " (a write torn)";
        Phase p = phase_of(c, epoch_end, fua_done[c.done]);
        c.outcomes[o]++;
        if (!allowed(*r, c, p, o)) {
            if (c.bad < 3)
                std::printf("%s state %u: %s %s is %s %s\n", r->name.c_str(), r->states,
                            c.name.c_str(), c.file.c_str(), (o + detail).c_str(),
                            p == AFTER ? "after the program's done" : "during the save");
            ++c.bad;
        }
    }
    if (mounted) (void)::umount2(r->mount_point.c_str(), 0);
    for (int attempt = 0; run("dmsetup remove " + snap) != 0; ++attempt) {
        if (attempt == 20) std::exit(1);
        ::usleep(100000);
    }
}

// All the states a cut in the stretch ending at the flush epoch_end (or
// the end of the log) could leave, the stretch's first write included or
// not, and so on; a FUA write is on the disk before any later write is.
void states_of(Replay* r, const std::vector<Write>& stretch, size_t epoch_end) {
    size_t n = stretch.size();
    auto keep_fua = [&](std::vector<bool>* in) {
        size_t last = 0;
        bool any = false;
        for (size_t i = 0; i < n; ++i)
            if ((*in)[i]) last = i, any = true;
        for (size_t i = 0; any && i < last; ++i)
            if (stretch[i].fua) (*in)[i] = true;
    };
    std::vector<std::vector<bool>> parts;
    // All of a stretch is the next flush's state, judged there.
    bool last = epoch_end == SIZE_MAX - 1;
    if (n <= ALL_PARTS) {
        for (uint64_t bits = 0; bits < (1ULL << n); ++bits) {
            if (!last && n > 0 && bits == (1ULL << n) - 1) continue;
            std::vector<bool> in(n);
            for (size_t i = 0; i < n; ++i) in[i] = (bits >> i & 1) != 0;
            std::vector<bool> kept = in;
            keep_fua(&kept);
            if (kept == in) parts.push_back(in);
        }
    } else {
        parts.emplace_back(n, false);
        if (last) parts.emplace_back(n, true);
        for (size_t k = 0; k < SAMPLED_PARTS; ++k) {
            std::vector<bool> in(n);
            if (k % 3 == 0) {
                // The disk writing in order, cut after some write.
                size_t upto = r->random() % n;
                for (size_t i = 0; i <= upto; ++i) in[i] = true;
            } else {
                for (size_t i = 0; i < n; ++i) in[i] = (r->random() & 1) != 0;
            }
            keep_fua(&in);
            parts.push_back(in);
        }
    }
    for (const std::vector<bool>& in : parts) judge(r, stretch, in, SIZE_MAX, epoch_end);
    // Large writes torn halfway, everything before them on the disk.
    std::vector<size_t> large;
    for (size_t i = 0; i < n; ++i)
        if (stretch[i].sectors >= TORN_MIN_SECTORS && !stretch[i].discard) large.push_back(i);
    for (size_t k = 0; k < large.size() && k < TORN_WRITES; ++k) {
        size_t t = large.size() <= TORN_WRITES ? large[k] : large[r->random() % large.size()];
        std::vector<bool> in(n);
        for (size_t i = 0; i < t; ++i) in[i] = true;
        judge(r, stretch, in, t, epoch_end);
    }
}

int load_cases(Replay* r, const char* path) {
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) return 1;
    char name[128], file[256], kind[16], old_path[512], new_path[512];
    while (std::fscanf(f, "%127s %255s %15s %511s %511s", name, file, kind, old_path, new_path) ==
           5) {
        Case c;
        c.name = name;
        c.file = file;
        c.kind = kind;
        int error = 0;
        c.has_old = std::strcmp(old_path, "-") != 0;
        if ((c.has_old && !file_bytes(old_path, &c.old_bytes, &error)) ||
            !file_bytes(new_path, &c.new_bytes, &error)) {
            std::fclose(f);
            return 1;
        }
        r->cases.push_back(c);
    }
    std::fclose(f);
    return r->cases.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 10) {
        std::fprintf(stderr,
                     "usage: log_replay LOG DISK COW NAME FSTYPE OPTIONS REPAIR CASES RENAME\n");
        return 2;
    }
    Replay r;
    r.device = argv[2];
    r.cow = argv[3];
    r.name = argv[4];
    r.fstype = argv[5];
    r.options = std::strcmp(argv[6], "-") == 0 ? "" : argv[6];
    r.repair = argv[7];
    r.rename_leaves = std::strcmp(argv[9], "missing-name") == 0 ? "absent-new-in-temp"
                      : std::strcmp(argv[9], "empty-new") == 0  ? "empty-new-in-temp"
                                                                : "-";
    r.mount_point = "/mnt/" + r.name;
    (void)::mkdir(r.mount_point.c_str(), 0755);
    r.log = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    r.disk = ::open(argv[2], O_RDWR | O_CLOEXEC);
    uint64_t bytes = 0;
    if (r.log < 0 || r.disk < 0 || ::ioctl(r.disk, BLKGETSIZE64, &bytes) != 0) {
        std::fprintf(stderr, "%s: cannot open the log or the disk\n", r.name.c_str());
        return 1;
    }
    r.disk_sectors = bytes / 512;
    if (read_log(&r) != 0) {
        std::fprintf(stderr, "%s: cannot read the log\n", r.name.c_str());
        return 1;
    }
    if (load_cases(&r, argv[8]) != 0) {
        std::fprintf(stderr, "%s: cannot read the cases\n", r.name.c_str());
        return 1;
    }
    size_t setup = SIZE_MAX;
    for (size_t i = 0; i < r.entries.size(); ++i) {
        const std::string& m = r.entries[i].mark;
        if (m == "setup") setup = i;
        for (Case& c : r.cases) {
            if (m == "start-" + c.name) c.start = i;
            if (m == "done-" + c.name) c.done = i;
        }
    }
    for (const Case& c : r.cases)
        if (setup == SIZE_MAX || c.start == SIZE_MAX || c.done == SIZE_MAX) {
            std::fprintf(stderr, "%s: the log lacks the marks of %s\n", r.name.c_str(),
                         c.name.c_str());
            return 1;
        }

    // Everything up to the setup is on the disk; from there on, stretches
    // between flushes.
    std::vector<Write> stretch;
    unsigned flushes = 0;
    uint64_t writes = 0;
    for (size_t i = 0; i < r.entries.size(); ++i) {
        const Entry& e = r.entries[i];
        if ((e.flags & FLAG_FLUSH) != 0) {
            if (i > setup) {
                ++flushes;
                states_of(&r, stretch, i);
            }
            for (const Write& w : stretch)
                if (!apply(&r, w, r.disk, w.sectors)) return 1;
            // Past the device's page cache, where the snapshot reads.
            if (!stretch.empty() && ::fsync(r.disk) != 0) return 1;
            stretch.clear();
        }
        if ((e.flags & FLAG_MARK) != 0 || e.sectors == 0) continue;
        stretch.push_back(Write{i, e.sector, e.sectors, (e.flags & FLAG_FUA) != 0,
                                (e.flags & FLAG_DISCARD) != 0, e.data_at});
        if (i > setup) ++writes;
    }
    states_of(&r, stretch, SIZE_MAX - 1);

    std::printf(
        "%s: %u states from %u flushes and %llu writes; repaired %u, unmountable %u, "
        "with another file beside %u\n",
        r.name.c_str(), r.states, flushes, static_cast<unsigned long long>(writes), r.repaired,
        r.unmountable, r.temp_beside);
    unsigned bad = 0;
    for (const Case& c : r.cases) {
        std::string counts;
        for (const auto& [o, n] : c.outcomes) counts += " " + o + "=" + std::to_string(n);
        std::printf("%-11s %-10s %-10s%s bad=%u %s\n", r.name.c_str(), c.name.c_str(),
                    c.file.c_str(), counts.c_str(), c.bad, c.bad == 0 ? "ok" : "FAIL");
        bad += c.bad;
    }
    return bad == 0 ? 0 : 3;
}
