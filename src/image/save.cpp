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

void correct_checksum(int first_bank, RomImage& image) {
    int sum = image_checksum(first_bank, image);
    if (sum == 0) return;
    uint8_t& check = image_byte(image, CHECKSUM_BYTE_OFFSET);
    int old_value = check;
    check = static_cast<uint8_t>((old_value - sum) & 0xFF);
    // The checksum byte is F000:FFFF either way; a 32 KB ROM is seen as
    // segment F800.
    console_printf("\n  BIOS Checksum Byte (@%04X:FFFF) Modified (0x%02X -> 0x%02X)",
                   first_bank == FIRST_BANK_32K ? 0xF800u : 0xF000u,
                   static_cast<unsigned>(old_value), static_cast<unsigned>(check));
}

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
