#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/debuglog.h"
#include "core/file/xmlcheck.h"
#include "tests/core/file/xmltreedepth.h"

// The depth walk must never answer less than the depth the parser builds: a text that fools it could pass the
// check and overflow the stack. Every text the walk lets through is parsed and the tree it makes measured.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static const bool logOff = (InitDebugLog(nullptr), true);
    (void)logOff;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int walked = MeasureXmlDepth(text.c_str());
    if (walked > kMaxXmlDepth) return 0;
    TiXmlDocument document;
    ParseXml(document, text.data(), text.size(), "fuzz");
    if (xml_test::TreeDepth(&document) > walked) std::abort();
    return 0;
}
