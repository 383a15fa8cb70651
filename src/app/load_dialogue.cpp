/*
 * Turns the status codes of the image library into console messages and a plain 0 or 1. Loading
 * from files asks for the parts and reads each into the banks, loading from ROM fills them in one
 * call, and both end in the same validation.
 */
#include "app/load_dialogue.h"

#include <cinttypes>
#include <climits>
#include <cstring>

#include "app/file_waits.h"
#include "app/part_prompt.h"
#include "console/console.h"
#include "entry/home_name.h"
#include "entry/prompt.h"
#include "image/checksum.h"
#include "image/load.h"

namespace {

void report_not_found(const char* name) { console_name_message("\n\a? '", name, "' Not Found\n"); }

}  // namespace

// Prints one message at most: for an image that is not an AT BIOS, the sum is not mentioned.
int validate_image(int first_bank, const RomImage& image) {
    ImageCheck check = check_image(first_bank, image);
    if (check.fault == IMAGE_NOT_AT) {
        console_write("\n\a? Not an IBM PC/AT or Compatible BIOS\n");
        return 1;
    }
    if (check.fault == IMAGE_BAD_SUM) {
        console_printf("\n\a? ROM Image Checksum Error (0x%x)\n", check.sum);
        return 1;
    }
    return 0;
}

int load_image_file(int first_bank, RomImage& image, ImagePart part, const char* name) {
    char path[PATH_MAX];
    // Starts as not found, so when expand_home fails that message is given and no file is opened.
    PartRead read = {READ_NOT_FOUND, 0};
    if (expand_home(name, path, sizeof path) == 0)
        read = read_part_file(first_bank, image, part, path, wait_for_file);
    switch (read.status) {
        case READ_OK: return 0;
        case READ_NOT_FOUND: report_not_found(name); break;
        case READ_ERROR: console_name_message("\n\a? '", name, "' Read Error\n"); break;
        case READ_TOO_SHORT: console_name_message("\n\a? File '", name, "' Too Short\n"); break;
        case READ_BAD_RECORD:
            console_name_message("\n\a? '", name, "' Bad Intel HEX Record (line ");
            console_printf("%" PRIu64 ")\n", read.line);
            break;
    }
    return 1;
}

int load_from_file(int first_bank, RomImage& image) {
    PartList list = ask_parts();
    // Each part is read before the next name is asked, so a failed even file ends the load without
    // a question about the odd one. Validation waits until the loop is done because it judges the
    // whole image.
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
    int error = read_resident_rom(first_bank, image, memory_device);
    if (error != 0) {
        console_printf("\n\a? Resident ROM Not Readable (%s)\n", std::strerror(error));
        return 1;
    }
    return validate_image(first_bank, image);
}
