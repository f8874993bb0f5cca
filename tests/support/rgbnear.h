#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace TS50::testing {

// Opaque colours as pixels read back from the device hold them (0xAARRGGBB).
inline constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
inline constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

// Each colour channel of actual lies within tolerance of expected's; alpha is not compared.
inline ::testing::AssertionResult RgbNear(std::uint32_t actual, std::uint32_t expected, int tolerance = 3) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace TS50::testing
