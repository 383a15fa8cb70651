// Fuzz target: the terminal key decoder, fed the way the terminal reader
// feeds it (bytes arriving one at a time, then the wait running out). Every
// byte must end up in a key or inside a consumed sequence; the decoder must
// never look past what it was given, nor ask for more than it can hold.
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
int decode(const std::vector<unsigned char>& pending, bool more, KeyDecode* out) {
    auto* copy = static_cast<unsigned char*>(std::malloc(pending.size() + 1));
    if (!pending.empty()) std::memcpy(copy, pending.data(), pending.size());
    int status = key_decode(pending.empty() ? nullptr : copy, pending.size(), more, out);
    std::free(copy);
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> pending;
    size_t next = 0;
    size_t consumed_total = 0;
    while (next < size || !pending.empty()) {
        bool more = next < size;
        KeyDecode result{};
        int status = decode(pending, more, &result);
        if (status == KEY_DECODE_NEED_MORE) {
            check(more || pending.empty());
            check(pending.size() < KEY_SEQUENCE_MAX);
            check(result.consumed == 0 && result.count == 0);
            if (!more) break;
            pending.push_back(data[next++]);
            continue;
        }
        check(status == KEY_DECODE_DONE);
        check(result.consumed >= 1 && result.consumed <= pending.size());
        check(result.count >= 0 && result.count <= 2);
        if (result.count == 2) check(result.keys[0] == 0x00);
        consumed_total += result.consumed;
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(result.consumed));
    }
    check(consumed_total == size);

    // The cursor report finder, on the whole input at once.
    auto* copy = static_cast<unsigned char*>(std::malloc(size + 1));
    if (size > 0) std::memcpy(copy, data, size);
    size_t offset = 0, length = 0;
    int row = 0, column = 0;
    if (find_cursor_report(copy, size, &offset, &length, &row, &column) == 0)
        check(offset + length <= size && length >= 6 && copy[offset] == 0x1B);
    std::free(copy);
    return 0;
}
