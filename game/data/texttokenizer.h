#pragma once

#include <cstddef>
#include <memory>

#include "core/base/tstring.h"

namespace Brassmoor {

// Reads a small text file whole through the file layer and hands it out piece by piece: white space (counting
// lines), integers, decimal numbers and the rest of a line. Bytes are taken as they are; character classes are
// those of the "C" locale. It knows no quoted strings, so comment markers inside quotes are comments too.
// A file that does not open reads as an empty text. The text ends at its first NUL byte.
class TextTokenizer {
public:
    // ReadRestOfLine's buffer: at most kLineCapacity - 1 characters and the terminator.
    static constexpr int kLineCapacity = 200;

    explicit TextTokenizer(const TS50::TString& path);
    ~TextTokenizer();
    TextTokenizer(const TextTokenizer&) = delete;
    TextTokenizer& operator=(const TextTokenizer&) = delete;

    // Removes "//" line comments and "/* */" block comments from the whole text, keeping every line break so that
    // line numbers stay right; an unterminated block comment runs to the end. The cursor goes back to the start.
    void StripComments();

    // Steps over white space; each line feed passed counts a line.
    void SkipWhitespace();
    // Skips white space, then takes the run of digits and signs (at most 1023) and converts it as atoi does (a
    // sign after digits ends the number; out-of-range values saturate). Nothing taken gives 0 and no move.
    int ReadInt();
    // As ReadInt with '.' in the run and atof's conversion; an exponent is not taken.
    double ReadFloat();
    // Skips white space (and so empty lines), then copies up to the next line break or the end, at most
    // kLineCapacity - 1 characters; a longer line leaves its rest for the next read. The line break stays.
    void ReadRestOfLine(char (&buffer)[kLineCapacity]);

    // The character under the cursor; 0 at the end.
    char Peek() const { return mText[mCursor]; }
    // Steps over the character under the cursor (a line feed stepped over this way is not counted).
    void Advance() {
        if (mText[mCursor] != 0) ++mCursor;
    }
    bool AtEnd() const { return Peek() == 0; }

    bool IsLoaded() const { return mLoaded; }
    const TS50::TString& GetPath() const { return mPath; }
    int GetLength() const { return static_cast<int>(mLength); }
    // Byte offset of the cursor in the text; a read that did not move it took nothing.
    std::size_t GetOffset() const { return mCursor; }
    // Line of the cursor, from 1; column of the cursor in that line, from 1.
    int GetLine() const { return mLine; }
    int GetColumn() const { return static_cast<int>(mCursor - mLineStart) + 1; }

private:
    void Load();
    // The run of characters at the cursor that belong to a number (digits, signs, and with withPoint '.'),
    // copied into a NUL-terminated buffer of kRunCapacity bytes; the cursor moves past it.
    static constexpr std::size_t kRunCapacity = 1024;
    void TakeNumberRun(char* run, bool withPoint);
    void SetText(std::unique_ptr<char[]> text, std::size_t length);

    TS50::TString mPath;
    bool mLoaded = false;
    std::unique_ptr<char[]> mText;  // always NUL-terminated, never null
    std::size_t mLength = 0;
    std::size_t mCursor = 0;
    int mLine = 1;
    std::size_t mLineStart = 0;
};

}  // namespace Brassmoor
