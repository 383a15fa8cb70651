// A lowered file-size limit (RLIMIT_FSIZE) for one test, put back when the
// guard goes out of scope, so a failed assertion cannot leave it on the
// tests that follow.
#pragma once

#include <sys/resource.h>

struct FileSizeLimit {
    struct rlimit before {};
    bool lowered = false;
    explicit FileSizeLimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &before) != 0) return;
        struct rlimit small = before;
        small.rlim_cur = bytes;
        lowered = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        if (lowered) setrlimit(RLIMIT_FSIZE, &before);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
