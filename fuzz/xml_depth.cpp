#include <tinyxml.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/debuglog.h"
#include "core/file/xmlcheck.h"

namespace {

// The element depth of what the parser built, walked without recursion.
int TreeDepth(const TiXmlNode* root) {
    int deepest = 0, depth = 0;
    const TiXmlNode* node = root->FirstChild();
    while (node) {
        if (node->ToElement()) deepest = std::max(deepest, depth + 1);
        if (node->FirstChild()) {
            node = node->FirstChild();
            ++depth;
            continue;
        }
        while (node && !node->NextSibling()) {
            node = node->Parent() == root ? nullptr : node->Parent();
            --depth;
        }
        if (node) node = node->NextSibling();
    }
    return deepest;
}

}  // namespace

// The depth walk must never answer less than the depth the parser builds: a text that fools it could pass the
// check and overflow the stack. Deep texts that pass are parsed with the limit lowered, so that the fuzzer can
// reach disagreement without building texts hundreds of levels deep.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static const bool logOff = (TS50::InitDebugLog(nullptr), true);
    (void)logOff;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int walked = MeasureXmlDepth(text.c_str());
    if (walked > kMaxXmlDepth) return 0;
    TiXmlDocument document;
    ParseXml(document, text.data(), text.size(), "fuzz");
    if (TreeDepth(&document) > walked) std::abort();
    return 0;
}
