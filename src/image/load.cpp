#include "image/load.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "console/entry.h"
#include "console/physmem.h"
#include "image/bank_walk.h"
#include "image/checksum.h"

namespace {

// Opens an input file read-only. A FIFO with no writer must not hang the
// open, so it is opened non-blocking and set back to blocking after.
int open_input(const char* name) {
    int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Reads up to length bytes; returns the count, or -1 on a read error.
long read_block(int fd, uint8_t* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::read(fd, buffer + done, length - done);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
}

int ask_and_load(int first_bank, RomImage& image, ImagePart part, const char* prompt,
                 int size_kb) {
    char name[LINE_BUFFER_SIZE];
    console_printf(prompt, size_kb);
    if (read_line(name) == 0) return 1;
    return load_image_file(first_bank, image, part, name);
}

}  // namespace

int load_image_file(int first_bank, RomImage& image, ImagePart part, const char* name) {
    int fd = open_input(name);
    if (fd < 0) {
        console_printf("\n\a? '%s' Not Found\n", name);
        return 1;
    }
    uint8_t block[FILE_BLOCK_SIZE];
    int length = part_length(first_bank, part);
    for (int position = 0; position < length; position += FILE_BLOCK_SIZE) {
        long got = read_block(fd, block, sizeof block);
        if (got < 0) {
            console_printf("\n\a? '%s' Read Error\n", name);
            ::close(fd);
            return 1;
        }
        if (got < FILE_BLOCK_SIZE) {
            console_printf("\n\a? File '%s' Too Short\n", name);
            ::close(fd);
            return 1;
        }
        // Read into block first: a short block must not be stored.
        scatter_part(image, first_bank, part, position, block, FILE_BLOCK_SIZE);
    }
    ::close(fd);
    return 0;
}

int load_from_file(int first_bank, RomImage& image) {
    int size_kb = image_size_kb(first_bank);
    int split = prompt_key("\n  Splitted (Even/Odd) BIOS File [y/n] ? ", "yYnN");
    if (split == 'Y') {
        if (ask_and_load(first_bank, image, PART_EVEN,
                         "\n    Enter Even-ROM Image (%dKB) Filename: ", size_kb / 2) != 0)
            return 1;
        if (ask_and_load(first_bank, image, PART_ODD,
                         "\n    Enter Odd-ROM Image (%dKB) Filename: ", size_kb / 2) != 0)
            return 1;
    } else {
        if (ask_and_load(first_bank, image, PART_WHOLE, "\n    Enter ROM Image (%dKB) Filename: ",
                         size_kb) != 0)
            return 1;
    }
    return validate_image(first_bank, image);
}

int load_from_rom(int first_bank, RomImage& image) {
    // A 32 KB image is segment F800h, a 64 KB one F000h; both end at FFFFFh.
    uint64_t address = 0xF0000u + static_cast<uint64_t>(first_bank) * BANK_SIZE;
    for (int b = first_bank; b < BANK_COUNT; ++b, address += BANK_SIZE) {
        int error = 0;
        if (physmem_read(address, image.bank[b], BANK_SIZE, &error) != 0) {
            console_printf("\n\a? Resident ROM Not Readable (%s)\n", std::strerror(error));
            return 1;
        }
    }
    return validate_image(first_bank, image);
}
