/*
 * Runs three nested menu loops over one shared image: the size key picks the first bank, a load
 * fills the image, and the edit loop shows, changes or saves it. Esc in an inner loop returns to
 * the loop around it, and Esc in the outermost ends the program.
 */
#include "app/menus.h"

#include "app/load_dialogue.h"
#include "app/save_dialogue.h"
#include "console/console.h"
#include "entry/prompt.h"
#include "table/editor.h"
#include "table/listing.h"

namespace {

void edit_menu(int first_bank, RomImage& image) {
    for (;;) {
        int key = prompt_key(
            "\n\xFE Edit Hard Disk Table:  D)isplay, E)dit, S)ave, Esc=Prev Menu  ", "DES\x1B");
        if (key == KEY_ESC) return;
        // The result of save_image is not looked at: after a failed or cancelled save this menu
        // comes back with the image still in memory.
        if (key == 'D')
            show_table(image);
        else if (key == 'E')
            edit_entry(image);
        else
            save_image(first_bank, image);
    }
}

void source_menu(int first_bank, RomImage& image, const char* memory_device) {
    for (;;) {
        int key = prompt_key("\n\xFE Source of BIOS Image:  R)esident ROM, F)ile, Esc=Prev Menu  ",
                             "RF\x1B");
        if (key == KEY_ESC) return;
        int result = key == 'F' ? load_from_file(first_bank, image)
                                : load_from_rom(first_bank, image, memory_device);
        // A load that gives anything but 0 goes back to the source question.
        if (result == 0) edit_menu(first_bank, image);
    }
}

}  // namespace

void print_banner() {
    console_write("drivetab v1.00 - Fixed Disk Parameter Table Editor for PC/AT BIOS Images\n");
    console_write("Copyright (c) 2026 the drivetab developers; free to use, change and share\n");
}

void run_menus(RomImage& image, const char* memory_device) {
    for (;;) {
        int key = prompt_key("\n\xFE BIOS Size:  1=32KB, 2=64KB, Esc=Quit  ", "12\x1B");
        if (key == KEY_ESC) console_exit(0);
        source_menu(key == '1' ? FIRST_BANK_32K : FIRST_BANK_64K, image, memory_device);
    }
}
