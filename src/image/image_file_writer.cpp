/*
 * Blocks of one part are taken from the image in file order, turned into raw bytes or HEX text
 * inside a buffer on the stack, and handed to the SafeFile in large writes. write_part_file drives
 * this: it opens the file, reserves its full length, runs write_contents, then commits or aborts.
 * A failed write comes up through flush, reserve and write_block as a nullptr or a nonzero result.
 */
#include "image/image_file_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "image/bank_walk.h"
#include "image/hex_writer.h"
#include "image/safe_file.h"

namespace {

constexpr size_t HEX_BLOCK_LENGTH = hex_records_length(FILE_BLOCK_SIZE);

// Output is gathered here and written in large pieces.
struct OutputBuffer {
    SafeFile* file;
    const OutputWaits* waits;
    size_t used;
    // Must hold the largest single reserve, as reserve does not check length against an empty
    // buffer; a HEX block is the largest asked for.
    char data[16 * HEX_BLOCK_LENGTH];
};

int flush(OutputBuffer& out) {
    int result = out.used == 0 ? 0 : safe_file_write(out.file, out.data, out.used, *out.waits);
    // Emptied even when the write failed: those bytes are gone, so the caller has to stop.
    out.used = 0;
    return result;
}

// Room for length more bytes, flushing first when needed; nullptr on a
// write error.
char* reserve(OutputBuffer& out, size_t length) {
    if (out.used + length > sizeof out.data && flush(out) != 0) return nullptr;
    char* place = out.data + out.used;
    // Counted as used at once: the caller must fill all of it before the next reserve or flush.
    out.used += length;
    return place;
}

int write_block(OutputBuffer& out, OutputFormat format, const uint8_t* block, unsigned address) {
    if (format == FORMAT_BINARY) {
        char* p = reserve(out, FILE_BLOCK_SIZE);
        if (p == nullptr) return 1;
        std::memcpy(p, block, FILE_BLOCK_SIZE);
        return 0;
    }
    char* p = reserve(out, HEX_BLOCK_LENGTH);
    if (p == nullptr) return 1;
    hex_put_records(p, address, block, FILE_BLOCK_SIZE);
    return 0;
}

int write_contents(OutputBuffer& out, int first_bank, const RomImage& image, OutputFormat format,
                   ImagePart part) {
    uint8_t scratch[FILE_BLOCK_SIZE];
    int length = part_length(first_bank, part);
    for (int position = 0; position < length; position += FILE_BLOCK_SIZE) {
        const uint8_t* block =
            gather_part(image, first_bank, part, position, FILE_BLOCK_SIZE, scratch);
        if (write_block(out, format, block, static_cast<unsigned>(position)) != 0) return 1;
    }
    if (format == FORMAT_HEX) {
        char* p = reserve(out, HEX_CLOSING_LENGTH);
        if (p == nullptr) return 1;
        std::memcpy(p, HEX_CLOSING, HEX_CLOSING_LENGTH);
    }
    return flush(out);
}

// Bytes the file will hold, known before the first is written.
size_t file_length(int first_bank, OutputFormat format, ImagePart part) {
    size_t blocks = static_cast<size_t>(part_length(first_bank, part) / FILE_BLOCK_SIZE);
    if (format == FORMAT_BINARY) return blocks * FILE_BLOCK_SIZE;
    // Has to agree with what write_contents puts out: a whole 64 KB image is 64 blocks of 64 * 45
    // = 2880 characters, and 26 closing ones make 184346.
    return blocks * HEX_BLOCK_LENGTH + HEX_CLOSING_LENGTH;
}

}  // namespace

WriteStatus write_part_file(int first_bank, const RomImage& image, OutputFormat format,
                            ImagePart part, const char* path, const OutputWaits& waits) {
    SafeFile file;
    if (safe_file_open(&file, path, waits.file, waits.hold) != 0) return WRITE_OPEN_ERROR;
    OutputBuffer out;
    out.file = &file;
    out.waits = &waits;
    out.used = 0;
    bool written = safe_file_reserve(&file, file_length(first_bank, format, part)) == 0 &&
                   write_contents(out, first_bank, image, format, part) == 0;
    if (!written) safe_file_abort(&file);
    // After an abort the first test stops short of the commit.
    if (!written || safe_file_commit(&file) != 0) return WRITE_ERROR;
    return WRITE_OK;
}
