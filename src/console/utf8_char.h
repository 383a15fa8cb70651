// One UTF-8 character at a time, as a name is typed: whether the bytes so
// far make a valid character, how many bytes it has and how many screen
// columns it takes, by the C library's table for a UTF-8 locale.
#pragma once

#include <cstddef>
#include <cstdint>

// Returned by utf8_decode while the bytes are a valid start of a longer
// character.
constexpr int UTF8_INCOMPLETE = -1;

// Looks at the character starting at bytes[0], of which length bytes are
// given. Returns its byte length (1 to 4) and sets *code; 0 when the bytes
// start no valid character (a stray continuation byte, an overlong form, a
// surrogate, a value above 10FFFFh); UTF8_INCOMPLETE when more bytes could
// still complete it.
int utf8_decode(const uint8_t* bytes, size_t length, uint32_t* code);

// A character whose bytes arrive one at a time, as keys or as text written.
struct Utf8Assembly {
    uint8_t bytes[4];
    int length;  // bytes held so far
};

// Adds byte (80h or above) to the character being assembled. Returns the
// character's byte count once it is complete, with *code set and its bytes
// still in assembly->bytes until the next call; UTF8_INCOMPLETE while more
// may come; 0 when the byte makes no character. *dropped is how many bytes
// this call gave up as no character: those held when byte cannot continue
// them, and byte itself when it can start nothing.
int utf8_assemble(Utf8Assembly* assembly, uint8_t byte, uint32_t* code, int* dropped);

// A C1 control code (80h-9Fh): a terminal acts on it, as on C0 controls.
inline bool c1_control(uint32_t code) { return code >= 0x80 && code < 0xA0; }

// Screen columns of a character as the C library's wcwidth gives them in
// the C.UTF-8 locale (chosen here, not taken from the environment): 2 for
// wide characters, 0 for combining marks and other zero-width ones, 1
// otherwise; -1 for a control code (below 20h, 7Fh, 80h-9Fh) and for a
// code the table does not know as printable, which a terminal may draw in
// any width or act on. Without that locale every printable code is 1.
int utf8_width(uint32_t code);

// The length of text (length bytes) without a character cut short at its
// end, as a common prefix of two names may be. Bytes that start no valid
// character elsewhere are kept, one by one.
size_t utf8_whole_prefix(const uint8_t* text, size_t length);
