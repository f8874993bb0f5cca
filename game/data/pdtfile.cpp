#include "game/data/pdtfile.h"

#include "core/base/debuglog.h"
#include "game/data/texttokenizer.h"

namespace Brassmoor {

PdtFile::PdtFile(const TS50::TString& path) : mPath(path) { Load(); }

void PdtFile::Load() {
    TextTokenizer tokens(mPath);
    if (!tokens.IsLoaded()) return;
    tokens.StripComments();

    int strayCount = 0;
    int strayLine = 0;
    int strayColumn = 0;
    int strayByte = 0;
    // White space is skipped before the end test, so that a trailing comma or line break adds no value.
    for (tokens.SkipWhitespace(); !tokens.AtEnd(); tokens.SkipWhitespace()) {
        const std::size_t before = tokens.GetOffset();
        const int value = tokens.ReadInt();
        if (tokens.GetOffset() == before && tokens.Peek() != ',') {
            // Nothing here can start a number: step over it, or the reading would never get past it.
            if (strayCount++ == 0) {
                strayLine = tokens.GetLine();
                strayColumn = tokens.GetColumn();
                strayByte = static_cast<unsigned char>(tokens.Peek());
            }
            tokens.Advance();
        }
        tokens.SkipWhitespace();
        if (tokens.Peek() == ',') tokens.Advance();
        values.push_back(value);
    }
    if (strayCount > 0) {
        TS50::DebugOut(TS50::TString::Format(
            "PdtFile: \"%s\" line %d column %d: 0x%02x cannot start a number; read as 0 and stepped over (%d such "
            "characters in the file)",
            mPath, strayLine, strayColumn, strayByte, strayCount));
    }
}

}  // namespace Brassmoor
