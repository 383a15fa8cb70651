// One UTF-8 character at a time, as a name is typed: whether the bytes so
// far make a valid character, how many bytes it has and how many screen
// columns it takes. Fixed tables; no locale is consulted.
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

// Screen columns of a character: 2 for East Asian wide and fullwidth
// characters, 0 for control codes and combining marks, 1 otherwise.
int utf8_width(uint32_t code);

// The length of text (length bytes) without a character cut short at its
// end, as a common prefix of two names may be. Bytes that start no valid
// character elsewhere are kept, one by one.
size_t utf8_whole_prefix(const uint8_t* text, size_t length);

// Screen columns of text (length bytes); a byte that is no character takes
// one, as a terminal shows it and as Backspace erases it.
int utf8_text_width(const uint8_t* text, size_t length);
