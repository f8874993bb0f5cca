/*
 * Converts between code points and UTF-8 bytes and walks NUL-terminated text one character at a
 * time. The lead byte alone sets how long a sequence should be, and the decoder and both walks
 * take that length from Utf8SequenceLength. The two walks take identical steps, so a character
 * index and its byte offset agree. No state is kept between calls.
 */
#include "core/base/utf8.h"

namespace TS50 {

// The limits are the largest values that fit 7, 11 and 16 payload bits. For example 0x20AC takes
// three bytes, E2 82 AC. Zero is not refused: it writes one zero byte and returns 1. A refused
// code point leaves out untouched.
int Utf8Encode(std::uint32_t c, char* out) {
    if (c <= 0x7F) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c <= 0x7FF) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c <= 0xFFFF) {
        if (c == 0xFEFF || c == 0xFFFE || c == 0xFFFF) return 0;
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    if (c <= 0x10FFFF) {
        out[0] = static_cast<char>(0xF0 | (c >> 18));
        out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (c & 0x3F));
        return 4;
    }
    return 0;
}

int Utf8SequenceLength(unsigned char lead) {
    if (lead == 0) return 0;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

std::uint32_t Utf8Decode(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const int n = Utf8SequenceLength(p[0]);
    if (n == 0) return 0;
    if (n == 1) return p[0] < 0x80 ? p[0] : 0;
    std::uint32_t c = p[0];
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0x80) == 0) return 0;  // also stops at a terminator inside the sequence
        c = (c << 6) + p[i];
    }
    // Each offset is the sum of the marker bits that the loop shifted in with the payload, indexed
    // by sequence length. For C3 A9 the loop gives 0x30C0 + 0xA9 = 0x3169, and subtracting 0x3080
    // leaves 0xE9.
    static const std::uint32_t kOffsets[5] = {0, 0, 0x3080, 0xE2080, 0x3C82080};
    return c - kOffsets[n];
}

namespace {

// Bytes of the character at p, stopping at a terminator inside a cut sequence.
inline std::uint32_t CharBytes(const unsigned char* p) {
    const int n = Utf8SequenceLength(p[0]);
    // Starting at 1 makes every step advance. E2 82 followed by the terminator gives 2, so the
    // walk lands on the terminator and not beyond it.
    int i = 1;
    while (i < n && p[i] != 0) ++i;
    return static_cast<std::uint32_t>(i);
}

}  // namespace

std::int32_t Utf8CharCount(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::int32_t count = 0;
    while (*p) {
        p += *p < 0x80 ? 1 : CharBytes(p);
        ++count;
    }
    return count;
}

std::uint32_t Utf8AdvanceChars(const char* text, std::uint32_t count) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* start = p;
    while (count > 0 && *p) {
        p += *p < 0x80 ? 1 : CharBytes(p);
        --count;
    }
    return static_cast<std::uint32_t>(p - start);
}

bool IsSpaceChar(std::uint32_t c) {
    if (c == 0xFEFF) return true;
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::uint32_t ToLowerChar(std::uint32_t c) {
    if (c >= 128) return 0;
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

bool IsDigitChar(std::uint32_t c) { return c >= '0' && c <= '9'; }

}  // namespace TS50
