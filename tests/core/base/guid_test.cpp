#include "core/base/guid.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <type_traits>

namespace TS50 {
namespace {

static_assert(std::is_trivially_copyable<TGuid>::value && sizeof(TGuid) == 16, "a GUID is 16 plain bytes");

TEST(Guid, NewIdsDifferAndKeepTheSystemLayout) {
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> seen;
    for (int i = 0; i < 100; ++i) {
        const TGuid g;
        seen.emplace(g.words[0], g.words[1], g.words[2], g.words[3]);
        // Words in memory order: word 1 holds the third field (the version) in its upper half.
        EXPECT_EQ(g.words[1] >> 28, 4u);
    }
    EXPECT_EQ(seen.size(), 100u);

    TGuid g;
    const TGuid copy = g;
    g.Generate();
    EXPECT_FALSE(g.words[0] == copy.words[0] && g.words[1] == copy.words[1] && g.words[2] == copy.words[2] &&
                 g.words[3] == copy.words[3]);
}

TEST(Guid, TextFormIsThirtyTwoLowerCaseHexDigits) {
    const TString a = MakeGuidString(), b = MakeGuidString();
    EXPECT_NE(a, b);
    for (const TString& text : {a, b}) {
        ASSERT_EQ(text.ByteLength(), 32) << text.CStr();
        for (const char* c = text.CStr(); *c; ++c)
            EXPECT_TRUE((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f')) << text.CStr();
        // The version digit of the third field sits at the start of the second word's digits.
        EXPECT_EQ(text.CStr()[8], '4') << text.CStr();
    }
}

}  // namespace
}  // namespace TS50
