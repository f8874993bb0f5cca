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

}  // namespace
}  // namespace TS50
