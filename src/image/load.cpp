#include "image/load.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "entry/home_name.h"
#include "entry/prompt.h"
#include "image/bank_walk.h"
#include "image/checksum.h"
#include "image/hex_reader.h"
#include "image/part_prompt.h"
#include "image/physmem.h"

namespace {

void report_not_found(const char* name) { console_name_message("\n\a? '", name, "' Not Found\n"); }
void report_read_error(const char* name) { console_name_message("\n\a? '", name, "' Read Error\n"); }
void report_too_short(const char* name) {
    console_name_message("\n\a? File '", name, "' Too Short\n");
}

// Opens an input file read-only. Non-blocking, so that neither the open of
// a FIFO without a writer nor a read from one that sends nothing can hang:
// both wait in wait_for_file, where Ctrl-C still ends the program.
int open_input(const char* name) {
    int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Before its first writer a FIFO reads as ended; poll says nothing until
    // a writer has sent something or come and gone, so waiting for it is
    // waiting for the writer, as a blocking open would.
    if (S_ISFIFO(info.st_mode)) wait_for_file(fd, POLLIN);
    return fd;
}

// Reads up to length bytes; returns the count, or -1 on a read error.
long read_block(int fd, uint8_t* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::read(fd, buffer + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            wait_for_file(fd, POLLIN);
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
int load_hex_part(int fd, const uint8_t* first, size_t first_length, int first_bank,
                  RomImage& image, ImagePart part, const char* name) {
    size_t length = static_cast<size_t>(part_length(first_bank, part));
    static uint8_t bytes[HEX_MAX_PART];
    static HexParser parser;
    hex_begin(&parser, bytes, length);
    HexStatus status = hex_feed(&parser, first, first_length);
    uint8_t block[FILE_BLOCK_SIZE];
    while (status == HEX_DONE) {
        long got = read_block(fd, block, sizeof block);
        if (got < 0) {
            report_read_error(name);
            return 1;
        }
        if (got == 0) {
            status = hex_finish(&parser);
            break;
        }
        status = hex_feed(&parser, block, static_cast<size_t>(got));
    }
    if (status == HEX_BAD_RECORD) {
        console_name_message("\n\a? '", name, "' Bad Intel HEX Record (line ");
        console_printf("%" PRIu64 ")\n", parser.line);
        return 1;
    }
    if (status == HEX_TOO_SHORT) {
        report_too_short(name);
        return 1;
    }
    scatter_part(image, first_bank, part, 0, bytes, static_cast<int>(length));
    return 0;
}

// Reads the part from the open file, raw or Intel HEX. 0 when all of it
// arrived; 1 after printing why not.
int load_part(int fd, int first_bank, RomImage& image, ImagePart part, const char* name) {
    uint8_t block[FILE_BLOCK_SIZE];
    // The first block tells a HEX file from a raw one: a record line is
    // far shorter than a block.
    long first = read_block(fd, block, sizeof block);
    if (first > 0 && hex_file_detected(block, static_cast<size_t>(first)))
        return load_hex_part(fd, block, static_cast<size_t>(first), first_bank, image, part, name);
    int length = part_length(first_bank, part);
    for (int position = 0; position < length; position += FILE_BLOCK_SIZE) {
        long got = position == 0 ? first : read_block(fd, block, sizeof block);
        if (got < 0) {
            report_read_error(name);
            return 1;
        }
        if (got < FILE_BLOCK_SIZE) {
            report_too_short(name);
            return 1;
        }
        // Read into block first: a short block must not be stored.
        scatter_part(image, first_bank, part, position, block, FILE_BLOCK_SIZE);
    }
    return 0;
}

}  // namespace

int load_image_file(int first_bank, RomImage& image, ImagePart part, const char* name) {
    char path[PATH_MAX];
    int fd = expand_home(name, path, sizeof path) == 0 ? open_input(path) : -1;
    if (fd < 0) {
        report_not_found(name);
        return 1;
    }
    int result = load_part(fd, first_bank, image, part, name);
    ::close(fd);
    return result;
}

int load_from_file(int first_bank, RomImage& image) {
    PartList list = ask_parts();
    for (int i = 0; i < list.count; ++i) {
        char name[LINE_BUFFER_SIZE];
        // A name too long for any file: the part kept must not be opened.
        if (ask_part_name(first_bank, list.parts[i], report_not_found, name) != 0 ||
            load_image_file(first_bank, image, list.parts[i], name) != 0)
            return 1;
    }
    return validate_image(first_bank, image);
}

int load_from_rom(int first_bank, RomImage& image, const char* memory_device) {
    // A 32 KB image is segment F800h, a 64 KB one F000h; both end at FFFFFh.
    uint64_t address = 0xF0000u + static_cast<uint64_t>(first_bank) * BANK_SIZE;
    for (int b = first_bank; b < BANK_COUNT; ++b, address += BANK_SIZE) {
        int error = 0;
        if (physmem_read(memory_device, address, image.bank[b], BANK_SIZE, &error) != 0) {
            console_printf("\n\a? Resident ROM Not Readable (%s)\n", std::strerror(error));
            return 1;
        }
    }
    return validate_image(first_bank, image);
}
