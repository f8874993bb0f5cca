#pragma once

#include <map>

#include "core/base/tstring.h"

namespace TS50 {

// Every user-visible text of the engine and the game, looked up by label. Filled from spreadsheets saved as XML
// ("strings.xml" and further string files), plain or packed with zlib behind a "ZXML" header: in each row the
// first data cell is the label, the second the text. Lookups substitute arguments (%1% .. %5%), literal percent
// signs (%%) and other labels (%LABEL%). Main thread only.
class TStringTable {
public:
    TStringTable() = default;

    // Replaces the table with the file's rows. When the file cannot be read the table keeps what it had.
    bool Load(const TString& fileName);
    // Adds the file's rows; a later row with the same label replaces the text. A row with a cell longer than 16 KB
    // is refused, logged. False when the file cannot be opened or a packed file is damaged (then nothing is added).
    bool LoadFile(const TString& fileName);

    // The text of the label with its escapes resolved, or "#####" (logged) when the label is missing or an
    // escape cannot be resolved. Arguments are inserted as they are, never read as labels.
    TString GetString(const TString& label, const TString& arg1 = TString(), const TString& arg2 = TString(),
                      const TString& arg3 = TString(), const TString& arg4 = TString(),
                      const TString& arg5 = TString());
    // The strings meant for the Flash host: labels beginning "FLASH_", or when there are none, labels of the
    // form "flash<number>_<number>".
    void GetFlashStrings(std::map<TString, TString>& out) const;

    std::size_t GetCount() const { return mStrings.size(); }

private:
    using TTable = std::map<TString, TString, TByteOrder>;
    static bool ReadRows(const TString& fileName, TTable* rows);

    TTable mStrings;
    int mStringTest = -1;  // the "stringtest" setting, read on the first successful lookup
};

}  // namespace TS50
