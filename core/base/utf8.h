#pragma once

#include <cstdint>

namespace TS50 {

// UTF-8 rules of the engine. Code points are unsigned 32-bit. Malformed text never stops a walk: a stray
// continuation byte is one character, a bad sequence decodes to 0, and every walk stops at the terminator.

// Writes the UTF-8 bytes of c to out (at least 4 bytes, no terminator) and returns their number. Refuses
// (returns 0) U+FEFF, U+FFFE, U+FFFF and anything above U+10FFFF; surrogates encode like other code points.
int Utf8Encode(std::uint32_t c, char* out);

// Length of the sequence a lead byte announces: 4 from 0xF0 up, 3 from 0xE0, 2 from 0xC0, else 1; 0 for the
// terminator.
int Utf8SequenceLength(unsigned char lead);

// The code point at text, or 0 for the terminator, a stray continuation byte or a sequence cut short. No check
// for overlong forms, surrogates or values above U+10FFFF.
std::uint32_t Utf8Decode(const char* text);

// Number of characters of a NUL-terminated text.
std::int32_t Utf8CharCount(const char* text);

// Number of bytes that the first count characters of text occupy (fewer when the text ends first).
std::uint32_t Utf8AdvanceChars(const char* text, std::uint32_t count);

// Character classes. They follow the "C" locale below 128 whatever locale the process runs in.
bool IsSpaceChar(std::uint32_t c);           // also true for U+FEFF; false for other code points of 128 and above
std::uint32_t ToLowerChar(std::uint32_t c);  // 0 for code points of 128 and above
bool IsDigitChar(std::uint32_t c);           // false for code points of 128 and above

}  // namespace TS50
