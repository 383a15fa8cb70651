/*
 * Settles format and parts first, then asks for and writes one part at a time.
 */
#include "image/save.h"

#include "console/console.h"
#include "entry/prompt.h"
#include "image/checksum.h"
#include "image/image_file_writer.h"
#include "image/part_prompt.h"

int save_image(int first_bank, RomImage& image) {
    int format_key = prompt_key("\n  Output File Format:  B)inary Image, I)ntel Hex Format  ", "BI");
    OutputFormat format = format_key == 'I' ? FORMAT_HEX : FORMAT_BINARY;
    PartList list = ask_parts();

    // Corrected before any name is asked, so a cancelled save keeps it.
    correct_checksum(first_bank, image);

    // Each part is written before the next name is asked, so a cancel or failure at the second
    // returns 1 with the first already written.
    for (int i = 0; i < list.count; ++i) {
        char name[LINE_BUFFER_SIZE];
        if (ask_part_name(first_bank, list.parts[i], report_open_error, name) != 0 ||
            write_image_file(first_bank, image, format, list.parts[i], name) != 0)
            return 1;
    }
    return 0;
}
