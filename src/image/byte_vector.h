// Sixteen bytes handled as one value, through the vector types of GCC and
// Clang: SSE2 on every x86-64, NEON on arm64, with no intrinsics and no
// choice made at run time.
#pragma once

#include <cstdint>
#include <cstring>

typedef uint8_t ByteVector __attribute__((vector_size(16)));
typedef int8_t SignedByteVector __attribute__((vector_size(16)));

constexpr int BYTE_VECTOR_SIZE = 16;

// Unaligned on both sides: banks and output buffers promise no alignment.
inline ByteVector load_bytes(const uint8_t* from) {
    ByteVector v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

inline void store_bytes(void* to, ByteVector v) { std::memcpy(to, &v, sizeof v); }

// a0 b0 a1 b1 ... a7 b7, and the same of lanes 8-15: one instruction each
// on SSE2 and NEON.
inline ByteVector interleave_low(ByteVector a, ByteVector b) {
    return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}

inline ByteVector interleave_high(ByteVector a, ByteVector b) {
    return __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15,
                                   31);
}
