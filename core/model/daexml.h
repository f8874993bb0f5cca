#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class TiXmlElement;

namespace TS50 {

// Reading helpers shared by the parts of the Collada reader. Attribute numbers and texts come from data: none of
// them sizes anything by what the document claims.

// One entry of a table of Collada names.
struct TDaeNamedValue {
    const char* name;
    std::int32_t value;
};

// The value of the name in the table (exact case); fallback when it is not there.
template <std::size_t N>
std::int32_t DaeLookUp(const TDaeNamedValue (&table)[N], const char* name, std::int32_t fallback) {
    for (const TDaeNamedValue& entry : table)
        if (std::strcmp(name, entry.name) == 0) return entry.value;
    return fallback;
}

// The element's text; "" when it has none.
const char* DaeText(const TiXmlElement& element);
// The text of the named child; "" when there is no such child or it has no text.
const char* DaeChildText(const TiXmlElement& element, const char* child);
// At most count numbers of the text, separated by any white space; reading stops at the first token that is not
// a number.
std::vector<float> DaeParseFloats(const char* text, std::int32_t count);
// At most limit whole numbers of the text, separated by any white space, each held to the int32 range.
std::vector<std::int32_t> DaeParseInts(const char* text, std::size_t limit);
// The white-space separated words of the text, at most limit of them.
std::vector<std::string> DaeSplitWords(const char* text, std::size_t limit);

}  // namespace TS50
