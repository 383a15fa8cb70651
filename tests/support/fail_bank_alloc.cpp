// Preloaded into the program by a test: the Nth allocation of a 16 KB
// block fails (N from FAIL_BANK_ALLOC, default 1), so the out-of-memory
// path at start can be seen from outside.
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
char* getenv(const char* name);
int atoi(const char* text);

void* malloc(std::size_t size) {
    static int seen = 0;
    if (size == 16384) {
        const char* which = getenv("FAIL_BANK_ALLOC");
        int n = which != nullptr ? atoi(which) : 1;
        if (++seen == n) return nullptr;
    }
    return __libc_malloc(size);
}
}
