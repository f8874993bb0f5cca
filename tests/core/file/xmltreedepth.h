#pragma once

#include <tinyxml.h>

#include <algorithm>

namespace xml_test {

// The element depth of what the parser built, walked without recursion (a deep tree would overflow a recursive
// walk just as it overflows the parser).
inline int TreeDepth(const TiXmlNode* root) {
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

}  // namespace xml_test
