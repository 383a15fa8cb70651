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

// Screen columns of a character: 2 for East Asian wide and fullwidth
// characters, 0 for control codes and combining marks, 1 otherwise.
int utf8_width(uint32_t code);

// The length of text (length bytes) without a character cut short at its
// end, as a common prefix of two names may be. Bytes that start no valid
// character elsewhere are kept, one by one.
size_t utf8_whole_prefix(const uint8_t* text, size_t length);

// Screen columns of text (length bytes); invalid bytes count 0.
int utf8_text_width(const uint8_t* text, size_t length);
