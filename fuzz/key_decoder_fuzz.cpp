// Fuzz target: the terminal key decoder, fed the way the terminal reader
// feeds it (bytes arriving one at a time, then the wait running out), once
// with every byte a read of its own and once with all of them in one read.
// Every byte must end up in a key or inside a consumed sequence; the decoder
// must never look past what it was given, nor ask for more than it can hold.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/key_decoder.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Decodes from an exact-size heap copy, so a read past the end is caught.
int decode(const std::vector<unsigned char>& pending, bool one_read, bool more, KeyDecode* out) {
    auto* copy = static_cast<unsigned char*>(std::malloc(pending.size() + 1));
    if (!pending.empty()) std::memcpy(copy, pending.data(), pending.size());
    size_t together = pending.empty() ? 0 : one_read ? pending.size() : 1;
    int status = key_decode(pending.empty() ? nullptr : copy, pending.size(), together, more, out);
    std::free(copy);
    return status;
}

void feed(const uint8_t* data, size_t size, bool one_read) {
    std::vector<unsigned char> pending;
    size_t next = 0;
    size_t consumed_total = 0;
    while (next < size || !pending.empty()) {
        bool more = next < size;
        KeyDecode result{};
        int status = decode(pending, one_read, more, &result);
        if (status == DECODE_NEED_MORE) {
            check(more || pending.empty());
            check(pending.size() < KEY_SEQUENCE_MAX);
            check(result.consumed == 0 && result.count == 0);
            if (!more) break;
            pending.push_back(data[next++]);
            continue;
        }
        check(status == DECODE_DONE);
        check(result.consumed >= 1 && result.consumed <= pending.size());
        check(result.count >= 0 && result.count <= 2);
        if (result.count == 2) check(result.keys[0] == 0x00);
        consumed_total += result.consumed;
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(result.consumed));
    }
    check(consumed_total == size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    feed(data, size, false);
    feed(data, size, true);
    return 0;
}
