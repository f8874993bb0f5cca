/*
 * Checks the percent-encoding byte by byte: letters, digits and - . _ ~ stay as they are, other
 * bytes become a percent sign with two upper-case hex digits, so a two-byte UTF-8 letter gives two
 * groups.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/online/simplehttp.h"

namespace {

using TS50::TString;
using TS50::UrlEscape;

TEST(UrlEscape, EncodesEveryByteOutsideTheUnreservedSet) {
    struct Case {
        std::string in;
        const char* out;
    };
    // The tab case is split after \x07 because a hex escape swallows the hex digits that follow
    // it, and "de" would be taken as two more.
    const Case cases[] = {
        // The characters every form encoder must escape, as the statistics server has always received them.
        {" \"#$%&+,/:;<=>?@[\\]^`{|}", "%20%22%23%24%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"!'()*", "%21%27%28%29%2A"},
        {"line\r\nInjected: yes", "line%0D%0AInjected%3A%20yes"},
        {"tab\tbell\x07"
         "del\x7f",
         "tab%09bell%07del%7F"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_STREQ(UrlEscape(TString(c.in.data(), static_cast<std::int32_t>(c.in.size()))).CStr(), c.out);
    }
}

}  // namespace
