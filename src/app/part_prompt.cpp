/*
 * Turns the user's answers into a part list and file names, which the caller goes through one part
 * at a time.
 */
#include "app/part_prompt.h"

#include "console/console.h"
#include "entry/prompt.h"
#include "image/bank_walk.h"

PartList ask_parts() {
    if (prompt_key("\n  Splitted (Even/Odd) BIOS File [y/n] ? ", "yYnN") == 'Y')
        return {{PART_EVEN, PART_ODD}, 2};
    // With a count of 1 the second entry only fills the array.
    return {{PART_WHOLE, PART_WHOLE}, 1};
}

int ask_part_name(int first_bank, ImagePart part, void (*refuse)(const char* name), char* name) {
    static const char* const PART_KINDS[] = {"Even-", "Odd-", ""};  // by ImagePart
    console_printf("\n    Enter %sROM Image (%dKB) Filename: ", PART_KINDS[part],
                   part_length(first_bank, part) / 1024);
    int length = read_line(name);
    // An empty answer cancels without a message.
    if (length == 0) return 1;
    if (length == LINE_TOO_LONG) {
        refuse(name);
        return 1;
    }
    return 0;
}
