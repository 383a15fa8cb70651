#include "image/load.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/bank_walk.h"
#include "image/fd_io.h"
#include "image/hex_reader.h"
#include "image/physmem.h"

namespace {

// Opens an input file read-only. Non-blocking, so that neither the open of
// a FIFO without a writer nor a read from one that sends nothing can hang:
// both wait in wait, which can still hear Ctrl-C. -1 when the file cannot
// be opened or is a folder, -2 when the wait gave up.
int open_input(const char* name, FileWait wait) {
    int fd = ::openat(AT_FDCWD, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Before its first writer a FIFO reads as ended; poll says nothing until
    // a writer has sent something or come and gone, so waiting for it is
    // waiting for the writer, as a blocking open would.
    if (S_ISFIFO(info.st_mode) && wait(fd, POLLIN) != 0) {
        ::close(fd);
        return -2;
    }
    return fd;
}

// Reads up to length bytes; returns the count, or -1 on a read error or a
// wait given up.
long read_block(int fd, uint8_t* buffer, size_t length, FileWait wait) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = read_some(fd, buffer + done, length - done);
        if (n < 0 && errno == EAGAIN) {
            if (wait(fd, POLLIN) != 0) return -1;
            continue;
        }
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

// Reads the rest of a file taken as Intel HEX, first holding its opening
// bytes. The part reaches the image only when the whole file was good.
PartRead load_hex_part(int fd, const uint8_t* first, size_t first_length, int first_bank,
                       RomImage& image, ImagePart part, FileWait wait) {
    size_t length = static_cast<size_t>(part_length(first_bank, part));
    static uint8_t bytes[HEX_MAX_PART];
    static HexParser parser;
    hex_begin(&parser, bytes, length);
    HexStatus status = hex_feed(&parser, first, first_length);
    uint8_t block[FILE_BLOCK_SIZE];
    while (status == HEX_DONE) {
        long got = read_block(fd, block, sizeof block, wait);
        if (got < 0) return {READ_ERROR, 0};
        if (got == 0) {
            status = hex_finish(&parser);
            break;
        }
        status = hex_feed(&parser, block, static_cast<size_t>(got));
    }
    if (status == HEX_BAD_RECORD) return {READ_BAD_RECORD, parser.line};
    if (status == HEX_TOO_SHORT) return {READ_TOO_SHORT, 0};
    scatter_part(image, first_bank, part, 0, bytes, static_cast<int>(length));
    return {READ_OK, 0};
}

// Reads the part from the open file, raw or Intel HEX.
PartRead load_part(int fd, int first_bank, RomImage& image, ImagePart part, FileWait wait) {
    uint8_t block[FILE_BLOCK_SIZE];
    // The first block tells a HEX file from a raw one: a record line is
    // far shorter than a block.
    long first = read_block(fd, block, sizeof block, wait);
    if (first > 0 && hex_file_detected(block, static_cast<size_t>(first)))
        return load_hex_part(fd, block, static_cast<size_t>(first), first_bank, image, part, wait);
    int length = part_length(first_bank, part);
    for (int position = 0; position < length; position += FILE_BLOCK_SIZE) {
        long got = position == 0 ? first : read_block(fd, block, sizeof block, wait);
        if (got < 0) return {READ_ERROR, 0};
        if (got < FILE_BLOCK_SIZE) return {READ_TOO_SHORT, 0};
        // Read into block first: a short block must not be stored.
        scatter_part(image, first_bank, part, position, block, FILE_BLOCK_SIZE);
    }
    return {READ_OK, 0};
}

}  // namespace

PartRead read_part_file(int first_bank, RomImage& image, ImagePart part, const char* path,
                        FileWait wait) {
    int fd = open_input(path, wait);
    if (fd == -1) return {READ_NOT_FOUND, 0};
    if (fd < 0) return {READ_ERROR, 0};
    PartRead result = load_part(fd, first_bank, image, part, wait);
    ::close(fd);
    return result;
}

int read_resident_rom(int first_bank, RomImage& image, const char* memory_device) {
    // A 32 KB image is segment F800h, a 64 KB one F000h; both end at FFFFFh.
    uint64_t address = 0xF0000u + static_cast<uint64_t>(first_bank) * BANK_SIZE;
    for (int b = first_bank; b < BANK_COUNT; ++b, address += BANK_SIZE) {
        int error = 0;
        if (physmem_read(memory_device, address, image.bank[b], BANK_SIZE, &error) != 0)
            return error;
    }
    return 0;
}
