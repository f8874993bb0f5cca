// The device draws the first frames' kinds of draw once when it is made, for the software renderer to compile them
// then; nothing of that may show in the back buffer or in the draws that follow.
#include <stdlib.h>

#include <string>

#include "host/d3d9/gldevice.h"
#include "tests/host/d3d9/glfixture.h"
#include "tests/host/d3d9/vertices.h"
#include "tests/support/scopedenv.h"

namespace host::testing {
namespace {

class WarmUpTest : public GlDeviceTest {
protected:
    // The test processes leave the warm-up out (TS50_DEVICE_WARMUP=0); these devices are made as the game's are. Set
    // before SetUp makes the first one, put back after TearDown.
    test_support::ScopedEnv warmUp_{"TS50_DEVICE_WARMUP", "1"};

    static constexpr std::uint32_t kBlack = 0xFF000000u, kBlue = 0xFF0000FFu, kRed = 0xFFFF0000u;

    // A new window and device, made the way the first one was.
    void Reopen() {
        host_.reset();
        host_ = OpenOffscreenVideo("test", kWidth, kHeight);
        ASSERT_TRUE(host_);
        device_ = host_->Device();
        base_ = dynamic_cast<DeviceBase*>(device_);
    }

    // The game's kind of reset: a frame drawn and presented, then the swap chain made again at the same size.
    void DrawAndReset() {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRed, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        D3DPRESENT_PARAMETERS params = video::VideoHost::ToDeviceParameters(OffscreenParameters(kWidth, kHeight));
        ASSERT_EQ(device_->Reset(&params), D3D_OK);
    }

    IDirect3DTexture9* Texture(std::uint32_t texel) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 8; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < 8; ++x) row[x] = texel;
        }
        texture->UnlockRect(0);
        return texture;
    }
};

// The game's devices warm up; a process that sets TS50_DEVICE_WARMUP=0 (the test processes) makes its own without.
TEST_F(WarmUpTest, ADeviceWarmsUpUnlessItsProcessTurnsTheWarmUpOff) {
    const struct {
        const char* value;  // null: not set
        bool warmed;
    } cases[] = {{nullptr, true}, {"1", true}, {"0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "not set");
        if (c.value)
            setenv("TS50_DEVICE_WARMUP", c.value, 1);
        else
            unsetenv("TS50_DEVICE_WARMUP");
        Reopen();
        const auto* device = dynamic_cast<GlDevice*>(device_);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->WarmedUp(), c.warmed);
    }
}

// Every pixel of the back buffer, the corner the warming draws went into first, reads back opaque black, as a new
// back buffer starts, when the device is made and after a reset; and the window still holds it.
TEST_F(WarmUpTest, TheBackBufferReadsBackUntouchedWhenTheDeviceIsMadeAndAfterAReset) {
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "after a reset" : "made");
        Reopen();
        if (reset) DrawAndReset();
        auto* gl = dynamic_cast<GlDevice*>(device_);
        ASSERT_NE(gl, nullptr);
        EXPECT_TRUE(gl->BackBufferInWindow());
        EXPECT_EQ(gl->TwoDDraws(), 0u);
        const std::vector<std::uint32_t> pixels = ReadTarget();
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth) * kHeight);
        int differing = 0;
        for (std::uint32_t pixel : pixels) differing += pixel != kBlack ? 1 : 0;
        EXPECT_EQ(differing, 0) << "first pixel 0x" << std::hex << pixels[0];
    }
}

// The first draw after the device is made (or reset), in each of the renderer's states the device warms, draws as
// it would have without: blend, alpha test, texture stage, sampler, write mask and target as the 2D renderer sets
// them, the quad in the middle of a target cleared blue.
TEST_F(WarmUpTest, TheFirstDrawOfEachWarmedKindDrawsItsPixels) {
    enum class Target { kBackBuffer, kTexture, kOpaqueTexture };
    enum class Blend { kCopy, kNormal, kAdditive };
    struct Case {
        const char* name;
        Target target;
        Blend blend;
        bool textured;
        std::uint32_t texel, vertex, expected;
    };
    const Case cases[] = {
        {"a fill copied into a render target", Target::kTexture, Blend::kCopy, false, 0, 0x80FF0000u, 0x80FF0000u},
        {"a picture copied into a render target", Target::kTexture, Blend::kCopy, true, 0x80408020u, 0xFFFFFFFFu,
         0x80408020u},
        {"an opaque picture", Target::kBackBuffer, Blend::kNormal, true, 0xFF204060u, 0xFFFFFFFFu, 0xFF204060u},
        {"a tinted opaque picture", Target::kBackBuffer, Blend::kNormal, true, 0xFF4080C0u, 0xFF808080u, 0xFF204060u},
        {"a translucent picture", Target::kBackBuffer, Blend::kNormal, true, 0x80FF0000u, 0xFFFFFFFFu, 0xFF80007Fu},
        {"an additive picture", Target::kBackBuffer, Blend::kAdditive, true, 0x80FF0000u, 0xFFFFFFFFu, 0xFF8000FFu},
        {"a translucent picture into a target without alpha", Target::kOpaqueTexture, Blend::kNormal, true, 0x80FF0000u,
         0xFFFFFFFFu, 0xFF80007Fu},
    };
    for (const bool reset : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (reset ? ", after a reset" : ""));
            Reopen();
            if (reset) DrawAndReset();
            IDirect3DTexture9* target = nullptr;
            int width = kWidth, height = kHeight;
            if (c.target != Target::kBackBuffer) {
                width = height = 16;
                target =
                    UseTextureTarget(width, height, c.target == Target::kTexture ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
                readWidth_ = width;
            }
            ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
            device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
            device_->SetRenderState(D3DRS_LIGHTING, 0);
            device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            const D3DMATRIX ortho = EngineOrtho2d(static_cast<float>(width), static_cast<float>(height));
            device_->SetTransform(D3DTS_PROJECTION, &ortho);
            device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
            device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
            device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
            IDirect3DTexture9* texture = c.textured ? Texture(c.texel) : nullptr;
            device_->SetTexture(0, texture);
            const bool copy = c.blend == Blend::kCopy;
            device_->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, copy ? 1 : 0);
            device_->SetRenderState(D3DRS_SRCBLEND, copy ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
            device_->SetRenderState(D3DRS_DESTBLEND, copy                          ? D3DBLEND_ZERO
                                                     : c.blend == Blend::kAdditive ? D3DBLEND_ONE
                                                                                   : D3DBLEND_INVSRCALPHA);
            device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
            device_->SetRenderState(D3DRS_ALPHATESTENABLE, copy ? 0 : 1);
            device_->SetRenderState(D3DRS_ALPHAREF, 1);
            device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
            device_->SetTextureStageState(0, D3DTSS_ALPHAOP, copy ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
            device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, copy && !c.textured ? D3DTA_DIFFUSE : D3DTA_TEXTURE);
            const float x0 = width / 4.0f, y0 = height / 4.0f, x1 = width * 3 / 4.0f, y1 = height * 3 / 4.0f;
            const ColorVertex quad[4] = {{x0, y0, 0.5f, c.vertex, 0.0f, 0.0f},
                                         {x1, y0, 0.5f, c.vertex, 1.0f, 0.0f},
                                         {x1, y1, 0.5f, c.vertex, 1.0f, 1.0f},
                                         {x0, y1, 0.5f, c.vertex, 0.0f, 1.0f}};
            device_->SetFVF(kColorFvf);
            ASSERT_EQ(device_->BeginScene(), D3D_OK);
            EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ColorVertex)), D3D_OK);
            ASSERT_EQ(device_->EndScene(), D3D_OK);
            const std::vector<std::uint32_t> pixels = ReadTarget();
            ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width) * height);
            EXPECT_TRUE(ColorNear(Pixel(pixels, width / 2, height / 2), c.expected));
            EXPECT_EQ(Pixel(pixels, 1, 1), kBlue);
            EXPECT_EQ(Pixel(pixels, width - 2, height - 2), kBlue);
            device_->SetTexture(0, nullptr);
            if (texture != nullptr) texture->Release();
            if (target != nullptr) target->Release();
            readWidth_ = kWidth;
        }
    }
}

}  // namespace
}  // namespace host::testing
