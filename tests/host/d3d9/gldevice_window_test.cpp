// The back buffer drawn straight into the window against the same frames drawn into its texture.
#include <SDL2/SDL.h>

#include <functional>
#include <string>

#include "host/d3d9/gldevice.h"
#include "host/gl/functions.h"
#include "tests/host/d3d9/glfixture.h"
#include "tests/host/d3d9/vertices.h"

namespace host::testing {
namespace {

// Opaque 0xAARRGGBB values, the form ReadTarget and WindowPixel return, so a colour passed to a
// draw can be compared with the pixel read back as it stands.
constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kBlack = 0xFF000000u;

// Gives each texel of the 16x16 texture its own colour: red grows with x, green with y. Texel(7,
// 1) is 0xFF701040. Both coordinates must stay within 0 to 15, as 16 * 16 would carry into the
// next channel.
std::uint32_t Texel(int x, int y) {
    return 0xFF000000u | static_cast<std::uint32_t>(x * 16) << 16 | static_cast<std::uint32_t>(y * 16) << 8 | 0x40u;
}

class WindowTargetTest : public GlDeviceTest {
protected:
    // The base makes the device, so it runs first. If that fails, device_ is still null, the cast
    // gives null and the assertion ends SetUp before gl_ is used.
    void SetUp() override {
        GlDeviceTest::SetUp();
        gl_ = dynamic_cast<GlDevice*>(device_);
        ASSERT_NE(gl_, nullptr);
        ASSERT_TRUE(gl_->BackBufferInWindow()) << "a back buffer of the window's size is drawn into the window";
    }

    // Corners are in target pixels, with the right and bottom edges left out: 100 to 128 covers
    // columns 100 to 127. A failed assertion leaves this helper only, not the scene that called
    // it.
    void Quad(float x0, float y0, float x1, float y1, D3DCOLOR color, float z = 0.5f) {
        PixelVertex quad[4];
        MakeQuad(quad, x0, y0, x1, y1, color);
        // Replaces the depth MakeQuad set, which matters only to the draws made with D3DRS_ZENABLE
        // on.
        for (auto& v : quad) v.z = z;
        device_->SetFVF(kPixelFvf);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex)), D3D_OK);
    }

    // The caller owns the returned reference and has to release it.
    IDirect3DTexture9* Texture() {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 16; ++y) {
            // Pitch counts bytes and may be more than 16 * 4, so the row address is worked out in
            // bytes before the cast to texels.
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < 16; ++x) row[x] = Texel(x, y);
        }
        texture->UnlockRect(0);
        return texture;
    }

    // The window's pixel, rows counted from the top, as 0xAARRGGBB with alpha forced opaque.
    std::uint32_t WindowPixel(int x, int y) {
        gl::Functions gl;
        EXPECT_TRUE(
            gl.Load([](void* w, const char* name) { return static_cast<DeviceWindow*>(w)->GetProcAddress(name); },
                    &host_->Window()));
        // The height comes from the window, not from kHeight, because the tests also present back
        // buffers of other sizes than the window's.
        int width = 0, height = 0;
        host_->Window().GetDrawableSize(&width, &height);
        // Framebuffer 0 is the window's own. Without this the read would come from whichever
        // framebuffer was last bound for reading.
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl.ReadBuffer(GL_BACK);
        std::uint32_t pixel = 0;
        // GL counts rows from the bottom: in a window 96 high, y = 0 reads row 95. BGRA bytes read
        // as a little-endian integer give 0xAARRGGBB.
        gl.ReadPixels(x, height - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);
        return pixel | 0xFF000000u;
    }

    GlDevice* gl_ = nullptr;
};

// Each scene is drawn into the window and, with that turned off, into the texture; both read back the same, and
// the checks hold on the window.
TEST_F(WindowTargetTest, FramesDrawnIntoTheWindowReadBackAsTheTexturesDo) {
    IDirect3DTexture9* texture = Texture();
    // The draw function runs once for each target, so it must put back the device state it
    // changes. staysInWindow tells whether the back buffer is still in the window when the scene
    // ends.
    struct Scene {
        const char* name;
        std::function<void()> draw;
        bool staysInWindow;
        std::function<void(const std::vector<std::uint32_t>&)> check;
    };
    const Scene scenes[] = {
        {"a distinct top-left corner",
         [&] {
             device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
             // Only the top-left corner is red, so a picture turned upside down or mirrored fails
             // the checks. The rectangle ends before column 16 and row 8.
             const D3DRECT corner{0, 0, 16, 8};
             device_->Clear(1, &corner, D3DCLEAR_TARGET, kRed, 1.0f, 0);
             Quad(100, 80, 128, 96, kGreen);
         },
         true,
         [&](const std::vector<std::uint32_t>& p) {
             EXPECT_EQ(Pixel(p, 0, 0), kRed);
             EXPECT_EQ(Pixel(p, 15, 7), kRed);
             EXPECT_EQ(Pixel(p, 16, 7), kBlue);
             EXPECT_EQ(Pixel(p, 15, 8), kBlue);
             EXPECT_EQ(Pixel(p, 100, 80), kGreen);
             EXPECT_EQ(Pixel(p, 99, 80), kBlue);
             EXPECT_EQ(Pixel(p, 100, 79), kBlue);
             EXPECT_EQ(Pixel(p, 127, 95), kGreen);
             // This pixel would be red if the rows were upside down.
             EXPECT_EQ(Pixel(p, 0, 95), kBlue);
         }},
        {"textured quads, point and linear",
         [&] {
             device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
             device_->SetTexture(0, texture);
             // A 16x16 quad for a 16x16 texture puts one texel on each pixel: pixel (10, 6) shows
             // texel (10 - 3, 6 - 5), which is (7, 1).
             Quad(3, 5, 19, 21, 0xFFFFFFFFu);
             Quad(40, 7, 72, 39, 0x80FFFFFFu);
             device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
             device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
             // Corners between pixels make the filter mix texels. No exact colour is checked here;
             // the window's pixels only have to match the texture's.
             Quad(80.5f, 50.25f, 113, 81, 0xFFFFFFFFu);
             // Point sampling is put back for the second pass and for the scenes that follow.
             device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
             device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
             device_->SetTexture(0, nullptr);
         },
         true,
         [&](const std::vector<std::uint32_t>& p) {
             EXPECT_EQ(Pixel(p, 3, 5), Texel(0, 0));
             EXPECT_EQ(Pixel(p, 18, 20), Texel(15, 15));
             EXPECT_EQ(Pixel(p, 10, 6), Texel(7, 1));
             EXPECT_EQ(Pixel(p, 3, 4), kBlack);
             EXPECT_EQ(Pixel(p, 3, 21), kBlack);
         }},
        {"viewport, scissor and clears of rectangles",
         [&] {
             device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
             // Covers columns 10 to 59 and rows 20 to 49, which the red quad fills exactly.
             const D3DVIEWPORT9 viewport{10, 20, 50, 30, 0.0f, 1.0f};
             device_->SetViewport(&viewport);
             Quad(10, 20, 60, 50, kRed);
             // Columns 30 to 89 and rows 10 to 25. Where this meets the viewport, columns 30 to 59
             // and rows 20 to 25, the next quad turns green.
             const RECT scissor{30, 10, 90, 26};
             device_->SetScissorRect(&scissor);
             device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
             Quad(10, 20, 60, 50, kGreen);
             // A clear is cut to the viewport as well as to the scissor, so the whole target is
             // set again before clearing up to column 89.
             const D3DVIEWPORT9 whole{0, 0, kWidth, kHeight, 0.0f, 1.0f};
             device_->SetViewport(&whole);
             const RECT upper{30, 10, 90, 22};
             device_->SetScissorRect(&upper);
             device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);  // inside the scissor only
             device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
             const D3DRECT rects[2] = {{0, 60, 8, 70}, {120, 90, 128, 96}};
             device_->Clear(2, rects, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
         },
         true,
         [&](const std::vector<std::uint32_t>& p) {
             EXPECT_EQ(Pixel(p, 10, 20), kRed);
             EXPECT_EQ(Pixel(p, 59, 49), kRed);
             EXPECT_EQ(Pixel(p, 9, 20), kBlack);
             EXPECT_EQ(Pixel(p, 10, 50), kBlack);
             // The blue clear took rows 10 to 21, so it covers the green rows 20 and 21 and leaves
             // green in rows 22 to 25.
             EXPECT_EQ(Pixel(p, 30, 20), kBlue);
             EXPECT_EQ(Pixel(p, 89, 21), kBlue);
             EXPECT_EQ(Pixel(p, 30, 22), kGreen);
             EXPECT_EQ(Pixel(p, 59, 25), kGreen);
             EXPECT_EQ(Pixel(p, 29, 25), kRed);
             // Right of the old viewport and below the blue clear, so neither reached it, though
             // it lies inside the first scissor.
             EXPECT_EQ(Pixel(p, 60, 25), kBlack);
             EXPECT_EQ(Pixel(p, 30, 26), kRed);
             EXPECT_EQ(Pixel(p, 30, 9), kBlack);
             EXPECT_EQ(Pixel(p, 0, 60), kGreen);
             EXPECT_EQ(Pixel(p, 7, 69), kGreen);
             EXPECT_EQ(Pixel(p, 8, 69), kBlack);
             EXPECT_EQ(Pixel(p, 127, 95), kGreen);
         }},
        {"culling keeps the platform's winding",
         [&] {
             device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
             PixelVertex clockwise[4];
             MakeQuad(clockwise, 0, 0, 16, 16, kRed);
             PixelVertex counterClockwise[4];
             MakeQuad(counterClockwise, 32, 0, 48, 16, kGreen);
             // Swapping the second and fourth corners turns the fan the other way round while it
             // covers the same square.
             std::swap(counterClockwise[1], counterClockwise[3]);
             device_->SetFVF(kPixelFvf);
             // Mirroring the rows of a picture reverses the winding of its triangles, so each cull
             // mode is tried with both windings: here red stays and green goes, and 32 rows lower
             // it is the reverse.
             device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
             device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, clockwise, sizeof(PixelVertex));
             device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, counterClockwise, sizeof(PixelVertex));
             for (auto& v : clockwise) v.y += 32;
             for (auto& v : counterClockwise) v.y += 32;
             device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
             device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, clockwise, sizeof(PixelVertex));
             device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, counterClockwise, sizeof(PixelVertex));
             device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
         },
         true,
         [&](const std::vector<std::uint32_t>& p) {
             EXPECT_EQ(Pixel(p, 8, 8), kRed);
             EXPECT_EQ(Pixel(p, 40, 8), kBlack);
             EXPECT_EQ(Pixel(p, 8, 40), kBlack);
             EXPECT_EQ(Pixel(p, 40, 40), kGreen);
         }},
        {"transformed vertices without depth",
         [&] {
             device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
             // No transform is set, so these are clip coordinates: the corners land at pixels (0,
             // 0), (64, 0) and (0, 48). They run clockwise and so pass the cull mode the scene
             // before put back.
             const ColorVertex triangle[3] = {
                 {-1.0f, 1.0f, 0.5f, kRed, 0, 0}, {0.0f, 1.0f, 0.5f, kRed, 0, 0}, {-1.0f, 0.0f, 0.5f, kRed, 0, 0}};
             device_->SetFVF(kColorFvf);
             device_->SetRenderState(D3DRS_LIGHTING, 0);
             device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ColorVertex));
         },
         true,
         [&](const std::vector<std::uint32_t>& p) {
             EXPECT_EQ(Pixel(p, 4, 4), kRed);
             EXPECT_EQ(Pixel(p, 4, 90), kBlack);
             EXPECT_EQ(Pixel(p, 120, 4), kBlack);
         }},
        {"a depth-tested block between 2D draws",
         [&] {
             device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
             Quad(0, 0, 32, 32, kRed);
             // The back buffer has left the window by the end of this scene. The red quad drawn
             // before must still be there afterwards, which the check at (4, 4) proves.
             device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
             device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
             Quad(16, 16, 64, 64, kGreen, 0.25f);
             Quad(8, 8, 48, 48, kBlue, 0.75f);  // behind the green one
             device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
             Quad(100, 0, 128, 8, kBlue);
         },
         false,
         [&](const std::vector<std::uint32_t>& p) {
             EXPECT_EQ(Pixel(p, 4, 4), kRed);
             EXPECT_EQ(Pixel(p, 10, 10), kBlue);
             // Green at depth 0.25 keeps blue at 0.75 out here, while at (10, 10) there is no
             // green and blue covers the red.
             EXPECT_EQ(Pixel(p, 20, 20), kGreen);
             EXPECT_EQ(Pixel(p, 50, 50), kGreen);
             EXPECT_EQ(Pixel(p, 110, 4), kBlue);
         }},
    };
    // Set once for all scenes, which count on depth testing and lighting being off when they
    // start.
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        // Indexed by the bool below: 1 holds the window's pixels, 0 the texture's.
        std::vector<std::uint32_t> pixels[2];
        for (bool window : {true, false}) {
            gl_->SetDrawIntoWindowEnabled(window);
            // Starts a new frame, by which the back buffer must be where the setting puts it.
            ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            ASSERT_EQ(gl_->BackBufferInWindow(), window);
            device_->BeginScene();
            scene.draw();
            device_->EndScene();
            EXPECT_EQ(gl_->BackBufferInWindow(), window && scene.staysInWindow);
            pixels[window] = ReadTarget();
            ASSERT_EQ(pixels[window].size(), std::size_t{kWidth} * kHeight);
            if (window) scene.check(pixels[window]);
            // Presented either way, the window shows the same picture upright.
            ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            EXPECT_EQ(WindowPixel(0, 0), pixels[window][0]);
            EXPECT_EQ(WindowPixel(kWidth - 1, kHeight - 1), pixels[window].back());
        }
        int differing = 0;
        for (std::size_t i = 0; i < pixels[0].size(); ++i) {
            // Only a pixel that differs raises the count, and only the first three are reported.
            // Index 300 is printed as 44,2 in a target 128 wide.
            if (!ColorNear(pixels[1][i], pixels[0][i], 1) && differing++ < 3) {
                ADD_FAILURE() << "at " << i % kWidth << "," << i / kWidth << " "
                              << ColorNear(pixels[1][i], pixels[0][i], 1).message();
            }
        }
        EXPECT_EQ(differing, 0);
    }
    texture->Release();
}

TEST_F(WindowTargetTest, BackBufferOfAnotherSizeIsPresentedScaledAndTheWindowIsUsedAgainWhenItFits) {
    D3DPRESENT_PARAMETERS params = video::VideoHost::ToDeviceParameters(OffscreenParameters(kWidth / 2, kHeight / 2));
    ASSERT_EQ(device_->Reset(&params), D3D_OK);
    EXPECT_FALSE(gl_->BackBufferInWindow());
    // 64 by 24 pixels, the upper half of the 64x48 back buffer. Scaled by two it fills window rows
    // 0 to 47.
    const D3DRECT top{0, 0, kWidth / 2, kHeight / 4};
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    device_->Clear(1, &top, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_FALSE(gl_->BackBufferInWindow());
    // The top quarter of the half-size picture fills the top half of the window.
    EXPECT_EQ(WindowPixel(5, 2), kRed);
    // Rows 44 and 52 keep four rows away from the border at 48, where scaling could mix the
    // colours.
    EXPECT_EQ(WindowPixel(kWidth - 1, kHeight / 2 - 4), kRed);
    EXPECT_EQ(WindowPixel(5, kHeight / 2 + 4), kBlue);
    EXPECT_EQ(WindowPixel(kWidth - 1, kHeight - 1), kBlue);

    params = video::VideoHost::ToDeviceParameters(OffscreenParameters(kWidth, kHeight));
    ASSERT_EQ(device_->Reset(&params), D3D_OK);
    EXPECT_TRUE(gl_->BackBufferInWindow());
    // A new back buffer starts opaque black, in the window as in a texture.
    EXPECT_EQ(Pixel(ReadTarget(), 5, 5), kBlack);
    // The same 64x24 rectangle is no longer scaled, so row 26 of the window stays black; at twice
    // the size it would be green.
    device_->Clear(1, &top, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(WindowPixel(5, 2), kGreen);
    EXPECT_EQ(WindowPixel(5, kHeight / 4 + 2), kBlack);
}

// SDL's offscreen driver draws into an EGL pbuffer made at the window's first size, which a resize leaves as it is.
TEST_F(WindowTargetTest, ResizedOffscreenWindowKeepsItsPbufferSizeAndABackBufferOfTheNewSizeIsPresentedScaled) {
    SDL_SetWindowSize(host_->Window().Window(), kWidth * 3 / 2, kHeight * 3 / 2);
    int width = 0, height = 0;
    host_->Window().GetDrawableSize(&width, &height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);

    D3DPRESENT_PARAMETERS params =
        video::VideoHost::ToDeviceParameters(OffscreenParameters(kWidth * 3 / 2, kHeight * 3 / 2));
    ASSERT_EQ(device_->Reset(&params), D3D_OK);
    EXPECT_FALSE(gl_->BackBufferInWindow());
    // The upper 72 of 144 rows. Scaled by two thirds to the 96 rows of the pbuffer, red ends at
    // row 48.
    const D3DRECT top{0, 0, kWidth * 3 / 2, kHeight * 3 / 4};
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    device_->Clear(1, &top, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(WindowPixel(kWidth - 1, 0), kRed);
    EXPECT_EQ(WindowPixel(kWidth - 1, kHeight - 1), kBlue);
}

}  // namespace
}  // namespace host::testing
