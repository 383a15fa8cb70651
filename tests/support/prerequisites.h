// What a C++ test needs of the machine it runs on: a test lacking it is
// skipped, except under CI, which must run every test.
#pragma once

#include <gtest/gtest.h>

// CI is "true": a prerequisite a test lacks is then a failure, not a skip.
bool running_in_ci();

// Ends the test for want of what: skipped, or failed under CI.
#define SKIP_OR_FAIL_IN_CI(what)               \
    do {                                       \
        if (running_in_ci()) FAIL() << (what); \
        GTEST_SKIP() << (what);                \
    } while (0)
