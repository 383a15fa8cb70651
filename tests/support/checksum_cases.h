// Images whose checksum byte a save corrects, and what it becomes: the
// table the checksum's unit test and the saving dialogue's test share.
#pragma once

#include <cstdint>
#include <ostream>

struct CorrectionCase {
    const char* name;
    int first_bank;      // 0: 64 KB, 2: 32 KB
    uint8_t check_byte;  // at FFFFh before
    uint8_t sum;         // of the image before
    uint8_t expected;    // at FFFFh after
};

inline const CorrectionCase CORRECTION_CASES[] = {
    {"SixtyFourK", 0, 0x25, 0x01, 0x24},         {"ThirtyTwoK", 2, 0x25, 0x01, 0x24},
    {"WrapsBelowZero", 0, 0x00, 0x01, 0xFF},     {"LargeSum", 2, 0x10, 0xF0, 0x20},
    {"ZeroSumIsLeftAlone", 0, 0x04, 0x00, 0x04},
};

// A case's name in test reports.
inline void PrintTo(const CorrectionCase& c, std::ostream* os) { *os << c.name; }
