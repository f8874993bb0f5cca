#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/tstring.h"

namespace TS50 {

// Growable byte buffer that TString::Format writes into; the result becomes one exact TString at the end.
class TFormatOutput {
public:
    TFormatOutput() = default;
    ~TFormatOutput();
    TFormatOutput(const TFormatOutput&) = delete;
    TFormatOutput& operator=(const TFormatOutput&) = delete;

    void Append(const char* bytes, std::size_t count);
    // Appends literal format text, each "%%" becoming "%".
    void AppendLiteral(const char* bytes, std::size_t count);
    // Room for count more bytes; commit what was written with Commit.
    char* Grow(std::size_t count);
    void Commit(std::size_t count) { mSize += count; }
    const char* Data() const { return mData; }
    std::size_t Size() const { return mSize; }
    TString ToString() const;

private:
    char mInline[256];
    char* mData = mInline;
    std::size_t mSize = 0;
    std::size_t mCapacity = sizeof mInline;
};

// Scanner state of one TString::Format call. Positions are byte offsets into the format's UTF-8 text; every
// character the scanner looks for is ASCII, so they are character indices whenever the format is ASCII.
class TFormatState {
public:
    // Argument classes of the conversion letters "cdieEfgGosuxXpn".
    enum : std::int32_t { kClassString = 0, kClassChar = 1, kClassInteger = 2, kClassFloat = 3, kClassLongFloat = 4 };

    std::int32_t mScanPos = 0;     // where the search for the next conversion begins
    std::int32_t mSpecStart = -1;  // the current conversion's percent sign
    std::int32_t mSpecEnd = -1;    // its last character
    std::int32_t mArgNumber = -1;  // the argument it consumes (1-based); -1 while not yet numbered
    std::int32_t mNextNumber = 1;  // the number the next sequential conversion receives
    const char* mSpec = "";        // the conversion's text, from the percent sign to the letter
    std::int32_t mSpecLength = 0;
    std::int32_t mArgClass = kClassString;
    TFormatOutput mOutput;  // the text produced so far

    // Finds the next conversion from start ("%N%" markers included, "%%" skipped); false when there is none.
    bool FindSpec(const TString& format, std::int32_t start);
    // Appends the literal text up to the next conversion and numbers it; false after appending the rest of
    // the format when no conversion is left.
    bool Advance(const TString& format);
    TString Spec() const { return TString(mSpec, mSpecLength); }
};

}  // namespace TS50
