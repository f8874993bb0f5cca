#include <algorithm>
#include <cmath>

#include "tests/host/d3d9/glfixture.h"
#include "tests/host/d3d9/vertices.h"

namespace host::testing {
namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba FromColor(std::uint32_t c) {
    return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}

std::uint32_t ToColor(Rgba c) {
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// The device states of each of the engine's blend modes, with what they must leave in a target with alpha.
struct BlendCase {
    const char* name;
    bool blend, separate;
    std::uint32_t src, dst, srcAlpha, dstAlpha;
    Rgba (*expected)(Rgba s, Rgba d);
};

const BlendCase kCases[] = {
    {"alpha blend", true, false, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0, 0,
     [](Rgba s, Rgba d) {
         return Rgba{s.r * s.a + d.r * (1 - s.a), s.g * s.a + d.g * (1 - s.a), s.b * s.a + d.b * (1 - s.a),
                     s.a * s.a + d.a * (1 - s.a)};
     }},
    {"opaque", false, false, 0, 0, 0, 0, [](Rgba s, Rgba) { return s; }},
    {"additive", true, false, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0, 0,
     [](Rgba s, Rgba d) {
         return Rgba{d.r + s.r * s.a, d.g + s.g * s.a, d.b + s.b * s.a, d.a + s.a * s.a};
     }},
    {"subtractive", true, false, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0, 0,
     [](Rgba s, Rgba d) {
         return Rgba{d.r * (1 - s.r), d.g * (1 - s.g), d.b * (1 - s.b), d.a * (1 - s.a)};
     }},
    {"multiplicative", true, false, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0, 0,
     [](Rgba s, Rgba d) {
         return Rgba{d.r * s.r, d.g * s.g, d.b * s.b, d.a * s.a};
     }},
    {"copy", true, true, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_ZERO, [](Rgba s, Rgba) { return s; }},
    {"copy keeping alpha", true, true, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLEND_ONE,
     [](Rgba s, Rgba d) {
         return Rgba{s.r, s.g, s.b, d.a};
     }},
    {"accumulate alpha", true, true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLEND_ONE, D3DBLEND_ONE,
     [](Rgba s, Rgba d) {
         return Rgba{s.r * s.a + d.r * (1 - s.a), s.g * s.a + d.g * (1 - s.a), s.b * s.a + d.b * (1 - s.a), s.a + d.a};
     }},
    {"accumulate alpha, colour kept", true, true, D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLEND_ONE,
     [](Rgba s, Rgba d) {
         return Rgba{d.r, d.g, d.b, s.a + d.a};
     }},
};

class BlendTest : public GlDeviceTest {};

TEST_F(BlendTest, EveryBlendModeCombinesSourceAndBackgroundAsThePlatformDoes) {
    const std::uint32_t background = 0x604080C0u;
    const std::uint32_t source = 0x80CC6633u;
    IDirect3DTexture9* target = UseTextureTarget(16, 16);
    for (const BlendCase& c : kCases) {
        SCOPED_TRACE(c.name);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
        device_->BeginScene();
        device_->SetRenderState(D3DRS_ZENABLE, 0);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
        device_->SetRenderState(D3DRS_SRCBLEND, c.src);
        device_->SetRenderState(D3DRS_DESTBLEND, c.dst);
        device_->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, c.separate);
        device_->SetRenderState(D3DRS_SRCBLENDALPHA, c.srcAlpha);
        device_->SetRenderState(D3DRS_DESTBLENDALPHA, c.dstAlpha);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        PixelVertex quad[4];
        MakeQuad(quad, 0, 0, 16, 16, source);
        device_->SetFVF(kPixelFvf);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex)), D3D_OK);
        device_->EndScene();
        auto pixels = ReadTarget();
        EXPECT_TRUE(ColorNear(Pixel(pixels, 7, 7), ToColor(c.expected(FromColor(source), FromColor(background)))));
    }
    UseBackBuffer();
    target->Release();
}

}  // namespace
}  // namespace host::testing
