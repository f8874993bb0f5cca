/*
 * Reads a text file into one NUL-terminated buffer and parses it through a cursor. Load and
 * StripComments each build a new buffer and hand it to SetText, which rewinds the cursor and the
 * line count, so comments have to be stripped before reading starts. The number readers copy a run
 * of characters to a local buffer and convert the copy. The readers stop at the terminating NUL
 * instead of checking the length.
 */
#include "game/data/texttokenizer.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/base/clocale.h"
#include "core/file/file.h"

namespace Brassmoor {

namespace {

// The "C" locale's classes, written out so that no locale and no sign extension of a byte can change them.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }

// atoi's reading of the text: an optional sign, then digits up to the first other character. Saturates where atoi
// would be undefined.
int ConvertInt(const char* text) {
    bool negative = false;
    if (IsSign(*text)) negative = *text++ == '-';
    // One above INT_MAX, the magnitude of INT_MIN, so "-2147483648" converts exactly. Clamping
    // after each digit keeps the product within long long.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    long long value = 0;
    for (; IsDigit(*text); ++text) {
        value = value * 10 + (*text - '0');
        if (value > kLimit) value = kLimit;
    }
    if (negative) return static_cast<int>(-value);
    return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

// strtod expects the current locale's decimal point, which may be a comma; the explicit locale
// avoids that.
double ConvertFloat(const char* text) {
    const locale_t c = TS50::CLocale();
    return c ? strtod_l(text, nullptr, c) : std::strtod(text, nullptr);
}

}  // namespace

TextTokenizer::TextTokenizer(const TS50::TString& path) : mPath(path), mText(new char[1]{0}) { Load(); }

TextTokenizer::~TextTokenizer() = default;

void TextTokenizer::Load() {
    TS50::TFile* file = TS50::TFile::Create(mPath, TS50::kFileRead);
    if (!file) return;
    file->Seek(0, TS50::kSeekEnd);
    const std::int32_t size = file->Tell();
    file->Seek(0, TS50::kSeekStart);

    std::unique_ptr<char[]> text;
    std::size_t got = 0;
    if (size >= 0) {
        // Fewer bytes than the size promised leave the text shorter, never with bytes that were not read.
        text.reset(new char[static_cast<std::size_t>(size) + 1]);
        got = file->Read(text.get(), static_cast<std::uint32_t>(size));
    } else {
        // A negative size means the length is unknown, so chunks are read until one comes back
        // empty.
        std::vector<char> bytes;
        char chunk[4096];
        for (std::uint32_t n; (n = file->Read(chunk, sizeof(chunk))) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
        text.reset(new char[bytes.size() + 1]);
        got = bytes.size();
        // An empty vector's data() may be null, which memcpy must not be given.
        if (got > 0) std::memcpy(text.get(), bytes.data(), got);
    }
    TS50::FileClose(file);
    text[got] = 0;
    // StripComments works by length and the readers stop at a NUL; cutting the length here gives
    // both the same end.
    const std::size_t length = strnlen(text.get(), got);
    SetText(std::move(text), length);
    mLoaded = true;
}

void TextTokenizer::SetText(std::unique_ptr<char[]> text, std::size_t length) {
    mText = std::move(text);
    mLength = length;
    mCursor = 0;
    mLineStart = 0;
    mLine = 1;
}

void TextTokenizer::StripComments() {
    const char* in = mText.get();
    const char* end = in + mLength;
    std::unique_ptr<char[]> stripped(new char[mLength + 1]);
    char* out = stripped.get();
    while (in < end) {
        if (in[0] != '/' || in + 1 == end || (in[1] != '/' && in[1] != '*')) {
            *out++ = *in++;
            continue;
        }
        const bool block = in[1] == '*';
        in += 2;
        if (!block) {
            while (in < end && *in != '\r' && *in != '\n') ++in;
            continue;
        }
        for (; in < end; ++in) {
            if (in[0] == '*' && in + 1 < end && in[1] == '/') {
                in += 2;
                break;
            }
            if (*in == '\r' || *in == '\n') *out++ = *in;
        }
    }
    *out = 0;
    const std::size_t length = static_cast<std::size_t>(out - stripped.get());
    SetText(std::move(stripped), length);
}

void TextTokenizer::SkipWhitespace() {
    for (char c; IsSpace(c = mText[mCursor]); ++mCursor) {
        // "\r\n" counts as one line, and a lone "\r" as none.
        if (c == '\n') {
            ++mLine;
            mLineStart = mCursor + 1;
        }
    }
}

// Takes characters by class, not by number syntax: "12-5" is consumed whole and ReadInt returns
// 12. A run longer than the buffer leaves its rest for the next read.
void TextTokenizer::TakeNumberRun(char* run, bool withPoint) {
    std::size_t count = 0;
    for (char c; count + 1 < kRunCapacity && (IsDigit(c = mText[mCursor]) || IsSign(c) || (withPoint && c == '.'));
         ++mCursor) {
        run[count++] = c;
    }
    run[count] = 0;
}

int TextTokenizer::ReadInt() {
    SkipWhitespace();
    char run[kRunCapacity];
    TakeNumberRun(run, false);
    return ConvertInt(run);
}

double TextTokenizer::ReadFloat() {
    SkipWhitespace();
    char run[kRunCapacity];
    TakeNumberRun(run, true);
    return ConvertFloat(run);
}

void TextTokenizer::ReadRestOfLine(char (&buffer)[kLineCapacity]) {
    SkipWhitespace();
    int count = 0;
    for (char c; count < kLineCapacity - 1 && (c = mText[mCursor]) != 0 && c != '\r' && c != '\n'; ++mCursor) {
        buffer[count++] = c;
    }
    buffer[count] = 0;
}

}  // namespace Brassmoor
