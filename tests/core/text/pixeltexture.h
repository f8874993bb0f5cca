#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/stubtexture.h"

namespace TS50::testing {

// A texture whose pixels live in memory and can be locked, for drawing text into without a device.
class PixelTexture : public StubTexture {
public:
    PixelTexture(std::uint32_t width, std::uint32_t height, std::uint32_t fill = 0)
        : StubTexture(width, height, "pixels", true), pixels(width * height, fill) {}

    bool Lock(std::uint32_t** out, std::int32_t* pitch, int) override {
        if (locked) return false;
        locked = true;
        *out = pixels.data();
        *pitch = static_cast<std::int32_t>(mWidth);
        return true;
    }
    void Unlock() override { locked = false; }
    bool IsLocked() const override { return locked; }

    std::uint32_t At(int x, int y) const { return pixels[y * mWidth + x]; }
    std::uint8_t AlphaAt(int x, int y) const { return static_cast<std::uint8_t>(At(x, y) >> 24); }

    std::vector<std::uint32_t> pixels;
    bool locked = false;
};

}  // namespace TS50::testing
