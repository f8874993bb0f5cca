/*
 * Draws small 2D shapes through a Direct3D 9 device and compares pixels read back from the render
 * target with colours worked out by hand. A typical test clears the target, opens a scene, sets
 * the states under test, draws from an array in memory, ends the scene and only then reads the
 * target. Colours are 32-bit values with alpha in the top byte, then red, green and blue. Probes
 * sit on the first and last pixels a shape should cover and just beyond them, so an error of one
 * pixel shows up. Textures, surfaces and states belong to the test that made or changed them, and
 * several tests unbind or restore them before they end.
 */
#include <algorithm>
#include <cstring>

#include "host/d3d9/gldevice.h"
#include "host/d3d9/names.h"
#include "tests/host/d3d9/glfixture.h"
#include "tests/host/d3d9/vertices.h"

namespace host::testing {
namespace {

// Red carries the column and green the row, each times 4, so a 64x64 texture has a different
// colour at each texel and a shifted or swapped sample can't match by luck. Texel 10,5 gives red
// 40, green 20 and blue 70 + 15 = 85, which is 0xFF281455. Coordinates above 63 would overflow
// their byte.
std::uint32_t TexelOf(int x, int y) {
    return 0xFF000000u | (static_cast<std::uint32_t>(x * 4) << 16) | (static_cast<std::uint32_t>(y * 4) << 8) |
           static_cast<std::uint32_t>((x * 7 + y * 3) & 0xFF);
}

// The helpers work on the fixture's device_ and leave scene handling to the test, so a test can
// set states before, between and after its draws.
class Draw2dTest : public GlDeviceTest {
protected:
    // Creates a single-level managed texture and fills it by calling texel for each position.
    // Texels are written as 32-bit values, so the format must have four bytes per pixel. The
    // caller owns the returned reference and has to release it.
    IDirect3DTexture9* MakeTexture(int width, int height, std::uint32_t (*texel)(int, int),
                                   D3DFORMAT format = D3DFMT_A8R8G8B8) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < height; ++y) {
            // Pitch is the distance between rows in bytes and may be more than width * 4, so the
            // row address is computed on a byte pointer before the cast.
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < width; ++x) row[x] = texel(x, y);
        }
        texture->UnlockRect(0);
        return texture;
    }

    // Draws a pre-transformed rectangle as a fan of two triangles, using whatever texture, blend
    // and depth states are set. Call it inside a scene. A failed ASSERT here returns from the
    // helper and marks the test failed, but the calling test carries on.
    void DrawQuad(float x0, float y0, float x1, float y1, D3DCOLOR color = 0xFFFFFFFFu) {
        PixelVertex quad[4];
        MakeQuad(quad, x0, y0, x1, y1, color);
        device_->SetFVF(kPixelFvf);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex)), D3D_OK);
    }
};

TEST_F(Draw2dTest, TexturedQuadCoversWholePixelsAndMapsTexelsOneToOne) {
    IDirect3DTexture9* texture = MakeTexture(64, 64, TexelOf);
    struct Origin {
        int x, y;
    };
    // The three origins try the target's corner, an ordinary position, and a place where the quad
    // reaches 127,95, which may lie past the target's edge.
    for (Origin origin : {Origin{0, 0}, Origin{10, 5}, Origin{63, 31}}) {
        SCOPED_TRACE(::testing::Message() << "origin " << origin.x << "," << origin.y);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0);
        device_->BeginScene();
        device_->SetRenderState(D3DRS_LIGHTING, 0);
        device_->SetTexture(0, texture);
        DrawQuad(origin.x, origin.y, origin.x + 64.0f, origin.y + 64.0f);
        device_->EndScene();
        auto pixels = ReadTarget();
        int wrong = 0;
        // The bounds are clamped to the target so that pixels of a quad running off the right or
        // bottom edge aren't read. Mismatches are counted, which gives one failure per origin
        // instead of up to 4096.
        for (int y = origin.y; y < std::min(origin.y + 64, kHeight); ++y) {
            for (int x = origin.x; x < std::min(origin.x + 64, kWidth); ++x) {
                wrong += Pixel(pixels, x, y) != TexelOf(x - origin.x, y - origin.y);
            }
        }
        EXPECT_EQ(wrong, 0);
        // Nothing outside the quad: the pixels just past each edge keep the clear colour.
        auto expectClear = [&](int x, int y) {
            // At origin 0,0 the column and row at -1 don't exist in the target, so those probes
            // are skipped.
            if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) {
                EXPECT_EQ(Pixel(pixels, x, y), 0xFF102030u) << x << "," << y;
            }
        };
        for (int i = 0; i < 64; ++i) {
            expectClear(origin.x + 64, origin.y + i);
            expectClear(origin.x + i, origin.y + 64);
            expectClear(origin.x - 1, origin.y + i);
            expectClear(origin.x + i, origin.y - 1);
        }
    }
    texture->Release();
}

// Draws three quads larger than or equal to the region that should cut them, each in its own
// colour and at a separate place, so one read of the target can check all three limits.
TEST_F(Draw2dTest, ScissorAndViewportLimitWhatIsDrawn) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    // A RECT holds left, top, right and bottom, with right and bottom excluded: this one lets
    // through columns 10 to 29 and rows 20 to 24.
    RECT scissor{10, 20, 30, 25};
    device_->SetScissorRect(&scissor);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    DrawQuad(0, 0, kWidth, kHeight, 0xFFFF0000u);
    // The scissor has to go off here: the viewports that follow lie wholly outside its rectangle,
    // so the later quads would vanish.
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);

    // Pre-transformed pixels stay in target coordinates, cut by the viewport.
    D3DVIEWPORT9 viewport{64, 40, 20, 10, 0.0f, 1.0f};
    // A viewport holds x, y, width and height, unlike the RECT above: 64,40 with size 20x10 leaves
    // columns 64 to 83 and rows 40 to 49.
    device_->SetViewport(&viewport);
    DrawQuad(0, 0, kWidth, kHeight, 0xFF00FF00u);

    // Transformed vertices fill the viewport from -1..1 (identity matrices).
    D3DVIEWPORT9 second{100, 60, 8, 6, 0.0f, 1.0f};
    device_->SetViewport(&second);
    ColorVertex full[4] = {{-1, 1, 0.5f, 0xFF0000FFu, 0, 0},
                           {1, 1, 0.5f, 0xFF0000FFu, 1, 0},
                           {1, -1, 0.5f, 0xFF0000FFu, 1, 1},
                           {-1, -1, 0.5f, 0xFF0000FFu, 0, 1}};
    device_->SetFVF(kColorFvf);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, full, sizeof(ColorVertex)), D3D_OK);
    device_->EndScene();

    auto pixels = ReadTarget();
    struct Expect {
        int x, y;
        std::uint32_t color;
    };
    // For each region the list takes its first and last pixel, which must be coloured, and
    // neighbours just outside, which must stay black. The last viewport spans 100 to 107 and 60 to
    // 65, so 107,65 is blue while 108,65 and 107,66 are not.
    const Expect expectations[] = {
        {10, 20, 0xFFFF0000u},  {29, 24, 0xFFFF0000u},  {9, 20, 0xFF000000u},   {30, 24, 0xFF000000u},
        {10, 25, 0xFF000000u},  {10, 19, 0xFF000000u},  {64, 40, 0xFF00FF00u},  {83, 49, 0xFF00FF00u},
        {84, 49, 0xFF000000u},  {83, 50, 0xFF000000u},  {63, 40, 0xFF000000u},  {100, 60, 0xFF0000FFu},
        {107, 65, 0xFF0000FFu}, {108, 65, 0xFF000000u}, {107, 66, 0xFF000000u}, {99, 60, 0xFF000000u},
    };
    for (const Expect& e : expectations) {
        EXPECT_EQ(Pixel(pixels, e.x, e.y), e.color) << e.x << "," << e.y;
    }
}

// Pre-transformed and transformed vertices each have a 2D program of their own: a scene that alternates them draws
// every quad on its pixels, in the order drawn, each draw on the 2D path.
TEST_F(Draw2dTest, PretransformedAndTransformedQuadsAlternateInOneScene) {
    // The count of 2D draws is read through GlDevice and not through the Direct3D interface, hence
    // the cast and the check that it succeeded.
    auto* gl = dynamic_cast<GlDevice*>(device_);
    ASSERT_NE(gl, nullptr);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    // The quads overlap, and with depth testing off the one drawn last wins whatever its z, which
    // is what the expected colours rely on.
    device_->SetRenderState(D3DRS_ZENABLE, 0);
    const D3DMATRIX ortho = EngineOrtho2d(kWidth, kHeight);
    device_->SetTransform(D3DTS_PROJECTION, &ortho);
    // Each quad covers 32 pixels square, the right half of the one before. Its edges lie a quarter pixel beside
    // those of the pixels it covers, so that taken as the other kind of vertex it would cover a column more or less.
    const D3DCOLOR colors[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    // The counter may already hold earlier draws, so the test compares the difference across its
    // own four.
    const std::uint64_t before = gl->TwoDDraws();
    for (int i = 0; i < 4; ++i) {
        const float x0 = 16.0f * static_cast<float>(i), x1 = x0 + 32.0f;
        if (i % 2 == 0) {
            // Pixel centres of pre-transformed vertices lie at whole coordinates. For the first
            // quad the edges are -0.75 and 31.25, which takes in centres 0 to 31; vertically -0.5
            // to 31.5 takes in rows 0 to 31.
            DrawQuad(x0 - 0.75f, -0.5f, x1 - 0.75f, 31.5f, colors[i]);
        } else {
            const ColorVertex quad[4] = {{x0 + 0.25f, 0, 0.5f, colors[i], 0, 0},
                                         {x1 + 0.25f, 0, 0.5f, colors[i], 1, 0},
                                         {x1 + 0.25f, 32, 0.5f, colors[i], 1, 1},
                                         {x0 + 0.25f, 32, 0.5f, colors[i], 0, 1}};
            device_->SetFVF(kColorFvf);
            ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ColorVertex)), D3D_OK);
        }
    }
    device_->EndScene();
    EXPECT_EQ(gl->TwoDDraws() - before, 4u);
    const auto pixels = ReadTarget();
    int wrong = 0;
    // The area checked is one column and one row larger than the 80x32 pixels drawn, so a quad
    // that spills over the right or bottom edge is noticed.
    for (int y = 0; y < 33; ++y) {
        for (int x = 0; x < 81; ++x) {
            // Quad i covers columns 16i to 16i + 31, and the next quad paints over its right half.
            // Column 20 therefore belongs to quad 1 (20 / 16 = 1). Column 70 would give 4, but the
            // last quad keeps both its halves, so the index stops at 3.
            const std::uint32_t expected = y < 32 && x < 80 ? colors[std::min(3, x / 16)] : 0xFF000000u;
            if (Pixel(pixels, x, y) != expected) {
                // Reports the position of the first mismatch alone; the rest are just counted for
                // the check below.
                if (wrong++ == 0) ADD_FAILURE() << "first wrong pixel " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Draw2dTest, UnboundTextureReadsOpaqueWhite) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    device_->SetTexture(0, nullptr);
    // Default stage 0: colour = texture x diffuse, alpha = texture alpha.
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The diffuse alpha is a low 0x20 on purpose to tell the two sources of alpha apart. With the
    // texture's alpha of 1 the blend writes 336699 in full; with the diffuse alpha it would be
    // about an eighth as bright.
    DrawQuad(0, 0, 16, 16, 0x20336699u);
    device_->EndScene();
    auto pixels = ReadTarget();
    EXPECT_EQ(Pixel(pixels, 8, 8), 0xFF336699u);
}

// Draws one triangle with a red, a green and a blue corner in both shade modes. Flat shading must
// give the red of the first vertex even at 60,2, where the green corner has the largest weight.
TEST_F(Draw2dTest, FlatShadingTakesTheFirstVertexAndGouraudBlends) {
    const PixelVertex triangle[3] = {
        {0, 0, 0.5f, 1, 0xFFFF0000u, 0, 0}, {96, 0, 0.5f, 1, 0xFF00FF00u, 0, 0}, {0, 96, 0.5f, 1, 0xFF0000FFu, 0, 0}};
    for (std::uint32_t mode : {D3DSHADE_FLAT, D3DSHADE_GOURAUD}) {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        device_->BeginScene();
        device_->SetRenderState(D3DRS_LIGHTING, 0);
        device_->SetRenderState(D3DRS_SHADEMODE, mode);
        device_->SetFVF(kPixelFvf);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(PixelVertex)), D3D_OK);
        device_->EndScene();
        auto pixels = ReadTarget();
        if (mode == D3DSHADE_FLAT) {
            EXPECT_EQ(Pixel(pixels, 32, 32), 0xFFFF0000u);
            EXPECT_EQ(Pixel(pixels, 60, 2), 0xFFFF0000u);
        } else {
            // At 32,32 the green and blue weights are 32 / 96 each, which leaves a third for red:
            // 255 / 3 = 85 = 0x55 in all three channels.
            EXPECT_TRUE(ColorNear(Pixel(pixels, 32, 32), 0xFF555555u, 3));
            // At 90,0 green weighs 90 / 96, or 239 = 0xEF, and red 6 / 96, or 16 = 0x10. Blue has
            // no share on the top edge.
            EXPECT_TRUE(ColorNear(Pixel(pixels, 90, 0), 0xFF10EF00u, 4));
        }
    }
}

TEST_F(Draw2dTest, CullModesFollowThePlatformsWinding) {
    PixelVertex clockwise[4];
    MakeQuad(clockwise, 0, 0, 16, 16, 0xFFFFFFFFu);
    // Keeping the first corner and reversing the other three gives the same square with the
    // opposite winding, so culling is the one thing that can make the two differ.
    PixelVertex counterClockwise[4] = {clockwise[0], clockwise[3], clockwise[2], clockwise[1]};
    struct Case {
        std::uint32_t cull;
        bool clockwiseDrawn, counterClockwiseDrawn;
    };
    // The cull mode names the winding that is thrown away: D3DCULL_CW drops the clockwise quad and
    // keeps the other.
    for (Case c : {Case{D3DCULL_NONE, true, true}, Case{D3DCULL_CW, false, true}, Case{D3DCULL_CCW, true, false}}) {
        SCOPED_TRACE(c.cull);
        for (bool clockwiseQuad : {true, false}) {
            device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
            device_->BeginScene();
            device_->SetRenderState(D3DRS_CULLMODE, c.cull);
            device_->SetFVF(kPixelFvf);
            device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, clockwiseQuad ? clockwise : counterClockwise,
                                     sizeof(PixelVertex));
            device_->EndScene();
            // The quad is white on a black clear, so the centre pixel alone tells whether it was
            // drawn or culled.
            bool drawn = Pixel(ReadTarget(), 8, 8) == 0xFFFFFFFFu;
            EXPECT_EQ(drawn, clockwiseQuad ? c.clockwiseDrawn : c.counterClockwiseDrawn) << clockwiseQuad;
        }
    }
}

TEST_F(Draw2dTest, WireframeDrawsEdgesOnly) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    DrawQuad(10, 10, 60, 60, 0xFFFFFFFFu);
    device_->EndScene();
    auto pixels = ReadTarget();
    // The pixel is 15 rows below the top edge and 15 columns left of the right edge, so a filled
    // quad would turn it white.
    EXPECT_EQ(Pixel(pixels, 45, 25), 0xFF000000u);  // inside a triangle, off its edges
    int edge = 0;
    // The row on which a line at y = 10 lands can differ slightly between rasterisers, so one
    // white pixel among the five rows around it is enough.
    for (int y = 8; y <= 12; ++y) edge += Pixel(pixels, 35, y) == 0xFFFFFFFFu;
    EXPECT_GE(edge, 1);
}

TEST_F(Draw2dTest, AlphaTestPassesAlphaAtLeastTheReference) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    // By default stage 0 takes alpha from the texture, and an unbound texture is opaque. Both
    // quads would then pass the test, so alpha is switched to the vertex colour.
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device_->SetRenderState(D3DRS_ALPHAREF, 1);
    DrawQuad(0, 0, 8, 8, 0x00FF0000u);   // alpha 0: dropped
    DrawQuad(8, 0, 16, 8, 0x0100FF00u);  // alpha 1: kept
    device_->EndScene();
    auto pixels = ReadTarget();
    EXPECT_EQ(Pixel(pixels, 4, 4), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 12, 4), 0xFF00FF00u);
}

// The nearer quad is drawn first. Without a depth test the later green quad would cover it, so red
// at the centre shows that 0.75 was rejected against the stored 0.25.
TEST_F(Draw2dTest, DepthTestKeepsTheNearerQuad) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    PixelVertex near[4], far[4];
    MakeQuad(near, 0, 0, 16, 16, 0xFFFF0000u);
    MakeQuad(far, 0, 0, 16, 16, 0xFF00FF00u);
    for (auto& v : near) v.z = 0.25f;
    for (auto& v : far) v.z = 0.75f;
    device_->SetFVF(kPixelFvf);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, near, sizeof(PixelVertex));
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, far, sizeof(PixelVertex));
    device_->EndScene();
    EXPECT_EQ(Pixel(ReadTarget(), 8, 8), 0xFFFF0000u);
}

// Texels written in each stored format read back as the same colour, within the format's precision.
TEST_F(Draw2dTest, TexturesOfEveryStoredFormatDrawTheirColour) {
    struct FormatCase {
        D3DFORMAT format;
        std::uint32_t stored;  // one texel as stored in the format
        std::uint32_t drawn;   // what it draws as (alpha blended over black)
    };
    // Each row sets the bits of one colour in the layout of its format. A8B8G8R8 keeps red in the
    // low byte, so 0xFF996633 draws as 336699. A2R10G10B10 has two alpha bits above ten red bits,
    // so 0xFFF00000 is opaque full red. The X formats store 0 in the unused bits and must still
    // draw opaque.
    const FormatCase cases[] = {
        {D3DFMT_A8R8G8B8, 0xFF336699u, 0xFF336699u},    {D3DFMT_X8R8G8B8, 0x00336699u, 0xFF336699u},
        {D3DFMT_A8B8G8R8, 0xFF996633u, 0xFF336699u},    {D3DFMT_X8B8G8R8, 0x00996633u, 0xFF336699u},
        {D3DFMT_R5G6B5, 0xF800u, 0xFFFF0000u},          {D3DFMT_A1R5G5B5, 0x83E0u, 0xFF00FF00u},
        {D3DFMT_X1R5G5B5, 0x001Fu, 0xFF0000FFu},        {D3DFMT_A4R4G4B4, 0xFF00u, 0xFFFF0000u},
        {D3DFMT_A2R10G10B10, 0xFFF00000u, 0xFFFF0000u}, {D3DFMT_A2B10G10R10, 0xC00003FFu, 0xFFFF0000u},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(FormatName(c.format));
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, 0);
        const std::uint32_t bytes = FormatBytesPerPixel(c.format);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                // Copies the low bytes of the 32-bit value, which relies on little-endian order:
                // for a two-byte format 0x0000F800 yields the bytes 00 F8, the texel 0xF800.
                std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes, &c.stored, bytes);
            }
        }
        texture->UnlockRect(0);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        device_->BeginScene();
        device_->SetTexture(0, texture);
        DrawQuad(0, 0, 8, 8);
        device_->EndScene();
        EXPECT_TRUE(ColorNear(Pixel(ReadTarget(), 4, 4), c.drawn, 1));
        // Unbound before the release, so that stage 0 doesn't carry this case's texture into the
        // next one.
        device_->SetTexture(0, nullptr);
        texture->Release();
    }
}

// OpenGL counts rows from the bottom and Direct3D from the top. The band along one edge makes a
// vertical flip visible, first when the texture is read back as a target and again when it is
// sampled.
TEST_F(Draw2dTest, RenderTargetTextureReadsBackAndDrawsUpright) {
    IDirect3DTexture9* target = UseTextureTarget(32, 32);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    device_->BeginScene();
    // The clear above leaves depth untouched, so the test is turned off to keep old depth values
    // from hiding the band.
    device_->SetRenderState(D3DRS_ZENABLE, 0);
    DrawQuad(0, 0, 32, 8, 0xFFFF0000u);  // a red band along the top
    device_->EndScene();
    auto pixels = ReadTarget();
    EXPECT_EQ(Pixel(pixels, 5, 2), 0xFFFF0000u);
    EXPECT_EQ(Pixel(pixels, 5, 20), 0xFF0000FFu);

    // The texture has to stop being the render target before it can be sampled as a source.
    UseBackBuffer();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    device_->SetTexture(0, target);
    DrawQuad(40, 40, 72, 72);
    device_->SetTexture(0, nullptr);
    device_->EndScene();
    pixels = ReadTarget();
    // The quad starts at 40,40 at the texture's own size, so pixel 45,42 shows texel 5,2 in the
    // red band and 45,70 shows texel 5,30 below it.
    EXPECT_EQ(Pixel(pixels, 45, 42), 0xFFFF0000u);
    EXPECT_EQ(Pixel(pixels, 45, 70), 0xFF0000FFu);
    target->Release();
}

// Texel 0,0 is black and its direct neighbours are white, so along a row of the 2x2 texture texel
// 0 is black and texel 1 white.
std::uint32_t Checker(int x, int y) { return ((x + y) & 1) != 0 ? 0xFFFFFFFFu : 0xFF000000u; }

TEST_F(Draw2dTest, AddressModesAndFiltersSampleAsThePlatformDoes) {
    // A 2x2 checker drawn over 8x8 pixels with texture coordinates 0..2: each texel covers 2x2 pixels.
    IDirect3DTexture9* texture = MakeTexture(2, 2, Checker);
    struct Case {
        std::uint32_t address;
        std::uint32_t atColumn4, atColumn6;  // the second repeat: texels 0, 1 (wrap), 1, 0 (mirror) or 1, 1 (clamp)
    };
    for (Case c : {Case{D3DTADDRESS_WRAP, 0xFF000000u, 0xFFFFFFFFu}, Case{D3DTADDRESS_MIRROR, 0xFFFFFFFFu, 0xFF000000u},
                   Case{D3DTADDRESS_CLAMP, 0xFFFFFFFFu, 0xFFFFFFFFu}}) {
        SCOPED_TRACE(c.address);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
        device_->BeginScene();
        device_->SetTexture(0, texture);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
        PixelVertex quad[4];
        MakeQuad(quad, 0, 0, 8, 8);
        // Doubling the coordinates makes the quad show two repeats per axis. Columns 0 to 3 hold
        // the first and 4 to 7 the second, where the address modes begin to differ.
        for (auto& v : quad) {
            v.u *= 2.0f;
            v.v *= 2.0f;
        }
        device_->SetFVF(kPixelFvf);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex));
        device_->EndScene();
        auto pixels = ReadTarget();
        // Columns 1 and 2 lie in the first repeat, on texels 0 and 1, and so look the same in all
        // three modes.
        EXPECT_EQ(Pixel(pixels, 1, 0), 0xFF000000u);
        EXPECT_EQ(Pixel(pixels, 2, 0), 0xFFFFFFFFu);
        EXPECT_EQ(Pixel(pixels, 4, 1), c.atColumn4);
        EXPECT_EQ(Pixel(pixels, 6, 1), c.atColumn6);
    }
    // Linear filtering between texel centres blends the neighbours.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
    device_->BeginScene();
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    // Pixel 1 samples u = 0.5 (between texel 0 and 1) on a 4-pixel quad showing half a texel on each side.
    PixelVertex quad[4];
    MakeQuad(quad, 0, 0, 4, 1);
    // A v of 0.25 is the centre of the upper of two texel rows, so the filter has nothing to mix
    // vertically.
    for (auto& v : quad) v.v = 0.25f;
    device_->SetFVF(kPixelFvf);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex));
    device_->SetTexture(0, nullptr);
    device_->EndScene();
    auto pixels = ReadTarget();
    // Pixel 2 of 4 samples u = 2 / 4 = 0.5, midway between the texel centres at 0.25 and 0.75, so
    // black and white mix to about 0x80.
    EXPECT_TRUE(ColorNear(Pixel(pixels, 2, 0), 0xFF808080u, 3));
    texture->Release();
}

TEST_F(Draw2dTest, RenderTargetWithItsOwnDepthSurfaceTestsDepth) {
    IDirect3DTexture9* target = UseTextureTarget(256, 256);  // larger than the automatic depth buffer
    // GetDepthStencilSurface hands out a reference of its own. It is kept to put the surface back
    // at the end and is then released.
    IDirect3DSurface9* savedDepth = nullptr;
    ASSERT_EQ(device_->GetDepthStencilSurface(&savedDepth), D3D_OK);
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilSurface(256, 256, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, true, &depth, nullptr),
              D3D_OK);
    device_->SetDepthStencilSurface(depth);
    // The device holds its own reference to the surface that is set, so the test can give up its
    // reference here and still draw with it.
    depth->Release();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    PixelVertex near[4], far[4];
    MakeQuad(near, 150, 150, 250, 250, 0xFFFF0000u);
    // The far quad starts 10 pixels further left and up than the near one. Pixel 145,200 is
    // covered by it alone and must be green, while at 200,200 the near quad's depth of 0.2 rejects
    // 0.8.
    MakeQuad(far, 140, 140, 250, 250, 0xFF00FF00u);
    for (auto& v : near) v.z = 0.2f;
    for (auto& v : far) v.z = 0.8f;
    device_->SetFVF(kPixelFvf);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, near, sizeof(PixelVertex));
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, far, sizeof(PixelVertex));
    device_->EndScene();
    auto pixels = ReadTarget();
    EXPECT_EQ(Pixel(pixels, 200, 200), 0xFFFF0000u);
    EXPECT_EQ(Pixel(pixels, 145, 200), 0xFF00FF00u);
    device_->SetDepthStencilSurface(savedDepth);
    savedDepth->Release();
    UseBackBuffer();
    target->Release();
}

// Overwrites the whole of level 0 with one colour, taking the size from the texture itself. It
// writes 32-bit texels, so it suits four-byte formats such as the one MakeTexture uses by default.
void FillTexture(IDirect3DTexture9* texture, std::uint32_t color) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (std::uint32_t y = 0; y < desc.Height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (std::uint32_t x = 0; x < desc.Width; ++x) row[x] = color;
    }
    texture->UnlockRect(0);
}

// Each stage samples its own texture, and a texture changed after a two-stage draw is uploaded to itself.
TEST_F(Draw2dTest, TwoStagesSampleTheirOwnTextures) {
    // Solid colours make the result independent of which texture coordinates a stage uses. The
    // lambdas capture nothing, so they convert to the function pointer MakeTexture expects.
    IDirect3DTexture9* first = MakeTexture(4, 4, [](int, int) { return 0xFFFF0000u; });
    IDirect3DTexture9* second = MakeTexture(4, 4, [](int, int) { return 0xFF00FF00u; });
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    // Stage 0 passes on its texture times the white vertex colour, and stage 1 adds its own
    // texture: red FF0000 plus green 00FF00 gives yellow FFFF00.
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    struct Step {
        const char* name;
        std::uint32_t firstColor;  // refilled before the draw when not 0
        std::uint32_t expected;
    };
    const Step steps[] = {
        {"red + green", 0, 0xFFFFFF00u},
        {"stage 0 refilled blue", 0xFF0000FFu, 0xFF00FFFFu},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Both textures are still bound from the previous draw when the refill happens. Blue
        // stored in the first gives blue + green = cyan; had it landed in the second, the sum
        // would be red + blue.
        if (step.firstColor != 0) FillTexture(first, step.firstColor);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        device_->BeginScene();
        device_->SetTexture(0, first);
        device_->SetTexture(1, second);
        DrawQuad(8, 8, 24, 24);
        device_->EndScene();
        EXPECT_EQ(Pixel(ReadTarget(), 12, 12), step.expected);
    }
    // Stage 1 goes back to disabled and both textures are unbound before the test releases them.
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device_->SetTexture(0, nullptr);
    device_->SetTexture(1, nullptr);
    first->Release();
    second->Release();
}

// Mipmaps of an automatically mipmapped render target follow what was last drawn or cleared into it.
TEST_F(Draw2dTest, AutoMipmappedRenderTargetSamplesItsLatestContentsMinified) {
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device_->CreateTexture(32, 32, 0, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8,
                                     D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    device_->SetRenderState(D3DRS_ZENABLE, 0);
    // Without a mip filter the device samples level 0 alone, and mipmaps left out of date would go
    // unnoticed.
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    struct Step {
        const char* name;
        bool draw;  // fill by drawing a quad, else by clearing
        std::uint32_t color;
    };
    // Neighbouring steps differ in colour, so a mipmap left over from the step before shows up as
    // the wrong colour. The third step checks that a clear refreshes the levels as a draw does.
    const Step steps[] = {{"drawn red", true, 0xFFFF0000u},
                          {"drawn green", true, 0xFF00FF00u},
                          {"cleared blue", false, 0xFF0000FFu},
                          {"drawn red again", true, 0xFFFF0000u}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        device_->SetRenderTarget(0, surface);
        device_->BeginScene();
        if (step.draw) {
            DrawQuad(0, 0, 32, 32, step.color);
        } else {
            device_->Clear(0, nullptr, D3DCLEAR_TARGET, step.color, 1.0f, 0);
        }
        device_->EndScene();
        // Drawing into the texture ends here; from now on it is a source, minified by 32 / 4 = 8,
        // which selects level 3.
        UseBackBuffer();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device_->BeginScene();
        device_->SetTexture(0, target);
        DrawQuad(8, 8, 12, 12);  // 32 texels over 4 pixels: the 4x4 level
        device_->SetTexture(0, nullptr);
        device_->EndScene();
        EXPECT_EQ(Pixel(ReadTarget(), 9, 9), step.color);
    }
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    surface->Release();
    target->Release();
}

}  // namespace
}  // namespace host::testing
