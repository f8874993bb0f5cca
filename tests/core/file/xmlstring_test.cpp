/*
 * Checks that saving a parsed TinyXML document gives text that starts with a byte-order mark only
 * if its source did, and that this text parses again with its attributes intact.
 */
#include "core/file/xmlstring.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

namespace {

TEST(SaveToString, PrintsTheDocumentWithItsByteOrderMarkOnlyWhenItHadOne) {
    const std::string body = "<scores><entry name=\"Ann\" value=\"12\" /></scores>";
    struct Case {
        std::string source;
        bool bom;
    } cases[] = {{body, false}, {"\xEF\xBB\xBF" + body, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bom);
        TiXmlDocument document;
        document.Parse(c.source.c_str());
        ASSERT_FALSE(document.Error());
        const std::string text = TS50::SaveToString(document).CStr();
        // Searching backwards from position 0 can match only at the very start of the text.
        EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0) == 0, c.bom);
        EXPECT_NE(text.find("<entry name=\"Ann\" value=\"12\" />"), std::string::npos);

        TiXmlDocument again;
        again.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        ASSERT_FALSE(again.Error());
        EXPECT_STREQ(again.RootElement()->FirstChildElement("entry")->Attribute("name"), "Ann");
    }
}

}  // namespace
