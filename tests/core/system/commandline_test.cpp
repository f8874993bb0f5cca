/*
 * Feeds literal command lines to TCommandLine and compares the switches, values, cheat code and
 * option pairs it reads from them. The parser works on one string, so JoinCommandLine is checked
 * by reading its result back. The last test covers the option names that are refused.
 */
#include "core/system/commandline.h"

#include <gtest/gtest.h>

#include <string>

namespace TS50 {
namespace {

TEST(CommandLine, SwitchesMatchOnlyAtTokenStart) {
    // A name counts only at the start of the line or after a space or tab, so "--multiple" inside
    // a path is not found. Quotes let a value contain spaces and are not part of it; without them
    // it ends at the first space.
    struct Case {
        const char* line;
        const char* name;
        bool has;
        const char* value;
    } cases[] = {
        {"-wnd=1f2 --multiple", "-wnd=", true, "1f2"},
        {"--multiple", "--multiple", true, ""},
        {"options=path=x--multiple", "--multiple", false, ""},
        {"-wd=/tmp/a-pq=b", "-pq=", false, ""},
        {"-wd=\"/tmp/with space\" -qorin", "-wd=", true, "/tmp/with space"},
        {"-wd=/tmp/plain rest", "-wd=", true, "/tmp/plain"},
        {"\t-pq=1", "-pq=", true, "1"},
        {"", "-pq=", false, ""},
    };
    for (const Case& c : cases) {
        const TCommandLine line(c.line);
        EXPECT_EQ(line.Has(c.name), c.has) << c.line;
        EXPECT_STREQ(line.Value(c.name).CStr(), c.value) << c.line;
    }
}

TEST(CommandLine, CheatCode) {
    // One space or one "=" may stand between the switch and the code, and the code ends at the
    // next space.
    struct Case {
        const char* line;
        const char* code;
    } cases[] = {
        {"--cheat", ""},        {"--cheat ABC DEF", "ABC"}, {"--cheat=XYZ other", "XYZ"},
        {"x --cheat  TWO", ""},  // more than one separator: nothing
        {"a--cheat ABC", ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(TCommandLine(c.line).CheatCode().CStr(), c.code) << c.line;
}

// Flattens the pairs into one string, so a comparison covers their order and number too.
std::string Pairs(const char* text) {
    std::string out;
    for (const auto& [key, value] : TCommandLine(text).OptionPairs())
        out += std::string(key.CStr()) + "=" + value.CStr() + ";";
    return out;
}

TEST(CommandLine, OptionPairs) {
    // A key runs up to the next "=", so "junk&b=2" yields the key "junk&b", while a trailing
    // "nokey" without "=" is dropped.
    struct Case {
        const char* line;
        const char* pairs;
    } cases[] = {
        {"options=a=1&b=2", "a=1;b=2;"},
        {"options=a=1 b=2&c=3", "a=1;b=2;c=3;"},  // a space before the next "&" ends the value
        {"options=a=1&b=2 c=3", "a=1;b=2;c=3;"},
        {"options= a=1", ""},
        {"options=a=1  b=2", "a=1;"},  // double space ends the list
        {"options=a=1&junk&b=2", "a=1;junk&b=2;"},
        {"options=a=1&nokey", "a=1;"},
        {"options=empty=", "empty=;"},
        {"xoptions=a=1", ""},
        {"-wd=/x options=k=v", "k=v;"},
        {"-wd=/Zo\xc3\xab options=k=v", "k=v;"},  // a multi-byte character before the list
    };
    for (const Case& c : cases) EXPECT_EQ(Pairs(c.line), c.pairs) << c.line;
}

TEST(CommandLine, JoinedArgumentsReadBackAsTheSameValues) {
    const char* const arguments[] = {"--multiple", "-wd=/home/a folder/game", "options=nojit=1"};
    const std::string line = JoinCommandLine(3, arguments);
    // The quotes go after the "=", around the value only; unquoted, it would read back as
    // "/home/a".
    EXPECT_EQ(line, "--multiple -wd=\"/home/a folder/game\" options=nojit=1");
    const TCommandLine read(line.c_str());
    EXPECT_TRUE(read.Has("--multiple"));
    EXPECT_STREQ(read.Value("-wd=").CStr(), "/home/a folder/game");
    EXPECT_EQ(read.OptionPairs().size(), 1u);
    EXPECT_EQ(JoinCommandLine(0, nullptr), "");
}

TEST(CommandLine, CheatAndKeyOptionsAreRefused) {
    EXPECT_TRUE(IsCommandLineOptionRefused("cheatmode"));
    EXPECT_TRUE(IsCommandLineOptionRefused("EncryptionKey"));
    EXPECT_TRUE(IsCommandLineOptionRefused("computerid"));
    EXPECT_TRUE(IsCommandLineOptionRefused("encryption"));
    EXPECT_TRUE(IsCommandLineOptionRefused("HandlerModules"));
    EXPECT_TRUE(IsCommandLineOptionRefused("hiscoreservermodule"));
    EXPECT_TRUE(IsCommandLineOptionRefused("postmetrics"));
    EXPECT_TRUE(IsCommandLineOptionRefused("SITE"));
    EXPECT_FALSE(IsCommandLineOptionRefused("nojit"));
    // Case is ignored, as "SITE" shows, but a longer name that merely begins with "site" is
    // accepted.
    EXPECT_FALSE(IsCommandLineOptionRefused("sitemap"));
}

}  // namespace
}  // namespace TS50
