/*
 * Builds a TString from a format text and typed arguments. TFormatState walks the format, copies
 * literal text into its TFormatOutput and isolates one conversion at a time; AppendArgument then
 * branches on the conversion's class, and the argument's own kind decides how its value is read.
 * Plain conversions are mostly written by hand, the rest go through snprintf with a spec rebuilt
 * by TCleanSpec. FormatList drives that loop, while the ToString overloads skip the scanner and
 * use the same text form as a plain "%s".
 */
#include "core/base/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/base/clocale.h"

namespace TS50 {

// ---- TFormatOutput ----

TFormatOutput::~TFormatOutput() {
    if (mData != mInline) std::free(mData);
}

// Makes room without changing mSize. The returned pointer holds only until the next Grow, which
// may move the data. Capacity doubles until it fits: with 200 bytes held and 400 wanted, 256 goes
// to 512 and then 1024.
char* TFormatOutput::Grow(std::size_t count) {
    if (mSize + count > mCapacity) {
        std::size_t capacity = mCapacity * 2;
        while (capacity < mSize + count) capacity *= 2;
        // The inline array cannot be given to realloc, so the first move to the heap is a malloc
        // plus a copy. On failure mData is still the old block, which the destructor frees.
        char* data = static_cast<char*>(mData == mInline ? std::malloc(capacity) : std::realloc(mData, capacity));
        if (!data) throw std::bad_alloc();
        if (mData == mInline) std::memcpy(data, mInline, mSize);
        mData = data;
        mCapacity = capacity;
    }
    return mData + mSize;
}

// The bytes must not lie inside this buffer, since Grow may move it before the copy.
void TFormatOutput::Append(const char* bytes, std::size_t count) {
    if (count == 0) return;
    std::memcpy(Grow(count), bytes, count);
    mSize += count;
}

void TFormatOutput::AppendLiteral(const char* bytes, std::size_t count) {
    const char* end = bytes + count;
    while (bytes < end) {
        const char* percent = static_cast<const char*>(std::memchr(bytes, '%', static_cast<std::size_t>(end - bytes)));
        if (!percent) {
            Append(bytes, static_cast<std::size_t>(end - bytes));
            return;
        }
        // Copies up to and including the percent sign, then skips a second one if it follows.
        // "a%%b" gives "a%b", and a lone percent sign stays as it is.
        Append(bytes, static_cast<std::size_t>(percent - bytes) + 1);
        bytes = percent + 1;
        if (bytes < end && *bytes == '%') ++bytes;
    }
}

TString TFormatOutput::ToString() const { return TString(mData, static_cast<std::int32_t>(mSize)); }

// ---- scanning ----

namespace {

// A letter not listed here, such as 'F', does not end a conversion; the scan runs on to the next
// listed one.
constexpr char kConversionLetters[] = "cdieEfgGosuxXpn";

// strchr also finds the terminating NUL, so without the zero test a NUL byte would count as a
// conversion letter.
inline bool IsConversionLetter(char c) { return c != 0 && std::strchr(kConversionLetters, c) != nullptr; }

inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::int32_t ClassOf(char letter, char before) {
    switch (letter) {
        case 'c':
            return TFormatState::kClassChar;
        case 's':
            return TFormatState::kClassString;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G':
            // Only an 'L' directly before the letter selects long double.
            return before == 'L' ? TFormatState::kClassLongFloat : TFormatState::kClassFloat;
        default:
            return TFormatState::kClassInteger;
    }
}

}  // namespace

// Sets mSpecEnd, mSpec and mArgClass only when it succeeds; Advance relies on mSpecEnd keeping its
// old value after a failure. Looking one byte past a percent sign at the end of the format reads
// the terminating NUL.
bool TFormatState::FindSpec(const TString& format, std::int32_t start) {
    const char* text = format.CStr();
    const std::int32_t length = format.ByteLength();
    std::int32_t i = start < 0 ? 0 : start;
    for (;;) {
        if (i >= length) return false;
        const char* percent =
            static_cast<const char*>(std::memchr(text + i, '%', static_cast<std::size_t>(length - i)));
        if (!percent) return false;
        i = static_cast<std::int32_t>(percent - text);
        if (text[i + 1] != '%') break;
        // Both signs are stepped over together, so "%%d" is literal text and not a "%d"
        // conversion.
        i += 2;
    }
    mSpecStart = i;
    // A marker has exactly one digit: "%2%" takes argument 2. Its spec is replaced by "%s", so
    // mSpecLength is 2 although the marker covers three bytes of the format; mSpecEnd still refers
    // to the format.
    if (IsAsciiDigit(text[i + 1]) && text[i + 2] == '%') {
        mSpecEnd = i + 2;
        mArgNumber = text[i + 1] - '0';
        mSpec = "%s";
        mSpecLength = 2;
        mArgClass = kClassString;
        return true;
    }
    mArgNumber = -1;
    // Everything up to the first conversion letter belongs to the spec, stray characters included;
    // TCleanSpec sorts them out later.
    std::int32_t end = i + 1;
    while (end < length && !IsConversionLetter(text[end])) ++end;
    if (end >= length) return false;
    mSpecEnd = end;
    // Points into the format's own bytes, so the format must outlive the use of this spec.
    mSpec = text + i;
    mSpecLength = end - i + 1;
    mArgClass = ClassOf(text[end], text[end - 1]);
    return true;
}

bool TFormatState::Advance(const TString& format) {
    const std::int32_t b = mScanPos;
    const char* text = format.CStr();
    if (FindSpec(format, b)) {
        if (mSpecStart > b) mOutput.AppendLiteral(text + b, static_cast<std::size_t>(mSpecStart - b));
        // Only unnumbered conversions use up a sequential number: in "%2% %d" the "%d" still
        // receives number 1.
        if (mArgNumber == -1) mArgNumber = mNextNumber++;
        mScanPos = mSpecEnd + 1;
        return true;
    }
    // After a failed search mSpecEnd is still the end of the previous conversion, or -1 if there
    // was none, so the tail starts right after it or at 0. An unfinished conversion is output as
    // literal text.
    const std::int32_t from = mSpecEnd + 1;
    const std::int32_t length = format.ByteLength();
    if (from < length) mOutput.AppendLiteral(text + from, static_cast<std::size_t>(length - from));
    return false;
}

// ---- conversion ----

namespace {

constexpr int kMaxField = 100000;  // width and precision beyond this are cut, so a bad format cannot exhaust memory

// A conversion reduced to what is safe to hand to the C library: flags, width, precision, the number of 'h'
// length letters and the letter. A '*' or any other stray character is dropped, so the C library never reads an
// argument the formatter did not give it.
struct TCleanSpec {
    // Zero-filled, so it is a terminated string at each step of the constructor. Each flag is kept
    // once, which leaves at most five.
    char flags[8] = {};
    int width = -1;
    int precision = -1;
    int shorts = 0;
    char letter = 's';

    // The spec runs from the percent sign at index 0 to the letter at length - 1, and only what
    // lies between is parsed. "%-08.3f" gives flags "-0", width 8, precision 3 and letter 'f'.
    explicit TCleanSpec(const char* spec, int length) {
        int i = 1;
        int f = 0;
        while (i < length - 1 && std::strchr("-+ #0", spec[i]) && spec[i] != 0) {
            if (f < 7 && !std::strchr(flags, spec[i])) flags[f++] = spec[i];
            ++i;
        }
        if (i < length - 1 && IsAsciiDigit(spec[i])) width = ReadNumber(spec, length, i);
        if (i < length - 1 && spec[i] == '.') {
            ++i;
            // A dot without digits gives precision 0, as in C.
            precision = ReadNumber(spec, length, i);
        }
        // Skips whatever is left and counts only 'h'. Letters such as 'l' have no effect, because
        // the argument's kind decides the width of the value.
        for (; i < length - 1; ++i)
            if (spec[i] == 'h') ++shorts;
        letter = spec[length - 1];
    }

    static int ReadNumber(const char* spec, int length, int& i) {
        long value = 0;
        while (i < length - 1 && IsAsciiDigit(spec[i])) {
            // Stops accumulating at the limit but keeps consuming digits, so value cannot
            // overflow: "1234567" stops at 123456 and is returned as 100000.
            if (value < kMaxField) value = value * 10 + (spec[i] - '0');
            ++i;
        }
        return static_cast<int>(value < kMaxField ? value : kMaxField);
    }

    bool Plain() const { return flags[0] == 0 && width < 0 && precision < 0; }

    // printf text of this conversion with the given length letters and conversion letter.
    void Write(char* out, const char* lengthLetters, char conversion, bool withPrecision = true) const {
        // The longest result is 23 bytes with its NUL: percent sign, five flags, six digits of
        // width, a dot with six digits of precision, two length letters and the conversion letter.
        // The callers' 64-byte buffers hold that.
        char* p = out;
        *p++ = '%';
        for (const char* f = flags; *f; ++f) *p++ = *f;
        if (width >= 0) p += std::sprintf(p, "%d", width);
        if (withPrecision && precision >= 0) p += std::sprintf(p, ".%d", precision);
        for (const char* l = lengthLetters; *l; ++l) *p++ = *l;
        *p++ = conversion;
        *p = 0;
    }
};

// Formats with the C library into the output, measuring first when the text is long.
template <class... Values>
void AppendPrintf(TFormatOutput& out, const char* spec, Values... values) {
    char stack[512];
    // snprintf returns the full length even when it cuts the text. "%600d" gives 600, so the text
    // is formatted again straight into the output. The spec must match the value types exactly,
    // since nothing here checks them.
    const int n = std::snprintf(stack, sizeof stack, spec, values...);
    if (n <= 0) return;
    if (n < static_cast<int>(sizeof stack)) {
        out.Append(stack, static_cast<std::size_t>(n));
        return;
    }
    // The extra byte is for the NUL that snprintf writes; Commit leaves it out, so the next append
    // overwrites it.
    char* room = out.Grow(static_cast<std::size_t>(n) + 1);
    std::snprintf(room, static_cast<std::size_t>(n) + 1, spec, values...);
    out.Commit(static_cast<std::size_t>(n));
}

// Digits of v in base 10 or 16, written backwards ending at end; returns the first digit.
char* WriteDigits(char* end, std::uint64_t v, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // The test comes last so that zero still yields one digit.
    do {
        *--end = digits[v % base];
        v /= base;
    } while (v != 0);
    return end;
}

void AppendDecimal(TFormatOutput& out, std::int64_t v) {
    char buffer[24];
    char* end = buffer + sizeof buffer;
    const bool negative = v < 0;
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose magnitude
    // does not fit a signed one. The 24 bytes hold 20 digits and a sign.
    char* p = WriteDigits(end, negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v), 10, false);
    if (negative) *--p = '-';
    out.Append(p, static_cast<std::size_t>(end - p));
}

void AppendUnsigned(TFormatOutput& out, std::uint64_t v) {
    char buffer[24];
    char* end = buffer + sizeof buffer;
    char* p = WriteDigits(end, v, 10, false);
    out.Append(p, static_cast<std::size_t>(end - p));
}

// A double truncated toward zero into 32 bits; out-of-range values and NaN give INT32_MIN, as the x86
// conversion instruction does, instead of undefined behaviour.
std::int32_t TruncateToInt32(double d) {
    // The lower bound lies one below INT32_MIN because -2147483648.5 still truncates into range.
    // NaN fails both comparisons, and the negation catches it.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(d);
}

const char* CStringOf(const TFormatArgument& arg) {
    const char* s = static_cast<const char*>(arg.pointer);
    return s ? s : "";
}

// The argument only borrows the TString, which must stay alive until formatting is done.
const TString& StringOf(const TFormatArgument& arg) { return *static_cast<const TString*>(arg.pointer); }

std::uint64_t AddressOf(const TFormatArgument& arg) { return reinterpret_cast<std::uintptr_t>(arg.pointer); }

// The result passes through a float, so digits beyond about seven are lost.
float TextToFloat(const char* text) { return TString(text).ToFloat(0); }

// ---- the four argument classes ----

void AppendCharacter(TFormatOutput& out, const TFormatArgument& arg) {
    // Whatever the kind, the argument is reduced to one code point: a text gives its first
    // character, a number is the code itself (65.9 gives 'A'), a bool gives 'T' or 'F'.
    std::uint32_t c = 0;
    switch (arg.kind) {
        case TFormatArgument::kString:
            c = StringOf(arg).GetChar(0);
            break;
        case TFormatArgument::kCString:
            c = Utf8Decode(CStringOf(arg));
            break;
        case TFormatArgument::kInt:
        case TFormatArgument::kLong:
            c = static_cast<std::uint32_t>(arg.i);
            break;
        case TFormatArgument::kUInt:
        case TFormatArgument::kULong:
        case TFormatArgument::kByte:
            c = static_cast<std::uint32_t>(arg.u);
            break;
        case TFormatArgument::kBool:
            c = arg.b ? 'T' : 'F';
            break;
        case TFormatArgument::kFloat:
        case TFormatArgument::kDouble:
            c = static_cast<std::uint32_t>(TruncateToInt32(arg.d));
            break;
        case TFormatArgument::kPointer:
            c = '#';
            break;
    }
    char bytes[4];
    // Code 0 appends nothing, so an empty text leaves no NUL byte in the result.
    const int n = c == 0 ? 0 : Utf8Encode(c, bytes);
    out.Append(bytes, static_cast<std::size_t>(n));
}

// Integer value of an argument: 32-bit for the 32-bit types, 64-bit (wide) for long and pointers.
struct TIntegerValue {
    // 32-bit values are stored zero-extended: int -1 is 0xFFFFFFFF with wide false. Hexadecimal
    // and unsigned output can use the bits directly, but signed output must go back through int32.
    std::uint64_t bits;
    bool wide;
};

TIntegerValue IntegerOf(const TFormatArgument& arg) {
    switch (arg.kind) {
        case TFormatArgument::kString:
            return {static_cast<std::uint32_t>(StringOf(arg).ToInt(0)), false};
        case TFormatArgument::kCString:
        case TFormatArgument::kPointer:
            // A C string yields its address here, unlike a TString, whose text is read as a
            // number.
            return {AddressOf(arg), true};
        case TFormatArgument::kInt:
            return {static_cast<std::uint32_t>(arg.i), false};
        case TFormatArgument::kLong:
            return {static_cast<std::uint64_t>(arg.i), true};
        case TFormatArgument::kUInt:
        case TFormatArgument::kByte:
            return {static_cast<std::uint32_t>(arg.u), false};
        case TFormatArgument::kULong:
            return {arg.u, true};
        case TFormatArgument::kBool:
            return {arg.b ? 1u : 0u, false};
        case TFormatArgument::kFloat:
        case TFormatArgument::kDouble:
            return {static_cast<std::uint32_t>(TruncateToInt32(arg.d)), false};
    }
    return {0, false};
}

void AppendInteger(TFormatOutput& out, const TFormatState& state, const TFormatArgument& arg) {
    const TCleanSpec spec(state.mSpec, state.mSpecLength);
    // Its argument has already been numbered by Advance, so the conversions after it keep their
    // places.
    if (spec.letter == 'n') return;  // never handed to the C library
    const TIntegerValue v = IntegerOf(arg);
    char text[64];
    if (spec.letter == 'p') {
        // Pointers print as all their hexadecimal digits in upper case, zero-padded to the pointer's width.
        TCleanSpec p = spec;
        // Of the flags only '-' is kept, and the width still applies. The precision supplies the
        // zeros: with 8-byte pointers, int 255 under "%p" gives "00000000000000FF".
        p.flags[0] = std::strchr(spec.flags, '-') ? '-' : 0;
        p.flags[1] = 0;
        p.precision = static_cast<int>(sizeof(void*) * 2);
        p.Write(text, "ll", 'X');
        AppendPrintf(out, text, static_cast<unsigned long long>(v.wide ? v.bits : static_cast<std::uint32_t>(v.bits)));
        return;
    }
    const bool isSigned = spec.letter == 'd' || spec.letter == 'i';
    // The common bare conversions are written by hand. 'o', or anything with a flag, width,
    // precision or 'h', falls through to the C library.
    if (spec.Plain() && spec.shorts == 0) {
        if (spec.letter == 'x' || spec.letter == 'X') {
            char buffer[24];
            char* end = buffer + sizeof buffer;
            char* p = WriteDigits(end, v.bits, 16, spec.letter == 'X');
            out.Append(p, static_cast<std::size_t>(end - p));
            return;
        }
        if (isSigned) {
            // A narrow value needs the step through int32 to regain its sign; 0xFFFFFFFF would
            // otherwise print as 4294967295 instead of -1.
            AppendDecimal(out, v.wide ? static_cast<std::int64_t>(v.bits)
                                      : static_cast<std::int32_t>(static_cast<std::uint32_t>(v.bits)));
            return;
        }
        if (spec.letter == 'u') {
            AppendUnsigned(out, v.bits);
            return;
        }
    }
    // "ll" matches the 64-bit value passed, whatever length letters the format had; a long under
    // "%hd" is therefore printed in full.
    if (v.wide) {
        spec.Write(text, "ll", spec.letter);
        if (isSigned)
            AppendPrintf(out, text, static_cast<long long>(v.bits));
        else
            AppendPrintf(out, text, static_cast<unsigned long long>(v.bits));
        return;
    }
    // With 'h' the C library narrows the value itself: int 70000 under "%hd" prints 4464. More
    // than two count as "hh".
    spec.Write(text, spec.shorts >= 2 ? "hh" : spec.shorts == 1 ? "h" : "", spec.letter);
    AppendPrintf(out, text, static_cast<int>(static_cast<std::uint32_t>(v.bits)));
}

double FloatingOf(const TFormatArgument& arg) {
    switch (arg.kind) {
        case TFormatArgument::kString:
            return StringOf(arg).ToFloat(0);
        case TFormatArgument::kCString:
            return TextToFloat(CStringOf(arg));
        case TFormatArgument::kInt:
        case TFormatArgument::kLong:
            return static_cast<double>(arg.i);
        case TFormatArgument::kUInt:
        case TFormatArgument::kULong:
        case TFormatArgument::kByte:
            return static_cast<double>(arg.u);
        case TFormatArgument::kBool:
            return arg.b ? 1.0 : 0.0;
        case TFormatArgument::kFloat:
        case TFormatArgument::kDouble:
            return arg.d;
        case TFormatArgument::kPointer:
            return static_cast<double>(AddressOf(arg));
    }
    return 0.0;
}

void AppendFloating(TFormatOutput& out, const TFormatState& state, const TFormatArgument& arg) {
    const TCleanSpec spec(state.mSpec, state.mSpecLength);
    const double v = FloatingOf(arg);
    char text[64];
    // printf takes its decimal sign from the locale, so this scope is opened first and spans both
    // snprintf passes in AppendPrintf.
    TCLocaleScope cLocale;
    if (state.mArgClass == TFormatState::kClassLongFloat) {
        spec.Write(text, "L", spec.letter);
        // The "L" in the spec makes the C library read a long double, so the cast has to go with
        // it; the value has no more than double precision.
        AppendPrintf(out, text, static_cast<long double>(v));
    } else {
        spec.Write(text, "", spec.letter);
        AppendPrintf(out, text, v);
    }
}

// The text form of an argument (what ToString gives), as a NUL-terminated text; buffer holds at least 512 bytes.
const char* TextFormOf(const TFormatArgument& arg, char* buffer, std::size_t size) {
    switch (arg.kind) {
        case TFormatArgument::kString:
            return StringOf(arg).CStr();
        case TFormatArgument::kCString:
            return CStringOf(arg);
        case TFormatArgument::kInt:
        case TFormatArgument::kLong:
            std::snprintf(buffer, size, "%lld", static_cast<long long>(arg.i));
            return buffer;
        case TFormatArgument::kUInt:
        case TFormatArgument::kULong:
        case TFormatArgument::kByte:
            std::snprintf(buffer, size, "%llu", static_cast<unsigned long long>(arg.u));
            return buffer;
        case TFormatArgument::kBool:
            return arg.b ? "[true]" : "[false]";
        case TFormatArgument::kFloat:
        case TFormatArgument::kDouble: {
            TCLocaleScope cLocale;
            // The largest double needs 309 digits, a sign, a point and six decimals, which is why
            // 512 bytes suffice.
            std::snprintf(buffer, size, "%f", arg.d);
            return buffer;
        }
        case TFormatArgument::kPointer:
            if (!arg.pointer) return "[null]";
            std::snprintf(buffer, size, "[%llx]", static_cast<unsigned long long>(AddressOf(arg)));
            return buffer;
    }
    return "";
}

void AppendTextForm(TFormatOutput& out, const TFormatArgument& arg) {
    switch (arg.kind) {
        case TFormatArgument::kString: {
            const TString& s = StringOf(arg);
            // Appends by byte length, so long texts are not limited by a buffer and NUL bytes
            // inside them are kept.
            out.Append(s.CStr(), static_cast<std::size_t>(s.ByteLength()));
            return;
        }
        case TFormatArgument::kCString: {
            const char* s = CStringOf(arg);
            out.Append(s, std::strlen(s));
            return;
        }
        case TFormatArgument::kInt:
        case TFormatArgument::kLong:
            AppendDecimal(out, arg.i);
            return;
        case TFormatArgument::kUInt:
        case TFormatArgument::kULong:
        case TFormatArgument::kByte:
            AppendUnsigned(out, arg.u);
            return;
        default: {
            char buffer[512];
            const char* s = TextFormOf(arg, buffer, sizeof buffer);
            out.Append(s, std::strlen(s));
            return;
        }
    }
}

void AppendStringClass(TFormatOutput& out, const TFormatState& state, const TFormatArgument& arg) {
    // A wide-string conversion ("%ws") formats the UTF-8 text like "%s"; length letters are dropped with the
    // rest of what TCleanSpec does not keep.
    const TCleanSpec spec(state.mSpec, state.mSpecLength);
    if (spec.Plain()) {
        AppendTextForm(out, arg);
        return;
    }
    char buffer[512];
    const char* text = TextFormOf(arg, buffer, sizeof buffer);
    char specText[64];
    spec.Write(specText, "", 's');
    // The C library stops at the first NUL and counts width and precision in bytes: a two-byte
    // UTF-8 letter under "%5s" gets three spaces of padding.
    AppendPrintf(out, specText, text);
}

// The class comes from the format and the kind from the argument, and each pairing converts the
// value instead of misreading it: 3.7 under "%d" prints 3.
void AppendArgument(TFormatOutput& out, const TFormatState& state, const TFormatArgument& arg) {
    switch (state.mArgClass) {
        case TFormatState::kClassChar:
            AppendCharacter(out, arg);
            return;
        case TFormatState::kClassInteger:
            AppendInteger(out, state, arg);
            return;
        case TFormatState::kClassFloat:
        case TFormatState::kClassLongFloat:
            AppendFloating(out, state, arg);
            return;
        default:
            AppendStringClass(out, state, arg);
            return;
    }
}

}  // namespace

TString TString::FormatList(const TString& format, const TFormatArgument* args, int count) {
    TFormatState state;
    // With no arguments conversions stay as text and only "%%" is reduced: "100%% of %d" gives
    // "100% of %d". The loop below needs at least one argument, because args[0] is its fallback.
    if (count == 0) {
        state.mOutput.AppendLiteral(format.CStr(), static_cast<std::size_t>(format.ByteLength()));
        return state.mOutput.ToString();
    }
    while (state.Advance(format)) {
        const int n = state.mArgNumber;
        // Numbers outside 1 to count fall back to the first argument. With two arguments, both
        // "%5%" and a third sequential "%d" read args[0], so the index stays in range.
        AppendArgument(state.mOutput, state, args[n >= 2 && n <= count ? n - 1 : 0]);
    }
    return state.mOutput.ToString();
}

// Writes to an output of its own, leaving state.mOutput and the scan position unchanged. The state
// must already hold a conversion found by FindSpec or Advance.
TString TString::FormatArgument(TFormatState& state, const TFormatArgument& arg) {
    TFormatOutput out;
    AppendArgument(out, state, arg);
    return out.ToString();
}

// ---- text forms ----

namespace {

TString TextForm(const TFormatArgument& arg) {
    TFormatOutput out;
    AppendTextForm(out, arg);
    return out.ToString();
}

}  // namespace

// A TString is already its own text form; the other overloads wrap the value as an argument, whose
// kind then picks the form.
TString ToString(const TString& value) { return value; }
TString ToString(const char* value) { return TextForm(TString::MakeFormatArgument(value)); }
TString ToString(int value) { return TextForm(TString::MakeFormatArgument(value)); }
TString ToString(long value) { return TextForm(TString::MakeFormatArgument(value)); }
TString ToString(unsigned value) { return TextForm(TString::MakeFormatArgument(value)); }
TString ToString(unsigned long value) { return TextForm(TString::MakeFormatArgument(value)); }
TString ToString(unsigned char value) { return TextForm(TString::MakeFormatArgument(value)); }
TString ToString(bool value) { return TextForm(TString::MakeFormatArgument(value)); }
TString ToString(float value) { return TextForm(TString::MakeFormatArgument(value)); }
TString ToString(double value) { return TextForm(TString::MakeFormatArgument(value)); }
TString ToString(const void* value) { return TextForm(TString::MakeFormatArgument(value)); }

}  // namespace TS50
