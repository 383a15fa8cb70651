#include "table/editor.h"

#include "console/console.h"
#include "entry/prompt.h"
#include "table/disk_type_entry.h"

namespace {

constexpr int CONTROL_BIT_MANY_HEADS = 0x08;  // needed by drives of more than 8 heads

int ask_type() {
    for (;;) {
        console_write("\n  Enter Disk Type Number (1 - 63): ");
        int type = read_number(-1);
        if (type >= DISK_TYPE_FIRST && type <= DISK_TYPE_LAST) return type;
        console_write("\n\a? Invalid Disk Type Number");
    }
}

void print_entry(int type, const DiskTypeEntry& e) {
    console_printf("\n  * Type %2d: Cylinder %d, Head %d, Pre-comp %d,", type,
                   entry_field(e, FIELD_CYLINDERS), entry_field(e, FIELD_HEADS),
                   entry_field(e, FIELD_PRECOMP));
    console_printf("\n             ECC %d, CtrlByte %d, LandZone %d, Sect/Cyl %d",
                   entry_field(e, FIELD_ECC), entry_field(e, FIELD_CONTROL),
                   entry_field(e, FIELD_LANDING), entry_field(e, FIELD_SECTORS));
    console_write("\n    -----------------------");
}

// Asks one field with its current value as default and stores the answer
// (an 8-bit field keeps the low 8 bits).
void edit_field(DiskTypeEntry& e, EntryField field, const char* label) {
    int16_t current = entry_field(e, field);
    console_printf("\n    %s [%d] = ", label, current);
    set_entry_field(e, field, read_number(current));
}

// A drive of more than 8 heads needs bit 3 of the control byte; the field is
// asked again, with the old value as default, until that holds.
void edit_control(DiskTypeEntry& e) {
    int16_t current = entry_field(e, FIELD_CONTROL);
    int8_t heads = static_cast<int8_t>(entry_field(e, FIELD_HEADS));
    for (;;) {
        console_printf("\n    CtrlByte [%d] = ", current);
        auto c = static_cast<int8_t>(read_number(current) & 0xFF);
        if (heads > 8 && (c & CONTROL_BIT_MANY_HEADS) == 0) {
            // Shown sign-extended to 16 bits: 0xFFF7 for F7h.
            console_printf("\a  ? Illegal CtrlByte 0x%02X (must be xxxx1xxx)",
                           static_cast<unsigned>(static_cast<uint16_t>(int16_t{c})));
            continue;
        }
        set_entry_field(e, FIELD_CONTROL, c);
        return;
    }
}

}  // namespace

void edit_entry(RomImage& image) {
    for (;;) {
        int type = ask_type();
        DiskTypeEntry e = read_disk_type(image, type);
        print_entry(type, e);
        edit_field(e, FIELD_CYLINDERS, "Cylinder");
        edit_field(e, FIELD_HEADS, "Head");
        edit_field(e, FIELD_PRECOMP, "Pre-comp");
        edit_field(e, FIELD_ECC, "ECC");
        edit_control(e);
        edit_field(e, FIELD_LANDING, "LandZone");
        edit_field(e, FIELD_SECTORS, "Sect/Cyl");
        write_disk_type(image, type, e);
        console_write("\n    -----------------------");
        if (prompt_key("\n  Edit more [y/n] ? ", "yYnN\r") != 'Y') return;
    }
}
