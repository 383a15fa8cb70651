#include "image/save.h"

#include "console/console.h"
#include "console/entry.h"
#include "image/checksum.h"
#include "image/image_file_writer.h"

namespace {

// Asks for one file name and writes that part; 1 on a cancel or failure.
int ask_and_write(int first_bank, const RomImage& image, OutputFormat format, ImagePart part,
                  const char* prompt, int size_kb) {
    char name[LINE_BUFFER_SIZE];
    console_printf(prompt, size_kb);
    int length = read_line(name);
    if (length == 0) return 1;
    if (length == LINE_TOO_LONG) {
        // Refused as its open would be: the part kept names another file.
        console_printf("\n\a? '%s' Open Error\n", name);
        return 1;
    }
    return write_image_file(first_bank, image, format, part, name);
}

}  // namespace

int save_image(int first_bank, RomImage& image) {
    int format_key = prompt_key("\n  Output File Format:  B)inary Image, I)ntel Hex Format  ", "BI");
    OutputFormat format = format_key == 'I' ? FORMAT_HEX : FORMAT_BINARY;
    int split = prompt_key("\n  Splitted (Even/Odd) BIOS File [y/n] ? ", "yYnN");

    // Corrected before any name is asked, so a cancelled save keeps it.
    correct_checksum(first_bank, image);

    int size_kb = image_size_kb(first_bank);
    if (split == 'Y') {
        if (ask_and_write(first_bank, image, format, PART_EVEN,
                          "\n    Enter Even-ROM Image (%dKB) Filename: ", size_kb / 2) != 0)
            return 1;
        return ask_and_write(first_bank, image, format, PART_ODD,
                             "\n    Enter Odd-ROM Image (%dKB) Filename: ", size_kb / 2);
    }
    return ask_and_write(first_bank, image, format, PART_WHOLE,
                         "\n    Enter ROM Image (%dKB) Filename: ", size_kb);
}
