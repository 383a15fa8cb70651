// The fixed texts of the dialogue, held once for every test that expects
// them: the C++ tests include this header, and the shell and terminal
// tests read it (lib.sh's dialogue_text, terminal_harness.py's). The
// dialogue tests run the program and compare its output with these texts
// byte for byte, so a text changed in the program and not here, or here
// and not in the program, fails them. Each text is one or more string
// literals without escaped quotes.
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

// The name prompts, for an image or half of %d KB: whole, or the even and
// odd halves (whole_prompt and the others below fill it in).
inline const std::string WHOLE_PROMPT = "\n    Enter ROM Image (%dKB) Filename: ";
inline const std::string EVEN_PROMPT = "\n    Enter Even-ROM Image (%dKB) Filename: ";
inline const std::string ODD_PROMPT = "\n    Enter Odd-ROM Image (%dKB) Filename: ";

// The table's dialogue: the listing's menu and heading, the type's prompt
// and its refusal, the editor's rule, its closing question and a refused
// control byte's messages.
inline const std::string LIST_MENU =
    "\n  Display: (1) Type 1-16, (2) Type 17-32, (3) Type 33-47, (4) Type 48-63  ";
inline const std::string HEADING =
    "\n\n\tType Cyl. Head PreComp ECC  CB LZone Sect\n\t---- ---- ---- ------- --- --- ----- ----";
inline const std::string TYPE_PROMPT = "\n  Enter Disk Type Number (1 - 63): ";
inline const std::string INVALID_TYPE = "\n\a? Invalid Disk Type Number";
inline const std::string DASHES = "\n    -----------------------";
inline const std::string EDIT_MORE = "\n  Edit more [y/n] ? ";
inline const std::string ILLEGAL_00 = "\a  ? Illegal CtrlByte 0x00 (must be xxxx1xxx)";
inline const std::string ILLEGAL_FFC0 = "\a  ? Illegal CtrlByte 0xFFC0 (must be xxxx1xxx)";

// The refusals of loading and saving (and of memory run out), each on a
// line of its own after a bell: the name as typed in place of %s (named()
// below fills it in), the line of a bad record, the sum or the system's
// reason in the others.
inline const std::string FILE_NOT_FOUND = "\n\a? '%s' Not Found\n";
inline const std::string FILE_READ_ERROR = "\n\a? '%s' Read Error\n";
inline const std::string FILE_TOO_SHORT = "\n\a? File '%s' Too Short\n";
inline const std::string BAD_HEX_RECORD = "\n\a? '%s' Bad Intel HEX Record (line %d)\n";
inline const std::string NOT_AN_AT = "\n\a? Not an IBM PC/AT or Compatible BIOS\n";
inline const std::string CHECKSUM_ERROR = "\n\a? ROM Image Checksum Error (0x%x)\n";
inline const std::string ROM_NOT_READABLE = "\n\a? Resident ROM Not Readable (%s)\n";
inline const std::string FILE_OPEN_ERROR = "\n\a? '%s' Open Error\n";
inline const std::string FILE_WRITE_ERROR = "\n\a? '%s' Write Error\n";
inline const std::string NOT_ENOUGH_MEMORY = "\n\a? Not Enough Memory\n";

// The question a second Tab asks before listing %d matches, many of them.
inline const std::string MATCHES_QUESTION = "\nDisplay all %d possibilities? (y or n)";

// A refusal above with its %s replaced by name, which may be of any length.
inline std::string named(const std::string& text, const std::string& name) {
    std::string said = text;
    return said.replace(said.find("%s"), 2, name);
}

// BAD_HEX_RECORD for name at line, and CHECKSUM_ERROR for sum.
inline std::string bad_record(const std::string& name, int line) {
    std::string said = named(BAD_HEX_RECORD, name);
    return said.replace(said.find("%d"), 2, std::to_string(line));
}
inline std::string checksum_error(unsigned sum) {
    char said[80];
    (void)std::snprintf(said, sizeof said, CHECKSUM_ERROR.c_str(), sum);
    return said;
}

// A name prompt above, for an image of kb KB (the halves take kb / 2).
inline std::string name_prompt(const std::string& text, int kb) {
    char prompt[80];
    (void)std::snprintf(prompt, sizeof prompt, text.c_str(), kb);
    return prompt;
}
inline std::string whole_prompt(int kb) { return name_prompt(WHOLE_PROMPT, kb); }
inline std::string even_prompt(int kb) { return name_prompt(EVEN_PROMPT, kb / 2); }
inline std::string odd_prompt(int kb) { return name_prompt(ODD_PROMPT, kb / 2); }
