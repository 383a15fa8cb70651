// The program's start when a bank cannot be allocated, seen from outside:
// a preloaded allocator refuses one 16 KB block.
#include <gtest/gtest.h>

#include <cstdlib>

#include "run_program.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;  // AddressSanitizer owns malloc there
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

TEST(OutOfMemory, AnyBankFailingEndsWithStatus1) {
    if (SANITIZED) GTEST_SKIP() << "the allocator cannot be replaced under AddressSanitizer";
    std::string dir = make_scratch_dir();
    for (const char* which : {"1", "4"}) {
        setenv("LD_PRELOAD", FAIL_ALLOC_LIB, 1);
        setenv("FAIL_BANK_ALLOC", which, 1);
        RunResult r = run_drivetab("2", dir);
        unsetenv("LD_PRELOAD");
        unsetenv("FAIL_BANK_ALLOC");
        EXPECT_EQ(r.output, BANNER + NOT_ENOUGH_MEMORY) << which;
        EXPECT_EQ(r.status, 1) << which;
    }
    remove_tree(dir);
}

}  // namespace
