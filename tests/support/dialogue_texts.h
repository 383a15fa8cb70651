// The fixed texts of the dialogue, held once for every test that expects
// them: the C++ tests include this header and the shell tests read it
// (lib.sh's dialogue_text). The dialogue tests run the program and compare
// its output with these texts byte for byte, so a text changed in the
// program and not here, or here and not in the program, fails them.
// Each text is one or more string literals without escaped quotes.
#pragma once

#include <cstdio>
#include <string>

inline const std::string BANNER =
    "drivetab v1.00 - Fixed Disk Parameter Table Editor for PC/AT BIOS Images\n"
    "Copyright (c) 2026 the drivetab developers; free to use, change and share\n";
inline const std::string SIZE_MENU = "\n\xFE BIOS Size:  1=32KB, 2=64KB, Esc=Quit  ";
inline const std::string SOURCE_MENU =
    "\n\xFE Source of BIOS Image:  R)esident ROM, F)ile, Esc=Prev Menu  ";
inline const std::string EDIT_MENU =
    "\n\xFE Edit Hard Disk Table:  D)isplay, E)dit, S)ave, Esc=Prev Menu  ";
inline const std::string SPLIT_QUESTION = "\n  Splitted (Even/Odd) BIOS File [y/n] ? ";
inline const std::string FORMAT_QUESTION =
    "\n  Output File Format:  B)inary Image, I)ntel Hex Format  ";

// The line a save writes when it changes the checksum byte; the segment
// is F000 for a 64 KB image, F800 for a 32 KB one.
inline std::string checksum_line(const char* segment, unsigned old_byte, unsigned new_byte) {
    char line[80];
    (void)std::snprintf(line, sizeof line,
                        "\n  BIOS Checksum Byte (@%s:FFFF) Modified (0x%02X -> 0x%02X)", segment,
                        old_byte, new_byte);
    return line;
}
