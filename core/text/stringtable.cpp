#include "core/text/stringtable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/base/utf8.h"
#include "core/file/file.h"
#include "core/file/xmlcheck.h"

namespace TS50 {
namespace {

// Larger claims in a packed header are taken as damage rather than allocated.
constexpr std::uint32_t kMaxUnpackedSize = 64u << 20;
// The longest cell a string file may hold: a label, or a text the screens show (a dialog's paragraph is well under
// this); a longer one is damage or abuse that would cost every lookup and every layout of it.
constexpr std::size_t kMostCellBytes = 16 << 10;
const TString kMissing("#####");

void AppendCodePoint(std::string& out, std::uint32_t c) {
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(Utf8Encode(c, bytes)));
}

// The XML reader's character rules: the predefined entities and numeric references.
std::string DecodeCell(const char* begin, const char* end) {
    std::string out;
    out.reserve(static_cast<std::size_t>(end - begin));
    static const struct {
        const char* name;
        char c;
    } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const char* p = begin; p < end;) {
        if (*p != '&') {
            out += *p++;
            continue;
        }
        bool done = false;
        for (const auto& e : kEntities) {
            const std::size_t n = std::strlen(e.name);
            if (static_cast<std::size_t>(end - p) >= n && std::strncmp(p, e.name, n) == 0) {
                out += e.c;
                p += n;
                done = true;
                break;
            }
        }
        if (!done && p + 2 < end && p[1] == '#') {
            const bool hex = p[2] == 'x' || p[2] == 'X';
            const char* digits = p + (hex ? 3 : 2);
            char* stop = nullptr;
            const unsigned long value = std::strtoul(digits, &stop, hex ? 16 : 10);
            if (stop != digits && stop < end && *stop == ';') {
                AppendCodePoint(out, static_cast<std::uint32_t>(value));
                p = stop + 1;
                done = true;
            }
        }
        if (!done) out += *p++;
    }
    return out;
}

// The next occurrence of a needle at or after a position of the text, for positions that only move forward: an
// answer is kept while it still lies ahead, so the text is scanned once whatever the rows look like.
class TForwardFind {
public:
    TForwardFind(std::string_view text, const char* needle) : mText(text), mNeedle(needle) {}

    const char* From(const char* from) {
        if (!mFrom || from < mFrom || (mFound && from > mFound)) {
            mFrom = from;
            const std::size_t at = mText.find(mNeedle, static_cast<std::size_t>(from - mText.data()));
            mFound = at == std::string_view::npos ? nullptr : mText.data() + at;
        }
        return mFound;
    }

private:
    std::string_view mText;
    const char* mNeedle;
    const char* mFrom = nullptr;
    const char* mFound = nullptr;
};

// Where a cell's text lies in the file's text.
struct TCellSpan {
    const char* begin = nullptr;
    const char* end = nullptr;
    bool operator==(const TCellSpan& o) const { return begin == o.begin && end == o.end; }
};

// The finders of a cell's '>' and '<'; a cell's text may run past its row, so they are not bounded.
struct TCellFinders {
    explicit TCellFinders(std::string_view text) : end(text.data() + text.size()), open(text, ">"), close(text, "<") {}
    const char* end;
    TForwardFind open, close;
};

// The next cell of a row from the position: the text between the '>' and the '<' that follow a "<Data" lying
// before the row's bound (the end of the text for the last row). Null when there is none, else the position after
// the '<'.
const char* ReadCell(TCellFinders& find, const char* from, const char* bound, TCellSpan* cell) {
    if (!bound) bound = find.end;
    if (from >= bound) return nullptr;
    const std::string_view row(from, static_cast<std::size_t>(bound - from));
    const std::size_t at = row.find("<Data");
    if (at == std::string_view::npos) return nullptr;
    const char* data = from + at;
    const char* open = find.open.From(data);
    if (!open) return nullptr;
    const char* close = find.close.From(open + 1);
    if (!close) return nullptr;
    *cell = TCellSpan{open + 1, close};
    return close + 1;
}

}  // namespace

bool TStringTable::ReadRows(const TString& fileName, TTable* rows) {
    std::string text;
    if (!ReadWholeFile(fileName, text)) return false;
    if (IsPackedXml(text.data(), text.size())) {
        TString why;
        if (!UnpackXml(text.data(), text.size(), kMaxUnpackedSize, text, &why)) {
            DebugOut(TString::Format("String file %s refused: %s.", fileName, why));
            return false;
        }
    }
    // The text is searched, not parsed; a NUL inside it ends it.
    // A cell whose '>' or '<' lies rows further on is the same cell for every row up to there: stored once.
    const std::string_view searched(text.c_str());
    TForwardFind rowFind(searched, "<Row");
    TCellFinders cellFind(searched);
    TCellSpan lastLabel, lastValue;
    for (const char* row = rowFind.From(searched.data()); row;) {
        const char* bound = rowFind.From(row + 1);
        TCellSpan label, value;
        const char* after = ReadCell(cellFind, row + 4, bound, &label);
        if (after) {
            if (!ReadCell(cellFind, after, bound, &value)) value = TCellSpan();
            const std::size_t longest = std::max(label.end - label.begin, value.end - value.begin);
            if (longest > kMostCellBytes) {
                if (!(label == lastLabel && value == lastValue)) {
                    const std::size_t shown = std::min<std::size_t>(label.end - label.begin, 40);
                    DebugOut(
                        TString::Format("String file %s: the row of label \"%s\" is refused: a cell of %d bytes "
                                        "is longer than %d",
                                        fileName, EscapeForLog(label.begin, shown), static_cast<int>(longest),
                                        static_cast<int>(kMostCellBytes)));
                    lastLabel = label;
                    lastValue = value;
                }
            } else if (!(label == lastLabel && value == lastValue)) {
                const std::string key = DecodeCell(label.begin, label.end);
                (*rows)[TString(key.c_str())] = TString(DecodeCell(value.begin, value.end).c_str());
                lastLabel = label;
                lastValue = value;
            }
        }
        row = bound;
    }
    return true;
}

bool TStringTable::Load(const TString& fileName) {
    TTable rows;
    if (!ReadRows(fileName, &rows)) return false;
    mStrings.swap(rows);
    return true;
}

bool TStringTable::LoadFile(const TString& fileName) {
    TTable rows;
    if (!ReadRows(fileName, &rows)) return false;
    for (auto& row : rows) mStrings[row.first] = std::move(row.second);
    return true;
}

TString TStringTable::GetString(const TString& label, const TString& arg1, const TString& arg2, const TString& arg3,
                                const TString& arg4, const TString& arg5) {
    const auto found = mStrings.find(label);
    bool failed = found == mStrings.end();
    std::string result;
    if (!failed) {
        const TString* args[5] = {&arg1, &arg2, &arg3, &arg4, &arg5};
        const std::string stored = found->second.CStr();
        auto resolve = [&](const std::string& body) {
            if (body.empty()) {
                result += '%';
            } else if (body.find_first_not_of("0123456789") == std::string::npos) {
                const long n = body.size() > 2 ? 0 : std::atol(body.c_str());
                if (n < 1 || n > 5)
                    failed = true;
                else
                    result += args[n - 1]->CStr();
            } else {
                const auto other = mStrings.find(TString(body.c_str()));
                if (other == mStrings.end())
                    failed = true;
                else
                    result += other->second.CStr();
            }
        };
        for (std::size_t i = 0; i < stored.size() && !failed; ++i) {
            if (stored[i] != '%') {
                result += stored[i];
                continue;
            }
            const std::size_t close = stored.find('%', i + 1);
            if (close == std::string::npos) {
                DebugOut(
                    TString::Format("Non-matched percent (%%) escape found in string %s, '%s'", label, found->second));
                resolve(stored.substr(i + 1));
                continue;
            }
            resolve(stored.substr(i + 1, close - i - 1));
            i = close;
        }
    }
    if (failed) {
        DebugOut(TString::Format(" ##### : Missing string for label '%s'", label));
        return kMissing;
    }
    if (mStringTest < 0) mStringTest = GetSettingBool("stringtest") ? 1 : 0;
    if (mStringTest == 1) {
        std::string masked;
        for (const char* p = result.c_str(); *p;) {
            masked += *p == ' ' ? ' ' : 'x';
            p += std::max(Utf8SequenceLength(static_cast<unsigned char>(*p)), 1);
        }
        result.swap(masked);
    }
    return TString(result.c_str());
}

void TStringTable::GetFlashStrings(std::map<TString, TString>& out) const {
    bool any = false;
    for (const auto& entry : mStrings) {
        if (std::strncmp(entry.first.CStr(), "FLASH_", 6) == 0) {
            out[entry.first] = entry.second;
            any = true;
        }
    }
    if (any) return;
    for (const auto& entry : mStrings) {
        int a = 0, b = 0;
        if (std::sscanf(entry.first.CStr(), "flash%2d_%2d", &a, &b) == 2) out[entry.first] = entry.second;
    }
}

}  // namespace TS50
