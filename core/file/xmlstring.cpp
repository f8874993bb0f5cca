#include "core/file/xmlstring.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>

namespace TS50 {

TString SaveToString(const TiXmlDocument& document) {
    // The document's printer writes to a stream; a memory stream also carries its byte-order mark choice.
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&text, &size);
    if (!stream) return TString();
    const bool printed = document.SaveFile(stream);
    std::fclose(stream);
    TString result;
    if (printed && text) result = TString(text, static_cast<std::int32_t>(size));
    std::free(text);
    return result;
}

}  // namespace TS50
