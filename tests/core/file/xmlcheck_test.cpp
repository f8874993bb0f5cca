#include "core/file/xmlcheck.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <string>

#include "tests/core/file/xmltreedepth.h"

namespace TS50 {
namespace {

using xml_test::TreeDepth;

std::string Repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

const char kUtf8[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Texts where a naive count of start and end tags goes wrong: end tags the parser steps over inside quoted values,
// character references, UTF-8 sequences, declarations and comments, and start tags it never sees.
struct DepthCase {
    const char* what;
    std::string text;
    int depth;  // what the walk must answer
};

TEST(XmlDepth, FollowsTheParserThroughQuotesReferencesAndSequences) {
    const DepthCase cases[] = {
        {"flat", "<a><b/><c>text</c></a>", 2},
        {"nested", "<a><b><c><d/></c></b></a>", 4},
        {"empty element counts", "<a/>", 1},
        {"comment hides tags", "<a><!-- <b><c><d> --></a>", 1},
        {"cdata hides tags", "<a><![CDATA[<b><c>]]></a>", 1},
        {"end tag in a quoted value", Repeat("<a v=\"</a>\">", 5), 5},
        {"end tag in a declaration value", Repeat("<a><?xml version=\"></a>\"?>", 5), 5},
        {"end tag inside a hex reference", Repeat("<a>&#x</a>x;", 5), 5},
        {"end tag inside a decimal reference", Repeat("<a>&#</a>#1;", 5), 5},
        {"end tag behind a UTF-8 lead byte", std::string(kUtf8) + Repeat("<a>\xF0</a>", 5), 5},
        {"quote behind a UTF-8 lead byte", std::string(kUtf8) + Repeat("<a b=\"\xF0\"/>\">", 5), 5},
        {"byte-order mark inside a start tag",
         Repeat("<\xEF\xBB\xBF"
                "a>",
                3),
         3},
        {"text outside the root ends the document", "<a/>text<b><c><d>", 1},
        {"unknown tags are skipped", "<a><!DOCTYPE x><?pi?><b/></a>", 2},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int walked = MeasureXmlDepth(c.text.c_str());
        EXPECT_EQ(walked, c.depth);
        TiXmlDocument document;
        ParseXml(document, c.text.data(), c.text.size(), "test");
        EXPECT_GE(walked, TreeDepth(&document));
    }
}

TEST(XmlDepth, TooDeepOrTooLargeTextIsNeverParsed) {
    const std::string deep = Repeat("<a>", kMaxXmlDepth + 1);
    const std::string hidden = std::string(kUtf8) + Repeat("<a>\xF0</a>", 100000);
    const std::string large(kMaxXmlBytes + 1, ' ');
    for (const std::string* text : {&deep, &hidden, &large}) {
        TiXmlDocument document;
        EXPECT_FALSE(ParseXml(document, text->data(), text->size(), "test"));
        EXPECT_FALSE(document.Error());
        EXPECT_EQ(document.FirstChild(), nullptr);
    }
    // The parser steps over a UTF-8 sequence without looking for the end: a NUL inside the text ends it for both.
    const std::string behindNul = std::string(kUtf8) + "<a>\xE0" + std::string(1, '\0') + Repeat("<a>", 1000);
    TiXmlDocument cut;
    EXPECT_FALSE(ParseXml(cut, behindNul.data(), behindNul.size(), "test"));
    EXPECT_LE(TreeDepth(&cut), 1);

    const std::string deepest = Repeat("<a>", kMaxXmlDepth) + Repeat("</a>", kMaxXmlDepth);
    TiXmlDocument document;
    EXPECT_TRUE(ParseXml(document, deepest.data(), deepest.size(), "test"));
}

}  // namespace
}  // namespace TS50
