/*
 * Copies a render target's pixels into a plain vector that tests can index as y * width + x.
 * ReadRenderTarget fetches the device's current target and hands it to ReadSurface, which goes
 * through a lockable copy. Texels are read as 32-bit values, so the surface needs a four-byte
 * format. Failures are reported as test failures, and the result is empty if there is no target or
 * copy.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/d3d9/interfaces.h"

namespace host::testing {

// A render-target surface's pixels as 0xAARRGGBB, rows top first, through a system-memory copy.
inline std::vector<std::uint32_t> ReadSurface(IDirect3DDevice9* device, IDirect3DSurface9* surface,
                                              std::uint32_t* width) {
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    *width = desc.Width;
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a system-memory surface of the same size and format as its source.
    EXPECT_EQ(
        device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
        D3D_OK);
    if (!copy) return {};
    EXPECT_EQ(device->GetRenderTargetData(surface, copy), D3D_OK);
    std::vector<std::uint32_t> pixels(std::size_t{desc.Width} * desc.Height);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    if (locked.pBits) {
        for (std::uint32_t y = 0; y < desc.Height; ++y) {
            // Rows lie Pitch bytes apart in the copy but are packed without gaps in the vector.
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) +
                                                                     std::size_t{y} * locked.Pitch);
            for (std::uint32_t x = 0; x < desc.Width; ++x) pixels[std::size_t{y} * desc.Width + x] = row[x];
        }
        copy->UnlockRect();
    }
    copy->Release();
    return pixels;
}

// The current render target's pixels.
inline std::vector<std::uint32_t> ReadRenderTarget(IDirect3DDevice9* device, std::uint32_t* width) {
    IDirect3DSurface9* target = nullptr;
    EXPECT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    if (!target) return {};
    std::vector<std::uint32_t> pixels = ReadSurface(device, target, width);
    target->Release();
    return pixels;
}

}  // namespace host::testing
