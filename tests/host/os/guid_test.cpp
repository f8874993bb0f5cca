#include "host/os/guid.h"

#include <gtest/gtest.h>

#include <cstring>

namespace host {
namespace {

TEST(CoCreateGuid, RandomVersionFourIds) {
    GUID a{}, b{};
    ASSERT_EQ(CoCreateGuid(&a), S_OK);
    ASSERT_EQ(CoCreateGuid(&b), S_OK);
    EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
    for (const GUID& g : {a, b}) {
        EXPECT_EQ(g.Data3 >> 12, 4u);
        EXPECT_EQ(g.Data4[0] & 0xC0u, 0x80u);
    }

    // Every random bit position takes both values over a few ids, so no field is left unfilled.
    unsigned char ones[16] = {}, zeros[16] = {};
    for (int i = 0; i < 64; ++i) {
        GUID g;
        ASSERT_EQ(CoCreateGuid(&g), S_OK);
        unsigned char bytes[16];
        std::memcpy(bytes, &g, sizeof bytes);
        for (int k = 0; k < 16; ++k) {
            ones[k] |= bytes[k];
            zeros[k] |= static_cast<unsigned char>(~bytes[k]);
        }
    }
    for (int k = 0; k < 16; ++k) {
        unsigned char fixedMask = 0;
        if (k == 7) fixedMask = 0xF0;  // the version nibble (upper half of Data3, little-endian)
        if (k == 8) fixedMask = 0xC0;  // the variant bits
        EXPECT_EQ(ones[k] & zeros[k] & static_cast<unsigned char>(~fixedMask), static_cast<unsigned char>(~fixedMask))
            << "byte " << k;
    }
}

TEST(CoCreateGuid, NullPointerIsRefused) { EXPECT_EQ(CoCreateGuid(nullptr), E_POINTER); }

}  // namespace
}  // namespace host
