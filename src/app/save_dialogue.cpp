/*
 * Takes a save from its questions to the finished files. The checksum is corrected in the caller's
 * image itself, then each part is named and written before the next is asked for. Errors are
 * printed where they occur, so callers get just 0 or 1.
 */
#include "app/save_dialogue.h"

#include <climits>

#include "app/file_waits.h"
#include "app/part_prompt.h"
#include "console/console.h"
#include "entry/home_name.h"
#include "entry/prompt.h"
#include "image/checksum.h"

namespace {

// Also handed to ask_part_name as its refuse callback, so a name that is too long gets the same
// message.
void report_open_error(const char* name) {
    console_name_message("\n\a? '", name, "' Open Error\n");
}

// Says so when the checksum byte was changed.
void report_checksum_fix(int first_bank, ChecksumFix fix) {
    if (fix.old_byte == fix.new_byte) return;
    // The checksum byte is F000:FFFF either way; a 32 KB ROM is seen as
    // segment F800.
    console_printf("\n  BIOS Checksum Byte (@%04X:FFFF) Modified (0x%02X -> 0x%02X)",
                   first_bank == FIRST_BANK_32K ? 0xF800u : 0xF000u,
                   static_cast<unsigned>(fix.old_byte), static_cast<unsigned>(fix.new_byte));
}

}  // namespace

int write_image_file(int first_bank, const RomImage& image, OutputFormat format, ImagePart part,
                     const char* name) {
    char path[PATH_MAX];
    // Starting from the open error covers a name that expand_home refuses, when no write is tried.
    WriteStatus status = WRITE_OPEN_ERROR;
    if (expand_home(name, path, sizeof path) == 0)
        status = write_part_file(first_bank, image, format, part, path, CONSOLE_OUTPUT_WAITS);
    if (status == WRITE_OPEN_ERROR) report_open_error(name);
    if (status == WRITE_ERROR) console_name_message("\n\a? '", name, "' Write Error\n");
    return status == WRITE_OK ? 0 : 1;
}

int save_image(int first_bank, RomImage& image) {
    int format_key =
        prompt_key("\n  Output File Format:  B)inary Image, I)ntel Hex Format  ", "BI");
    OutputFormat format = format_key == 'I' ? FORMAT_HEX : FORMAT_BINARY;
    PartList list = ask_parts();

    // Corrected before any name is asked, so a cancelled save keeps it.
    report_checksum_fix(first_bank, correct_checksum(first_bank, image));

    for (int i = 0; i < list.count; ++i) {
        char name[LINE_BUFFER_SIZE];
        // The order matters: a part is written only once it has a name. If the odd part is
        // cancelled or fails, an even file already written stays.
        if (ask_part_name(first_bank, list.parts[i], report_open_error, name) != 0 ||
            write_image_file(first_bank, image, format, list.parts[i], name) != 0)
            return 1;
    }
    return 0;
}
