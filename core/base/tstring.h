#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/base/utf8.h"

namespace TS50 {

// Option word of the search and replace operations: the OR of up to five flag values.
class TStringFlags {
public:
    static constexpr std::uint32_t kIgnoreCase = 0x01;     // ASCII letters compare without regard to case
    static constexpr std::uint32_t kAll = 0x02;            // Replace replaces every occurrence
    static constexpr std::uint32_t kBackwards = 0x04;      // search from the start towards the beginning
    static constexpr std::uint32_t kPositionAfter = 0x08;  // a search answers the index just after the match
    static constexpr std::uint32_t kAtStartOnly = 0x10;    // test only the start position

    constexpr TStringFlags(std::uint32_t a = 0, std::uint32_t b = 0, std::uint32_t c = 0, std::uint32_t d = 0,
                           std::uint32_t e = 0)
        : mValue(a | b | c | d | e) {}

    constexpr bool Has(std::uint32_t flag) const { return (mValue & flag) != 0; }
    constexpr std::uint32_t Value() const { return mValue; }

private:
    std::uint32_t mValue;
};

// The shared, reference-counted body of a TString. Its text and counts change only while one handle refers to
// it; the lazily filled counts and the cached (index, offset) pair are the only fields written while it is
// shared. The text block follows the record in the same allocation.
struct TStringBuffer {
    char* mText;                            // NUL-terminated UTF-8, mCapacity bytes
    std::atomic<std::int32_t> mRefCount;    // handles sharing the buffer
    std::atomic<std::int32_t> mCharCount;   // -1 until counted
    std::atomic<std::int32_t> mByteLength;  // -1 until measured
    std::int32_t mCapacity;                 // bytes of the text block, terminator included
    // The cached character index (high half) and the byte offset where that character starts (low half), kept
    // in one word so that a reader never sees half of an update. Written and read while shared only by mCreator.
    std::atomic<std::uint64_t> mCache;
    std::int32_t mCreator;  // engine thread number of the thread that made the buffer

    // A new empty buffer of at least 16 bytes, counts unknown, reference count 1.
    static TStringBuffer* Create(std::int32_t capacity);
    // A new buffer holding exactly text and its terminator; counts as far as they come for free.
    static TStringBuffer* FromText(const char* text, std::int32_t byteLength);
    void Release();

    std::int32_t ByteLength();
    std::int32_t CharCount();
    // Byte offset of the character at index (index <= character count), walking from the cached pair.
    std::uint32_t ByteOffsetOf(std::int32_t index);
    void ResetCache() { mCache.store(0, std::memory_order_relaxed); }
    std::uint32_t CachedIndex() const {
        return static_cast<std::uint32_t>(mCache.load(std::memory_order_relaxed) >> 32);
    }
};

class TFormatState;

// One argument of TString::Format, reduced to its declared kind and value.
struct TFormatArgument {
    enum Kind : std::uint8_t {
        kString,   // TString
        kCString,  // const char*, char*
        kInt,      // int and smaller signed types, enumerations
        kLong,     // long, long long (64-bit here)
        kUInt,     // unsigned and smaller unsigned types
        kULong,    // unsigned long, unsigned long long
        kByte,     // unsigned char
        kBool,
        kFloat,
        kDouble,
        kPointer,  // any other object pointer
    };
    Kind kind;
    union {
        const void* pointer;  // kString (a TString*), kCString, kPointer
        std::int64_t i;
        std::uint64_t u;
        double d;
        bool b;
    };
};

// The engine's text type: a handle to a shared UTF-8 buffer (null is the empty string). Copies share the buffer;
// every changing operation takes a private copy first when the buffer is shared. Indices and lengths count
// characters (code points); negative indices count from the end. No operation throws or reports an error:
// out-of-range positions are clamped or give an empty or zero result.
class TString {
public:
    static constexpr std::int32_t kDefaultPos = -100000000;  // no start given: first (or, backwards, last) char
    static constexpr std::int32_t kNotFound = -1;

    TString() noexcept : mBuffer(nullptr) {}
    TString(const char* text);                       // a null pointer gives an allocated empty string
    explicit TString(std::uint32_t codePoint);       // null string for 0 and for code points Utf8Encode refuses
    TString(const char* bytes, std::int32_t count);  // exactly count bytes
    TString(const TString& other) noexcept : mBuffer(other.mBuffer) {
        if (mBuffer) mBuffer->mRefCount.fetch_add(1, std::memory_order_relaxed);
    }
    TString(TString&& other) noexcept : mBuffer(other.mBuffer) { other.mBuffer = nullptr; }
    ~TString() {
        if (mBuffer) mBuffer->Release();
    }
    TString& operator=(const TString& other);
    TString& operator=(TString&& other) noexcept;
    TString& operator=(const char* text);
    void Assign(const char* bytes, std::int32_t count);

    // Access. CStr is never null; the null string gives a static empty text.
    const char* CStr() const { return mBuffer ? mBuffer->mText : ""; }
    std::int32_t ByteLength() const { return mBuffer ? mBuffer->ByteLength() : 0; }
    std::int32_t Length() const { return mBuffer ? mBuffer->CharCount() : 0; }
    bool IsEmpty() const { return mBuffer == nullptr || mBuffer->mText[0] == 0; }
    bool IsNotEmpty() const { return !IsEmpty(); }
    bool IsAscii() const;
    // Code point at index (negative counts from the end); 0 at or past the end.
    std::uint32_t GetChar(std::int32_t index) const;
    // Replaces the buffer by a private one of that capacity (at least 16) with the same text and counts.
    void Reserve(std::int32_t capacity);

    // Changing operations.
    TString& operator+=(const TString& other);
    void Append(const char* bytes, std::int32_t count);
    void AppendChar(std::uint32_t c);  // 0 and refused code points append nothing
    void Insert(std::int32_t index, TString text);
    void Erase(std::int32_t start, std::int32_t count);  // a negative count erases to the end
    // Replaces the first (with kAll every) occurrence of find. Uses kIgnoreCase, kAll, kBackwards, kAtStartOnly.
    // An empty find inserts the replacement once; with kAll it leaves the text unchanged.
    void Replace(TString find, TString replacement, TStringFlags flags = TStringFlags(),
                 std::int32_t start = kDefaultPos);
    void ToLower();  // ASCII letters only

    // New strings and values.
    TString Lowered() const;  // a copy with ASCII letters lower-cased
    TString operator+(const TString& other) const;
    TString operator+(std::uint32_t c) const;
    TString Substring(std::int32_t start, std::int32_t count = -1) const;  // count -1: to the end
    std::int32_t FindChar(std::uint32_t c, TStringFlags flags = TStringFlags(), std::int32_t start = kDefaultPos) const;
    std::int32_t Find(TString needle, TStringFlags flags = TStringFlags(), std::int32_t start = kDefaultPos) const;
    std::int32_t FindFirstOf(const TString& set, std::int32_t start = kDefaultPos) const;
    std::int32_t FindFirstNotOf(const TString& set, std::int32_t start = kDefaultPos) const;
    // -1, 0 or +1 through CollateCompare; of the flags only kIgnoreCase counts.
    std::int8_t Compare(const TString& other, TStringFlags flags = TStringFlags()) const;
    bool EndsWith(const char* tail) const;  // byte for byte
    bool operator==(const TString& other) const;
    bool operator!=(const TString& other) const { return Compare(other) != 0; }
    bool operator<(const TString& other) const { return Compare(other) == -1; }
    // Number conversions of the text from the character at index; 0 past the end. They ignore the locale.
    std::int32_t ToInt(std::int32_t index = 0) const;
    std::uint32_t ToULong(std::int32_t index = 0, std::int32_t base = 10) const;
    float ToFloat(std::int32_t index = 0) const;

    // printf formatting in the "C" locale, whatever locale the process runs in.
    static TString Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static TString VPrintf(const char* format, va_list args);

    // Typed formatting: printf conversions matched one by one with the arguments, each argument converted by its
    // own type (never handed to the C library as another type), and "%N%" markers that print argument N's text
    // form. Extra conversions reuse the first argument; surplus arguments are ignored.
    template <class... Args>
    static TString Format(const TString& format, const Args&... args) {
        const TFormatArgument list[] = {MakeFormatArgument(args)..., TFormatArgument{}};
        return FormatList(format, list, static_cast<int>(sizeof...(Args)));
    }
    template <class... Args>
    void AssignFormat(TString format, const Args&... args) {
        *this = Format(format, args...);
    }
    // The text that one argument gives for the state's current conversion.
    template <class T>
    static TString FormatArg(TFormatState& state, const T& value) {
        return FormatArgument(state, MakeFormatArgument(value));
    }

    std::int32_t ResolveIndex(std::int32_t index) const;
    std::int32_t ResolveStart(std::int32_t start, TStringFlags flags) const;

    // Argument reduction for Format.
    static TFormatArgument MakeFormatArgument(const TString& v) { return Arg(TFormatArgument::kString, &v); }
    static TFormatArgument MakeFormatArgument(const char* v) { return Arg(TFormatArgument::kCString, v); }
    static TFormatArgument MakeFormatArgument(bool v) {
        TFormatArgument a{TFormatArgument::kBool, {}};
        a.b = v;
        return a;
    }
    static TFormatArgument MakeFormatArgument(unsigned char v) { return Unsigned(TFormatArgument::kByte, v); }
    static TFormatArgument MakeFormatArgument(float v) { return Floating(TFormatArgument::kFloat, v); }
    static TFormatArgument MakeFormatArgument(double v) { return Floating(TFormatArgument::kDouble, v); }
    static TFormatArgument MakeFormatArgument(long double v) {
        return Floating(TFormatArgument::kDouble, static_cast<double>(v));
    }
    static TFormatArgument MakeFormatArgument(std::nullptr_t) { return Arg(TFormatArgument::kPointer, nullptr); }
    template <class T>
    static TFormatArgument MakeFormatArgument(const T* v) {
        return Arg(TFormatArgument::kPointer, static_cast<const void*>(v));
    }
    template <class T, std::enable_if_t<std::is_integral<T>::value || std::is_enum<T>::value, int> = 0>
    static TFormatArgument MakeFormatArgument(T v) {
        if constexpr (std::is_enum<T>::value) {
            TFormatArgument a{TFormatArgument::kInt, {}};
            a.i = static_cast<int>(v);
            return a;
        } else if constexpr (std::is_signed<T>::value) {
            TFormatArgument a{sizeof(T) > 4 ? TFormatArgument::kLong : TFormatArgument::kInt, {}};
            a.i = v;
            return a;
        } else {
            return Unsigned(sizeof(T) > 4 ? TFormatArgument::kULong : TFormatArgument::kUInt, v);
        }
    }

private:
    static TFormatArgument Arg(TFormatArgument::Kind kind, const void* p) {
        TFormatArgument a{kind, {}};
        a.pointer = p;
        return a;
    }
    static TFormatArgument Unsigned(TFormatArgument::Kind kind, std::uint64_t v) {
        TFormatArgument a{kind, {}};
        a.u = v;
        return a;
    }
    static TFormatArgument Floating(TFormatArgument::Kind kind, double v) {
        TFormatArgument a{kind, {}};
        a.d = v;
        return a;
    }
    static TString FormatList(const TString& format, const TFormatArgument* args, int count);
    static TString FormatArgument(TFormatState& state, const TFormatArgument& arg);

    explicit TString(TStringBuffer* buffer) noexcept : mBuffer(buffer) {}
    void Adopt(TStringBuffer* buffer);
    void MakePrivate();               // a private copy when the buffer is shared
    void PrepareIndexedRead() const;  // a private copy when shared and this thread is not the creator
    void EnsureCapacity(std::int32_t bytes);
    void AppendBytes(const char* bytes, std::int32_t count, std::int32_t chars);
    bool MatchAt(std::int32_t pos, const TString& needle, std::int32_t needleChars, bool ignoreCase) const;

    // Mutable because reading by index may swap a shared buffer for a private copy (see PrepareIndexedRead).
    mutable TStringBuffer* mBuffer;

    friend class TFormatState;
};

// Negative, zero or positive. Uses the collation module's function when one was found at the first call (then
// ignoreCase is not applied); otherwise compares bytes as unsigned values, ASCII letters folded with ignoreCase.
int CollateCompare(const char* a, const char* b, bool ignoreCase);

// The collation module's compare function, and the loader that finds it (null when no module is present).
using TCollateFunction = std::int32_t (*)(const char* a, const char* b);
using TCollateLoader = TCollateFunction (*)();
// Installs the loader that CollateCompare asks, once, on its first call; set it before any comparison.
void SetCollateLoader(TCollateLoader loader);

// Orders keys by their bytes, for tables whose order must not change with an installed collation (which could
// also merge two keys).
struct TByteOrder {
    bool operator()(const TString& a, const TString& b) const;
};

// Text forms of values, as positional format markers print them.
TString ToString(const TString& value);
TString ToString(const char* value);
TString ToString(int value);
TString ToString(long value);
TString ToString(unsigned value);
TString ToString(unsigned long value);
TString ToString(unsigned char value);
TString ToString(bool value);
TString ToString(float value);
TString ToString(double value);
TString ToString(const void* value);  // "[1a2b]", or "[null]"

}  // namespace TS50
