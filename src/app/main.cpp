// Entry point: open the console, allocate the image, run the menus.
#include "app/menus.h"
#include "console/console.h"
#include "image/rom_image.h"

int main() {
    console_open_standard();
    print_banner();
    RomImage image{};
    if (rom_image_allocate(&image) != 0) {
        console_write("\n\a? Not Enough Memory\n");
        console_exit(1);
    }
    run_menus(image, "/dev/mem");
    console_exit(0);
}
