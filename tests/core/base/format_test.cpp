/*
 * Runs the text formatter through tables that pair a call with its exact expected bytes. They
 * cover argument choice, conversion between argument types and format letters, 64-bit values and
 * malformed formats. A separate test steps the parsing state by hand, one conversion at a time.
 * The last part switches the process to a decimal-comma locale, compiling one if none is
 * installed, and expects numbers to keep their point.
 */
#include "core/base/format.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/host/os/tempfolder.h"

namespace TS50 {
namespace {

struct Case {
    const char* name;
    std::function<TString()> run;
    const char* expected;
};

// The text returned by run() is a temporary that lives until the comparison ends, so its CStr()
// pointer is valid there. EXPECT lets the remaining rows run after a mismatch.
void ExpectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_STREQ(c.run().CStr(), c.expected) << c.name;
}

// Makes a pointer with a chosen value for printing only; it must not be dereferenced.
const void* Address(std::uintptr_t v) { return reinterpret_cast<const void*>(v); }

enum TColour { kRed, kGreen, kBlue };

// Plain conversions take the arguments in turn, while a marker such as %2% picks one by number
// without moving that turn: in "%2% %s" the %s still takes x. A number outside the arguments
// selects the first, so three %d with 1 and 2 give 1 2 1. With no arguments, %% is still reduced
// but %d stays as text.
TEST(Format, SequentialPositionalAndEscapes) {
    const TString loader("loader");
    ExpectAll({
        {"log line", [&] { return TString::Format("%s(%d): %s", loader, 12, "boom"); }, "loader(12): boom"},
        {"reorder", [] { return TString::Format("%2% %1%", "x", "y"); }, "y x"},
        {"marker keeps sequence", [] { return TString::Format("%2% %s", "x", "y"); }, "y x"},
        {"reuse first", [] { return TString::Format("%d %d %d", 7); }, "7 7 7"},
        {"wrap to first", [] { return TString::Format("%d %d %d", 1, 2); }, "1 2 1"},
        {"marker 0", [] { return TString::Format("%0%", "x", "y"); }, "x"},
        {"marker past n", [] { return TString::Format("%9%", "x", "y"); }, "x"},
        {"no args", [] { return TString::Format("100%%"); }, "100%"},
        {"no args keeps specs", [] { return TString::Format("%d%% of %s"); }, "%d% of %s"},
        {"escaped", [] { return TString::Format("%d%%", 5); }, "5%"},
        {"lone percent", [] { return TString::Format("%d%", 5); }, "5%"},
        {"escape before spec", [] { return TString::Format("a%%%d", 5); }, "a%5"},
        {"n", [] { return TString::Format("[%n]", 42); }, "[]"},
        {"surplus ignored", [] { return TString::Format("%s", "a", "b", "c"); }, "a"},
        {"utf8 literal", [] { return TString::Format("\xC3\xA9%s\xE2\x82\xAC", "x"); }, "\xC3\xA9x\xE2\x82\xAC"},
        {"twelve", [] { return TString::Format("%d%d%d%d%d%d%d%d%d%d%d%d", 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2); },
         "123456789012"},
    });
}

// The argument is converted to suit the letter: a bool gives [true] for %s, F for %c when false,
// and 1 for %d. %c takes one whole UTF-8 character from text and encodes a number as a code point.
// %hd keeps 16 bits, so 70000 becomes 70000 - 65536 = 4464. The null text row has one argument for
// two conversions, so both use it.
TEST(Format, ArgumentTypesMeetEveryClass) {
    ExpectAll({
        {"unsigned as text", [] { return TString::Format("%s", 5u); }, "5"},
        {"true as text", [] { return TString::Format("%s", true); }, "[true]"},
        {"null pointer as text", [] { return TString::Format("%s", static_cast<const void*>(nullptr)); }, "[null]"},
        {"pointer as text", [] { return TString::Format("%s", Address(0x1A2B)); }, "[1a2b]"},
        {"float as text", [] { return TString::Format("%1%", 1.5f); }, "1.500000"},
        {"byte as text", [] { return TString::Format("%s", static_cast<unsigned char>(200)); }, "200"},
        {"negative as text", [] { return TString::Format("%s", -12); }, "-12"},
        {"pointer as char", [] { return TString::Format("%c", Address(8)); }, "#"},
        {"false as char", [] { return TString::Format("%c", false); }, "F"},
        {"width not applied", [] { return TString::Format("%5c", 65); }, "A"},
        {"code point", [] { return TString::Format("%c", 0x20AC); }, "\xE2\x82\xAC"},
        {"text as char", [] { return TString::Format("%c", TString("\xC3\xA9t\xC3\xA9")); }, "\xC3\xA9"},
        {"null C text as char", [] { return TString::Format("%c|%s|", static_cast<const char*>(nullptr)); }, "||"},
        {"empty text as char", [] { return TString::Format("%c", TString("")); }, ""},
        {"text as int", [] { return TString::Format("%d", TString("42abc")); }, "42"},
        {"text as float", [] { return TString::Format("%f", TString("0.1")); }, "0.100000"},
        {"int as float", [] { return TString::Format("%.2f", 3); }, "3.00"},
        {"float as int", [] { return TString::Format("%d", 2.9f); }, "2"},
        {"negative float as int", [] { return TString::Format("%d", -2.9f); }, "-2"},
        {"huge double as int", [] { return TString::Format("%d", 1e30); }, "-2147483648"},
        {"bool as int", [] { return TString::Format("%d/%.1f", true, false); }, "1/0.0"},
        {"wide string spec", [] { return TString::Format("%-6ws|", "ab"); }, "ab    |"},
        {"enum", [] { return TString::Format("%d %s", kBlue, kGreen); }, "2 1"},
        {"long double", [] { return TString::Format("%.3Lf", 2.5); }, "2.500"},
        {"exponent", [] { return TString::Format("%e", 1234.5); }, "1.234500e+03"},
        {"padded text", [] { return TString::Format("[%5s][%-3s][%.2s]", "ab", "c", "xyz"); }, "[   ab][c  ][xy]"},
        {"flags", [] { return TString::Format("%+d|%05d|%-4d|%#x|%o", 3, -42, 7, 255, 8); }, "+3|-0042|7   |0xff|10"},
        {"short", [] { return TString::Format("%hd", 70000); }, "4464"},
        {"unsigned of negative", [] { return TString::Format("%u %x", -1, -1); }, "4294967295 ffffffff"},
    });
}

// 64-bit Linux must give the same texts as the engine's original platform, with whole 64-bit values.
TEST(Format, LongsAndPointersKeepTheirWidth) {
    // Does not fit in 32 bits; cut to them it would print as 705032704.
    const long big = 5000000000L;
    // Above the signed 64-bit maximum of about 9.22e18, so a signed reading would print a negative
    // number.
    const unsigned long ubig = 18000000000000000000UL;
    const void* high = Address(0x7F12345678ABull);
    const void* other = Address(0x7E12345678ABull);  // same low 32 bits as high
    // The argument's width wins over the letter, so %d prints a whole long. In %08x the 8 is only
    // a minimum: a high pointer gives twelve digits, while 0x1234 is padded to eight.
    ExpectAll({
        {"%ld", [&] { return TString::Format("%ld", big); }, "5000000000"},
        {"%lu", [&] { return TString::Format("%lu", ubig); }, "18000000000000000000"},
        {"%d of long", [&] { return TString::Format("%d", -big); }, "-5000000000"},
        {"%ld of int", [] { return TString::Format("%ld|%lu", -7, 7u); }, "-7|7"},
        {"width", [&] { return TString::Format("[%12ld]", big); }, "[  5000000000]"},
        {"archive locator", [] { return TString::Format("@%d:%ld,%ld", 2, 1024L, 77L); }, "@2:1024,77"},
        {"size_t", [] { return TString::Format("%lu", sizeof(std::uint64_t)); }, "8"},
        {"%p", [] { return TString::Format("%p", Address(0x1A2B)); }, "0000000000001A2B"},
        {"%p null", [] { return TString::Format("[%p]", static_cast<const void*>(nullptr)); }, "[0000000000000000]"},
        {"%p high", [&] { return TString::Format("%p", high); }, "00007F12345678AB"},
        {"text form high", [&] { return TString::Format("%s", high); }, "[7f12345678ab]"},
        {"key from address", [&] { return TString::Format("gAnimData[ '0x%08x' ]=nil;", high); },
         "gAnimData[ '0x7f12345678ab' ]=nil;"},
        {"small address padded", [] { return TString::Format("0x%08x", Address(0x1234)); }, "0x00001234"},
        {"%x of long", [] { return TString::Format("%x", 0x123456789L); }, "123456789"},
    });
    // Keys made from addresses must stay distinct; the low halves alone would give 0x345678ab for
    // both.
    EXPECT_NE(TString::Format("0x%08x", high), TString::Format("0x%08x", other));
}

// Conversions the C library would misread never reach it with the wrong argument.
TEST(Format, MalformedConversionsAreSafe) {
    // The star is dropped without taking an argument, so 5 is the value and not a width. In "50%
    // done" the blank is a flag and d the letter, so 7 prints as " 7" and "one" follows. The huge
    // width is held only to a limit of 100000 bytes.
    ExpectAll({
        {"star width", [] { return TString::Format("[%*d]", 5); }, "[5]"},
        {"wide string letter", [] { return TString::Format("%ls", "abc"); }, "abc"},
        {"junk before letter", [] { return TString::Format("50% done", 7); }, "50 7one"},
        {"hex float letter skipped", [] { return TString::Format("%a%d", 3); }, "3"},
        {"huge width",
         [] { return TString::Format("%999999999999d", 1).ByteLength() <= 100000 ? TString("ok") : TString("big"); },
         "ok"},
    });
}

TEST(Format, AssignFormatAndFormatArg) {
    TString s("old");
    s.AssignFormat("%s=%d", "k", 3);
    EXPECT_STREQ(s.CStr(), "k=3");

    TFormatState state;
    const TString format("a %04d b %5.1f c %2%");
    ASSERT_TRUE(state.Advance(format));
    EXPECT_STREQ(state.Spec().CStr(), "%04d");
    EXPECT_EQ(state.mArgClass, TFormatState::kClassInteger);
    EXPECT_EQ(state.mArgNumber, 1);
    EXPECT_STREQ(TString::FormatArg(state, 42).CStr(), "0042");
    ASSERT_TRUE(state.Advance(format));
    EXPECT_EQ(state.mArgClass, TFormatState::kClassFloat);
    EXPECT_EQ(state.mArgNumber, 2);
    // 2.25 is an exact tie in binary, so it rounds to the even digit, 2.2, and is then padded to
    // five places.
    EXPECT_STREQ(TString::FormatArg(state, 2.25).CStr(), "  2.2");
    ASSERT_TRUE(state.Advance(format));
    // A numbered marker is presented as %s. It sets mArgNumber to 2 but leaves mNextNumber at 3.
    EXPECT_STREQ(state.Spec().CStr(), "%s");
    EXPECT_EQ(state.mArgNumber, 2);
    EXPECT_EQ(state.mNextNumber, 3);
    EXPECT_FALSE(state.Advance(format));
    // Holds just the literal pieces "a ", " b " and " c ", because FormatArg returns its text
    // instead of appending it here.
    EXPECT_EQ(std::string(state.mOutput.Data(), state.mOutput.Size()), "a  b  c ");

    EXPECT_STREQ(ToString(true).CStr(), "[true]");
    EXPECT_STREQ(ToString(static_cast<const void*>(nullptr)).CStr(), "[null]");
    EXPECT_STREQ(ToString(2.5).CStr(), "2.500000");
    EXPECT_STREQ(ToString(4294967295u).CStr(), "4294967295");
}

// Numbers are written and read the same way under a locale whose decimal point is a comma.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // setlocale returns null for a name that is not installed and leaves the locale unchanged,
        // so the first usable name ends SetUp with mFolder still empty.
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8"})
            if (std::setlocale(LC_ALL, name)) return;
        // None installed: compile one into a private folder.
        mTemp = std::make_unique<host_test::TempFolder>();
        mFolder = mTemp->path();
        if (mFolder.empty()) GTEST_SKIP() << "no temporary folder";
        const std::string command = "localedef -i de_DE -f UTF-8 " + mFolder + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no comma-decimal locale available";
        // glibc searches LOCPATH for locales, so it must be set before the setlocale call below.
        setenv("LOCPATH", mFolder.c_str(), 1);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no comma-decimal locale available";
    }
    // Locale and environment belong to the whole process, so both are reset for later tests.
    // GoogleTest also runs this after a skip in SetUp.
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        if (!mFolder.empty()) unsetenv("LOCPATH");
    }
    std::unique_ptr<host_test::TempFolder> mTemp;  // only when a locale had to be compiled
    // Empty when an installed locale served, which tells TearDown that LOCPATH was not set.
    std::string mFolder;
};

TEST_F(CommaLocale, NumbersUseAPoint) {
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5");  // the locale really is in effect
    EXPECT_STREQ(TString::Format("Update%d(%f);", 3, 0.25).CStr(), "Update3(0.250000);");
    EXPECT_STREQ(TString::Format("%s", 1.5).CStr(), "1.500000");
    EXPECT_STREQ(TString::Printf("%.2f", 1.25).CStr(), "1.25");
    // A parser that follows the locale would stop at the point and return 0.
    EXPECT_EQ(TString("0.1").ToFloat(0), 0.1f);
    EXPECT_STREQ(TString::Format("%f", TString("2.5")).CStr(), "2.500000");
}

}  // namespace
}  // namespace TS50
