// Fuzz target: the Intel HEX reader, given one file three ways (whole, in the
// chunks the input names, and a byte at a time), as a file arrives in reads
// of any size. Input: byte 0 picks the part (64, 32 or 16 KB), byte 1 the
// number of split points (0-15), then three bytes for each (little-endian,
// taken modulo the file's length plus one), then the file itself. Checked:
// nothing past the file or the part is touched; the count of placed bytes
// never exceeds the part and matches the bytes marked placed, so no byte is
// placed twice; a finished part is complete; and every way of feeding gives
// the same status, fault line and part. Which files are accepted is left to
// the reader.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/hex_reader.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

constexpr size_t PART_LENGTHS[] = {0x10000, 0x8000, 0x4000};
constexpr size_t MAX_SPLITS = 15;
// What the part holds before the reader writes to it.
constexpr uint8_t FRESH = 0xA5;

struct Outcome {
    HexStatus status;
    bool finished;  // hex_finish was reached (every feed succeeded)
    uint64_t line;
    size_t filled_count;
    std::vector<uint8_t> part;
};

// The bytes marked placed in the parser's map, over the part's length.
size_t marked(const HexParser& parser) {
    size_t count = 0;
    for (size_t i = 0; i < parser.part_length / 8; ++i) count += std::popcount(parser.filled[i]);
    return count;
}

// The map is read only when asked (not after every byte of the byte-at-a-
// time pass, which would take quadratic time). The count need not only
// grow: a reader may start a part again when a later block is the one to
// keep.
void check_counts(const HexParser& parser, bool read_map) {
    check(parser.filled_count <= parser.part_length);
    if (read_map) check(parser.filled_count == marked(parser));
}

// Feeds file[ends[i-1], ends[i]) in turn, each chunk from an exact-size
// heap copy so that a read past it is caught (malloc(0) included: under
// AddressSanitizer any read of it is reported); with exact_chunks false the
// chunks are fed in place from one copy of the file.
Outcome feed(const uint8_t* file, size_t length, const std::vector<size_t>& ends,
             size_t part_length, bool exact_chunks) {
    Outcome out{HEX_DONE, false, 0, 0, {}};
    // The part on the heap at its exact length, so a write past it is caught.
    auto* part = static_cast<uint8_t*>(std::malloc(part_length));
    std::memset(part, FRESH, part_length);
    auto* copy = static_cast<uint8_t*>(std::malloc(length));
    if (length > 0) std::memcpy(copy, file, length);
    auto* parser = static_cast<HexParser*>(std::malloc(sizeof(HexParser)));
    hex_begin(parser, part, part_length);
    check_counts(*parser, true);
    size_t start = 0;
    for (size_t end : ends) {
        size_t n = end - start;
        if (exact_chunks) {
            auto* chunk = static_cast<uint8_t*>(std::malloc(n));
            if (n > 0) std::memcpy(chunk, copy + start, n);
            out.status = hex_feed(parser, chunk, n);
            std::free(chunk);
        } else {
            out.status = hex_feed(parser, copy + start, n);
        }
        check_counts(*parser, exact_chunks);
        start = end;
        if (out.status != HEX_DONE) break;
    }
    check_counts(*parser, true);
    if (out.status == HEX_DONE) {
        out.finished = true;
        out.status = hex_finish(parser);
        check_counts(*parser, true);
        if (out.status == HEX_DONE) check(parser->filled_count == part_length);
    }
    out.line = parser->line;
    check(out.line >= 1);
    out.filled_count = parser->filled_count;
    out.part.assign(part, part + part_length);
    std::free(parser);
    std::free(copy);
    std::free(part);
    return out;
}

void check_same(const Outcome& a, const Outcome& b) {
    check(a.status == b.status);
    check(a.finished == b.finished);
    check(a.line == b.line);
    check(a.filled_count == b.filled_count);
    check(a.part == b.part);
}

// Whether the reader takes the first length bytes of file for HEX, from an
// exact-size copy.
bool detected(const uint8_t* file, size_t length) {
    auto* copy = static_cast<uint8_t*>(std::malloc(length));
    if (length > 0) std::memcpy(copy, file, length);
    bool result = hex_file_detected(copy, length);
    std::free(copy);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t part_length = PART_LENGTHS[data[0] % 3];
    size_t splits = std::min<size_t>(data[1] % 16, (size - 2) / 3);
    const uint8_t* file = data + 2 + 3 * splits;
    size_t length = size - 2 - 3 * splits;

    std::vector<size_t> ends;
    for (size_t i = 0; i < splits && i < MAX_SPLITS; ++i) {
        const uint8_t* p = data + 2 + 3 * i;
        size_t point = static_cast<size_t>(p[0]) | static_cast<size_t>(p[1]) << 8 |
                       static_cast<size_t>(p[2]) << 16;
        ends.push_back(point % (length + 1));
    }
    std::sort(ends.begin(), ends.end());
    ends.push_back(length);
    Outcome chunked = feed(file, length, ends, part_length, true);
    Outcome whole = feed(file, length, {length}, part_length, true);
    check_same(whole, chunked);
    std::vector<size_t> bytes(length);
    for (size_t i = 0; i < length; ++i) bytes[i] = i + 1;
    if (length == 0) bytes.push_back(0);
    check_same(whole, feed(file, length, bytes, part_length, false));

    // More of a file never undoes its detection as HEX.
    size_t prefix = ends.front();
    if (detected(file, prefix)) check(detected(file, length));
    return 0;
}
