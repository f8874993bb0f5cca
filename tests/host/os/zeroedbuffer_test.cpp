#include "host/os/zeroedbuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// A fresh buffer reads as zeros even where a buffer of the same size was just written all over and let go: small
// blocks are reused memory, large ones fresh pages, and either way nothing of the old bytes shows.
TEST(ZeroedBytes, AFreshBufferIsZerosWhereADirtyOneWasFreed) {
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{64}, std::size_t{4096}, std::size_t{200000}, std::size_t{1024} * 1024 * 4}) {
        SCOPED_TRACE(size);
        for (int round = 0; round < 3; ++round) {
            {
                host::ZeroedBytes dirty(size);
                std::fill(dirty.begin(), dirty.end(), 0xAB);
            }
            const host::ZeroedBytes fresh(size);
            ASSERT_EQ(fresh.size(), size);
            EXPECT_TRUE(std::all_of(fresh.begin(), fresh.end(), [](unsigned char b) { return b == 0; }));
        }
    }
}

// Made with a value or copied, it is an ordinary vector.
TEST(ZeroedBytes, ValuesAndCopiesAreKept) {
    host::ZeroedBytes filled(5, 7);
    EXPECT_EQ(std::vector<unsigned char>(filled.begin(), filled.end()), std::vector<unsigned char>(5, 7));
    host::ZeroedBytes copy = filled;
    copy.push_back(9);
    EXPECT_EQ(copy.size(), 6u);
    EXPECT_EQ(copy[4], 7);
    EXPECT_EQ(copy[5], 9);
}

}  // namespace
