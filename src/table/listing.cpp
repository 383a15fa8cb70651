#include "table/listing.h"

#include "console/console.h"
#include "entry/prompt.h"
#include "table/disk_type_entry.h"

namespace {

struct TypeRange {
    int first;
    int last;
};

// Keys '1'..'4'; the third range is one short so that the four end at 63.
constexpr TypeRange TYPE_RANGES[] = {{1, 16}, {17, 32}, {33, 47}, {48, 63}};

void print_row(const RomImage& image, int type) {
    DiskTypeEntry e = read_disk_type(image, type);
    // The widths are minimums: a wide value pushes the rest of the row right.
    console_printf("\n\t %2d  %-4d  %-3d   %-4d  %03d %3d  %-4d %3d", type,
                   entry_field(e, FIELD_CYLINDERS), entry_field(e, FIELD_HEADS),
                   entry_field(e, FIELD_PRECOMP), entry_field(e, FIELD_ECC),
                   entry_field(e, FIELD_CONTROL), entry_field(e, FIELD_LANDING),
                   entry_field(e, FIELD_SECTORS));
}

}  // namespace

void show_table(const RomImage& image) {
    for (;;) {
        int key = prompt_key(
            "\n  Display: (1) Type 1-16, (2) Type 17-32, (3) Type 33-47, (4) Type 48-63  ",
            "1234\r\x1B");
        if (key == KEY_ENTER || key == KEY_ESC) return;
        const TypeRange& range = TYPE_RANGES[key - '1'];
        console_write("\n\n\tType Cyl. Head PreComp ECC  CB LZone Sect");
        console_write("\n\t---- ---- ---- ------- --- --- ----- ----");
        for (int t = range.first; t <= range.last; ++t) print_row(image, t);
        console_write("\n");
    }
}
