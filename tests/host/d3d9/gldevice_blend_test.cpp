#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/d3d9/gldevice.h"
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

void SetBlend(IDirect3DDevice9* device, const BlendCase& c) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
    device->SetRenderState(D3DRS_SRCBLEND, c.src);
    device->SetRenderState(D3DRS_DESTBLEND, c.dst);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, c.separate);
    device->SetRenderState(D3DRS_SRCBLENDALPHA, c.srcAlpha);
    device->SetRenderState(D3DRS_DESTBLENDALPHA, c.dstAlpha);
}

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
        SetBlend(device_, c);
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

// A target without alpha reads alpha 1 wherever alpha is read, as on the platform: blending with the destination's
// alpha, reading its pixels back and sampling it, before anything is drawn, after a clear and after draws whose
// colours carry other alpha.
TEST_F(BlendTest, TargetsWithoutAlphaReadOpaqueAfterClearsAndDrawsThatCarryAlpha) {
    enum class Where { kBackBuffer, kTexture };
    const BlendCase opaque{"opaque", false, false, 0, 0, 0, 0, nullptr};
    const BlendCase addAlpha{
        "accumulate alpha, colour kept", true, true, D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLEND_ONE, nullptr};
    // The colour drawn is the destination's alpha.
    const BlendCase readAlpha{"destination alpha", true, false, D3DBLEND_DESTALPHA, D3DBLEND_ZERO, 0, 0, nullptr};
    auto draw = [&](float x0, float x1, D3DCOLOR color, const BlendCase& blend) {
        SetBlend(device_, blend);
        PixelVertex quad[4];
        MakeQuad(quad, x0, 0, x1, 32, color);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex)), D3D_OK);
    };
    for (Where where : {Where::kBackBuffer, Where::kTexture}) {
        SCOPED_TRACE(where == Where::kBackBuffer ? "back buffer" : "render-target texture");
        IDirect3DTexture9* texture = nullptr;
        if (where == Where::kTexture) texture = UseTextureTarget(32, 32, D3DFMT_X8R8G8B8);
        device_->BeginScene();
        device_->SetRenderState(D3DRS_ZENABLE, 0);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device_->SetFVF(kPixelFvf);
        draw(0, 32, 0xFFFFFFFFu, readAlpha);  // before any clear or draw
        EXPECT_EQ(Pixel(ReadTarget(), 16, 4), 0xFFFFFFFFu);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00336699u, 1.0f, 0);
        EXPECT_EQ(Pixel(ReadTarget(), 20, 4), 0xFF336699u);
        draw(8, 16, 0x20C08040u, opaque);
        draw(12, 24, 0x80000000u, addAlpha);
        draw(0, 32, 0xFFFFFFFFu, readAlpha);
        device_->EndScene();
        const auto pixels = ReadTarget();
        for (int x : {2, 10, 14, 20, 28}) EXPECT_EQ(Pixel(pixels, x, 4), 0xFFFFFFFFu) << x;

        if (texture != nullptr) {
            // Sampled into a target with alpha, the texture's alpha is 1.
            IDirect3DTexture9* withAlpha = UseTextureTarget(32, 32);
            device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000u, 1.0f, 0);
            device_->BeginScene();
            device_->SetTexture(0, texture);
            device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            draw(0, 32, 0xFFFFFFFFu, opaque);
            device_->SetTexture(0, nullptr);
            device_->EndScene();
            EXPECT_EQ(Pixel(ReadTarget(), 16, 4) >> 24, 0xFFu);
            withAlpha->Release();
            texture->Release();
        }
        UseBackBuffer();
    }
}

// Stage 0 and the vertices as the engine's 2D drawing sets them up: texture times vertex colour, alpha from the
// texture factor (its opaque modes), no texture; pre-transformed, or through an orthographic projection with the
// alpha test that drops fully transparent pixels; vertices of mixed colours, or all white (the texture alone).
struct StageCase {
    const char* name;
    std::uint32_t alphaOp, alphaArg1;
    bool textured, transformed, alphaTest, linear, white;
};

const StageCase kStageCases[] = {
    {"texture times colour", D3DTOP_MODULATE, D3DTA_TEXTURE, true, false, false, false, false},
    {"texture times colour, filtered", D3DTOP_MODULATE, D3DTA_TEXTURE, true, false, false, true, false},
    {"transformed, alpha tested", D3DTOP_MODULATE, D3DTA_TEXTURE, true, true, true, true, false},
    {"alpha from the texture factor", D3DTOP_SELECTARG1, D3DTA_TFACTOR, true, true, false, false, false},
    {"untextured", D3DTOP_MODULATE, D3DTA_TEXTURE, false, false, false, false, false},
    {"texture times white", D3DTOP_MODULATE, D3DTA_TEXTURE, true, false, false, false, true},
    {"texture times white, filtered and transformed", D3DTOP_MODULATE, D3DTA_TEXTURE, true, true, false, true, true},
};

class TwoDPathTest : public GlDeviceTest {
protected:
    static constexpr int kSide = 32;

    // Fails on the first few pixels of drawn that are not within tolerance of the same pixels of expected.
    static void ExpectSamePixels(const std::vector<std::uint32_t>& drawn, const std::vector<std::uint32_t>& expected,
                                 int tolerance = 3) {
        ASSERT_EQ(drawn.size(), expected.size());
        int mismatches = 0;
        for (std::size_t i = 0; i < drawn.size() && mismatches < 4; ++i) {
            if (!ColorNear(drawn[i], expected[i], tolerance)) {
                ++mismatches;
                ADD_FAILURE() << "pixel " << i % kSide << "," << i / kSide << ": "
                              << ColorNear(drawn[i], expected[i], tolerance).message();
            }
        }
    }

    // Texels of every alpha from 0 to 255 (all 255 when opaque) and mixed colours, so blending and filtering have
    // work to do.
    IDirect3DTexture9* MakeTexture(bool opaque = false) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (std::uint32_t y = 0; y < 8; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (std::uint32_t x = 0; x < 8; ++x) {
                const std::uint32_t alpha = opaque ? 255u : std::min(255u, (y * 8 + x) * 255 / 62);
                row[x] = alpha << 24 | (x * 36) << 16 | (y * 36) << 8 | ((x + y) * 18);
            }
        }
        texture->UnlockRect(0);
        return texture;
    }

    // One quad with a colour per corner over the whole target after clearing it; the pixels drawn, whether the
    // draw took the 2D path, and whether it sampled the texture alone there.
    std::vector<std::uint32_t> Draw(const BlendCase& c, const StageCase& s, IDirect3DTexture9* texture, bool* twoD,
                                    bool* textureOnly, bool* blendLeftOff = nullptr) {
        auto* gl = dynamic_cast<GlDevice*>(device_);
        const std::uint64_t before = gl->TwoDDraws(), textureOnlyBefore = gl->TextureOnlyDraws();
        const std::uint64_t leftOffBefore = gl->BlendsLeftOff();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x604080C0u, 1.0f, 0);
        device_->BeginScene();
        device_->SetRenderState(D3DRS_ZENABLE, 0);
        device_->SetRenderState(D3DRS_LIGHTING, 0);
        SetBlend(device_, c);
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, s.alphaTest);
        device_->SetRenderState(D3DRS_ALPHAREF, 1);
        device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, s.alphaOp);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, s.alphaArg1);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        device_->SetTexture(0, s.textured ? texture : nullptr);
        const std::uint32_t filter = s.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        const D3DCOLOR mixed[4] = {0xFFFFFFFFu, 0x80FF8040u, 0x20408080u, 0xC080FF20u};
        const D3DCOLOR white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        const D3DCOLOR* colors = s.white ? white : mixed;
        const float side = kSide;
        if (s.transformed) {
            D3DMATRIX ortho{};
            ortho.m[0][0] = 2.0f / side;
            ortho.m[1][1] = -2.0f / side;
            ortho.m[2][2] = 1.0f;
            ortho.m[3][0] = -1.0f;
            ortho.m[3][1] = 1.0f;
            ortho.m[3][3] = 1.0f;
            device_->SetTransform(D3DTS_PROJECTION, &ortho);
            const ColorVertex quad[4] = {{0, 0, 0.5f, colors[0], 0, 0},
                                         {side, 0, 0.5f, colors[1], 1, 0},
                                         {side, side, 0.5f, colors[2], 1, 1},
                                         {0, side, 0.5f, colors[3], 0, 1}};
            device_->SetFVF(kColorFvf);
            EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ColorVertex)), D3D_OK);
        } else {
            PixelVertex quad[4];
            MakeQuad(quad, 0, 0, side, side);
            for (int i = 0; i < 4; ++i) quad[i].color = colors[i];
            device_->SetFVF(kPixelFvf);
            EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex)), D3D_OK);
        }
        device_->EndScene();
        *twoD = gl->TwoDDraws() > before;
        *textureOnly = gl->TextureOnlyDraws() > textureOnlyBefore;
        if (blendLeftOff != nullptr) *blendLeftOff = gl->BlendsLeftOff() > leftOffBefore;
        return ReadTarget();
    }
};

// With an opaque texture too: the 2D path leaves blending off where it could only write the source (a copy, or a
// source whose alpha is one everywhere under an alpha blend) and draws the same pixels without it.
TEST_F(TwoDPathTest, DrawsTheSamePixelsAsTheGeneralPathInEveryBlendMode) {
    IDirect3DTexture9* graded = MakeTexture();
    IDirect3DTexture9* opaque = MakeTexture(true);
    IDirect3DTexture9* target = UseTextureTarget(kSide, kSide);
    auto* gl = dynamic_cast<GlDevice*>(device_);
    for (IDirect3DTexture9* texture : {graded, opaque}) {
        for (const StageCase& s : kStageCases) {
            for (const BlendCase& c : kCases) {
                SCOPED_TRACE(std::string(s.name) + ", " + c.name + (texture == opaque ? ", opaque texture" : ""));
                bool twoD = false, textureOnly = false, leftOff = false;
                gl->Set2dPathEnabled(false);
                const auto general = Draw(c, s, texture, &twoD, &textureOnly, &leftOff);
                EXPECT_FALSE(twoD);
                EXPECT_FALSE(leftOff);
                gl->Set2dPathEnabled(true);
                const auto fast = Draw(c, s, texture, &twoD, &textureOnly, &leftOff);
                // An alpha test stays on the general path unless the blend makes it change nothing.
                if (!s.alphaTest) {
                    EXPECT_TRUE(twoD);
                }
                EXPECT_EQ(textureOnly, s.white);
                const bool alphaOne = s.alphaArg1 == D3DTA_TFACTOR || (s.white && (!s.textured || texture == opaque));
                const bool copy = c.src == D3DBLEND_ONE && c.dst == D3DBLEND_ZERO &&
                                  (!c.separate || (c.srcAlpha == D3DBLEND_ONE && c.dstAlpha == D3DBLEND_ZERO));
                const bool alphaBlend = !c.separate && c.src == D3DBLEND_SRCALPHA && c.dst == D3DBLEND_INVSRCALPHA;
                EXPECT_EQ(leftOff, twoD && c.blend && (copy || (alphaOne && alphaBlend)));
                ExpectSamePixels(fast, general);
            }
        }
    }
    device_->SetTexture(0, nullptr);
    UseBackBuffer();
    target->Release();
    opaque->Release();
    graded->Release();
}

// Whether a texture is opaque follows its contents as they reach GL, band by band: one texel short of full alpha
// anywhere, in the first band sent or the last, or a change after an opaque draw, keeps the blend; so does a
// sampler that reads the border colour.
TEST_F(TwoDPathTest, BlendIsLeftOffOnlyWhileEveryTexelDrawnIsOpaque) {
    constexpr int kRows = 64;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(kSide, kRows, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    auto fill = [&](int seeThroughRow) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < kRows; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < kSide; ++x) row[x] = 0xFF000000u | static_cast<std::uint32_t>(x * 8) << 16 | y * 4u;
            if (y == seeThroughRow) row[5] = 0x80FF0000u;
        }
        texture->UnlockRect(0);
    };
    auto* gl = dynamic_cast<GlDevice*>(device_);
    const std::uint32_t background = 0xFF0000FFu;
    // Draws the texture's rows from the first one, one texel per pixel, over the background after sending its
    // rows in bands of eight; answers the pixels and whether the blend was left off.
    auto draw = [&](std::uint32_t address, bool* leftOff) {
        bool pending = true;
        for (int band = 0; band < kRows / 8 && pending; ++band) texture->PreLoadPart(kSide * 4 * 8, &pending);
        const std::uint64_t before = gl->BlendsLeftOff();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
        device_->BeginScene();
        device_->SetRenderState(D3DRS_ZENABLE, 0);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTexture(0, texture);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
        PixelVertex quad[4];
        MakeQuad(quad, 0, 0, kSide, kSide);
        for (PixelVertex& v : quad) v.v *= static_cast<float>(kSide) / kRows;
        device_->SetFVF(kPixelFvf);
        EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex)), D3D_OK);
        device_->EndScene();
        *leftOff = gl->BlendsLeftOff() > before;
        return ReadTarget();
    };
    IDirect3DTexture9* target = UseTextureTarget(kSide, kSide);
    struct Step {
        const char* name;
        int seeThroughRow;  // -1: none
        std::uint32_t address;
        bool leftOff;
    };
    const Step steps[] = {
        {"opaque", -1, D3DTADDRESS_CLAMP, true},
        {"a texel in the first band", 2, D3DTADDRESS_CLAMP, false},
        {"opaque again", -1, D3DTADDRESS_CLAMP, true},
        {"a texel in the last band, not drawn", kRows - 1, D3DTADDRESS_CLAMP, false},
        {"opaque, sampled with the border", -1, D3DTADDRESS_BORDER, false},
        {"opaque, wrapped", -1, D3DTADDRESS_WRAP, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        fill(step.seeThroughRow);
        bool leftOff = false;
        const auto pixels = draw(step.address, &leftOff);
        EXPECT_EQ(leftOff, step.leftOff);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                std::uint32_t expected = 0xFF000000u | static_cast<std::uint32_t>(x * 8) << 16 | y * 4u;
                // Half of the texel's red over the blue background; alpha a quarter plus a half.
                if (y == step.seeThroughRow && x == 5) expected = 0xBF80007Fu;
                ASSERT_TRUE(ColorNear(Pixel(pixels, x, y), expected, 1)) << x << "," << y;
            }
        }
    }
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device_->SetTexture(0, nullptr);
    UseBackBuffer();
    target->Release();
    texture->Release();
}

// On a target without alpha, an unblended draw whose source alpha is one everywhere writes alpha too (it can only
// write the one the target keeps): the same pixels as the general path over a blended layer beneath, and the
// target's alpha still reads one to a blend with the destination's alpha. A source with alpha below one, or a
// target with alpha, keeps the mask as it was.
TEST_F(TwoDPathTest, AnOpaqueDrawOnATargetWithoutAlphaWritesAlphaTooWithTheSamePixels) {
    IDirect3DTexture9* graded = MakeTexture();
    IDirect3DTexture9* opaque = MakeTexture(true);
    auto* gl = dynamic_cast<GlDevice*>(device_);
    const BlendCase alphaBlend = kCases[0];
    const BlendCase readAlpha{"destination alpha", true, false, D3DBLEND_DESTALPHA, D3DBLEND_ZERO, 0, 0, nullptr};
    auto quad = [&](IDirect3DTexture9* texture, float x0, float x1, const BlendCase& blend) {
        SetBlend(device_, blend);
        device_->SetTexture(0, texture);
        PixelVertex v[4];
        MakeQuad(v, x0, 0, x1, kSide);
        EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(PixelVertex)), D3D_OK);
    };
    // The graded texture blended over the whole target, the top texture over its left three quarters, then the
    // destination's alpha as white over the right half.
    auto draw = [&](IDirect3DTexture9* top, bool* kept) {
        const std::uint64_t before = gl->AlphaWritesKept();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00336699u, 1.0f, 0);
        device_->BeginScene();
        device_->SetRenderState(D3DRS_ZENABLE, 0);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device_->SetFVF(kPixelFvf);
        quad(graded, 0, kSide, alphaBlend);
        quad(top, 0, kSide * 3 / 4, alphaBlend);
        quad(nullptr, kSide / 2, kSide, readAlpha);
        device_->SetTexture(0, nullptr);
        device_->EndScene();
        *kept = gl->AlphaWritesKept() > before;
        return ReadTarget();
    };
    struct Case {
        const char* name;
        D3DFORMAT target;
        bool opaqueTop, kept;
    };
    const Case cases[] = {
        {"opaque texture, target without alpha", D3DFMT_X8R8G8B8, true, true},
        {"graded texture, target without alpha", D3DFMT_X8R8G8B8, false, false},
        {"opaque texture, target with alpha", D3DFMT_A8R8G8B8, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DTexture9* target = UseTextureTarget(kSide, kSide, c.target);
        IDirect3DTexture9* top = c.opaqueTop ? opaque : graded;
        bool kept = false;
        gl->Set2dPathEnabled(false);
        const auto general = draw(top, &kept);
        EXPECT_FALSE(kept);
        gl->Set2dPathEnabled(true);
        const auto fast = draw(top, &kept);
        EXPECT_EQ(kept, c.kept);
        ExpectSamePixels(fast, general);
        if (c.target == D3DFMT_X8R8G8B8) {
            for (int x : {kSide / 2, kSide * 3 / 4 - 1, kSide - 1})
                EXPECT_EQ(Pixel(fast, x, kSide / 2), 0xFFFFFFFFu) << x;
        }
        UseBackBuffer();
        target->Release();
    }
    opaque->Release();
    graded->Release();
}

// A quad reaching far past the target is cut down to it before it is drawn, with the same pixels as the general
// path draws it whole: pre-transformed or through the matrices, a triangle list or a fan, alone or followed by a
// quad inside the target in one list, sampled by point or filtered, blended. A quad that cannot be cut without a
// change (corners of different colours, turned on the target) or that stays inside is drawn as it is.
TEST_F(TwoDPathTest, AQuadReachingPastTheTargetIsCutToItWithTheSamePixels) {
    struct QuadCase {
        const char* name;
        bool transformed, list, linear, mixedColors, turned, inside, cut;
        bool secondQuad;  // a list of two: a small quad inside the target follows
    };
    const QuadCase cases[] = {
        {"pre-transformed fan", false, false, false, false, false, false, true, false},
        {"pre-transformed list, filtered", false, true, true, false, false, false, true, false},
        {"transformed list", true, true, false, false, false, false, true, false},
        {"transformed fan, filtered", true, false, true, false, false, false, true, false},
        {"corners of different colours", false, true, true, true, false, false, false, false},
        {"turned on the target", true, true, true, false, true, false, false, false},
        {"inside the target", false, true, true, false, false, true, false, false},
        {"list of two quads, pre-transformed", false, true, true, false, false, false, true, true},
        {"list of two quads, transformed", true, true, false, false, false, false, true, true},
        {"list of two quads, the first of different colours", false, true, true, true, false, false, false, true},
    };
    IDirect3DTexture9* texture = MakeTexture();
    IDirect3DTexture9* target = UseTextureTarget(kSide, kSide);
    auto* gl = dynamic_cast<GlDevice*>(device_);
    auto draw = [&](const QuadCase& q, bool* cut) {
        const std::uint64_t before = gl->QuadsClipped();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x604080C0u, 1.0f, 0);
        device_->BeginScene();
        device_->SetRenderState(D3DRS_ZENABLE, 0);
        device_->SetRenderState(D3DRS_LIGHTING, 0);
        SetBlend(device_, kCases[0]);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        device_->SetTexture(0, texture);
        const std::uint32_t filter = q.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        // Corners clockwise from the top left; the target shows a part of the texture's middle, magnified.
        const float x0 = q.inside ? 3.0f : -70.0f, y0 = q.inside ? 5.0f : -90.0f;
        const float x1 = q.inside ? 29.0f : 110.0f, y1 = q.inside ? 30.0f : 60.0f;
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const D3DCOLOR colors[4] = {0xFFFFFFFFu, q.mixedColors ? 0x80FF8040u : 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        const int order[6] = {0, 1, 2, 0, 2, 3};
        const int count = q.list ? 6 : 4;
        // The second quad: inside, a part of the texture, drawn after the first when asked for.
        const float small[4][2] = {{4, 6}, {20, 6}, {20, 18}, {4, 18}};
        const float smallUv[4][2] = {{0.25f, 0.5f}, {1, 0.5f}, {1, 1}, {0.25f, 1}};
        auto corner = [&](int i, float* x, float* y, float* u, float* v, D3DCOLOR* color) {
            const bool second = i >= 6;
            const int c = second ? order[i - 6] : q.list ? order[i] : i;
            *x = second ? small[c][0] : corners[c][0];
            *y = second ? small[c][1] : corners[c][1];
            *u = second ? smallUv[c][0] : uv[c][0];
            *v = second ? smallUv[c][1] : uv[c][1];
            *color = second ? 0xFFFFFFFFu : colors[c];
        };
        const int total = q.secondQuad ? 12 : count;
        const D3DPRIMITIVETYPE type = q.list ? D3DPT_TRIANGLELIST : D3DPT_TRIANGLEFAN;
        const std::uint32_t primitives = q.secondQuad ? 4 : 2;
        if (q.transformed) {
            // Half-size world units, through an orthographic projection, turned a little when asked.
            const float side = kSide, angle = q.turned ? 0.2f : 0.0f;
            D3DMATRIX world{}, ortho{};
            world.m[0][0] = 2.0f * std::cos(angle);
            world.m[0][1] = 2.0f * std::sin(angle);
            world.m[1][0] = -2.0f * std::sin(angle);
            world.m[1][1] = 2.0f * std::cos(angle);
            world.m[2][2] = world.m[3][3] = 1.0f;
            ortho.m[0][0] = 2.0f / side;
            ortho.m[1][1] = -2.0f / side;
            ortho.m[2][2] = 1.0f;
            ortho.m[3][0] = -1.0f;
            ortho.m[3][1] = 1.0f;
            ortho.m[3][3] = 1.0f;
            device_->SetTransform(D3DTS_WORLD, &world);
            device_->SetTransform(D3DTS_PROJECTION, &ortho);
            ColorVertex vertices[12];
            for (int i = 0; i < total; ++i) {
                ColorVertex& c = vertices[i];
                corner(i, &c.x, &c.y, &c.u, &c.v, &c.color);
                c.x /= 2;
                c.y /= 2;
                c.z = 0.5f;
            }
            device_->SetFVF(kColorFvf);
            EXPECT_EQ(device_->DrawPrimitiveUP(type, primitives, vertices, sizeof(ColorVertex)), D3D_OK);
            const D3DMATRIX identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
            device_->SetTransform(D3DTS_WORLD, &identity);
        } else {
            PixelVertex vertices[12];
            for (int i = 0; i < total; ++i) {
                PixelVertex& c = vertices[i];
                corner(i, &c.x, &c.y, &c.u, &c.v, &c.color);
                c.z = 0.5f;
                c.rhw = 1.0f;
            }
            device_->SetFVF(kPixelFvf);
            EXPECT_EQ(device_->DrawPrimitiveUP(type, primitives, vertices, sizeof(PixelVertex)), D3D_OK);
        }
        device_->EndScene();
        *cut = gl->QuadsClipped() > before;
        return ReadTarget();
    };
    for (const QuadCase& q : cases) {
        SCOPED_TRACE(q.name);
        bool cut = false;
        gl->Set2dPathEnabled(false);
        const auto whole = draw(q, &cut);
        EXPECT_FALSE(cut);
        gl->Set2dPathEnabled(true);
        const auto fast = draw(q, &cut);
        EXPECT_EQ(cut, q.cut);
        ExpectSamePixels(fast, whole);
    }
    device_->SetTexture(0, nullptr);
    UseBackBuffer();
    target->Release();
    texture->Release();
}

// A fill of the whole target in one opaque colour, with nothing blended, is done as a clear and leaves the pixels the
// general path's draw leaves, scissored too; a fill a pixel short, one that carries alpha, a textured one or one
// that keeps the target's alpha is drawn.
TEST_F(TwoDPathTest, AFillOfTheWholeTargetIsAClearWithTheSamePixels) {
    struct FillCase {
        const char* name;
        bool transformed;
        float right;  // of the fill, in target pixels from the left edge of the first column
        D3DCOLOR color;
        bool blend, textured, scissor, keepAlpha, cleared;
    };
    const FillCase cases[] = {
        {"pre-transformed, copied", false, 32, 0xFF336699u, false, false, false, false, true},
        {"transformed, alpha blended", true, 32, 0xFF336699u, true, false, false, false, true},
        {"scissored", false, 32, 0xFF336699u, false, false, true, false, true},
        {"a pixel short", false, 31, 0xFF336699u, false, false, false, false, false},
        {"carrying alpha", false, 32, 0x80336699u, false, false, false, false, false},
        {"textured", false, 32, 0xFFFFFFFFu, false, true, false, false, false},
        {"keeping the target's alpha", false, 32, 0xFF336699u, false, false, false, true, false},
    };
    IDirect3DTexture9* texture = MakeTexture(true);
    IDirect3DTexture9* target = UseTextureTarget(kSide, kSide);
    auto* gl = dynamic_cast<GlDevice*>(device_);
    auto draw = [&](const FillCase& f, bool* cleared) {
        const std::uint64_t before = gl->FillsCleared();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x604080C0u, 1.0f, 0);
        device_->BeginScene();
        device_->SetRenderState(D3DRS_ZENABLE, 0);
        device_->SetRenderState(D3DRS_LIGHTING, 0);
        SetBlend(device_, f.blend ? kCases[0] : kCases[5]);
        device_->SetRenderState(D3DRS_COLORWRITEENABLE, f.keepAlpha ? 0x7u : 0xFu);
        const RECT scissor{4, 6, 20, 22};
        device_->SetScissorRect(&scissor);
        device_->SetRenderState(D3DRS_SCISSORTESTENABLE, f.scissor);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        device_->SetTexture(0, f.textured ? texture : nullptr);
        // Pixel centres on whole coordinates: the fill's edges lie half a pixel outside the centres it covers.
        const float x0 = -0.5f, y0 = -0.5f, x1 = f.right - 0.5f, y1 = kSide - 0.5f;
        if (f.transformed) {
            const D3DMATRIX ortho = EngineOrtho2d(kSide, kSide);
            device_->SetTransform(D3DTS_PROJECTION, &ortho);
            const ColorVertex quad[4] = {{x0 + 0.5f, y0 + 0.5f, 0.5f, f.color, 0, 0},
                                         {x1 + 0.5f, y0 + 0.5f, 0.5f, f.color, 1, 0},
                                         {x1 + 0.5f, y1 + 0.5f, 0.5f, f.color, 1, 1},
                                         {x0 + 0.5f, y1 + 0.5f, 0.5f, f.color, 0, 1}};
            device_->SetFVF(kColorFvf);
            EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ColorVertex)), D3D_OK);
        } else {
            PixelVertex quad[4];
            MakeQuad(quad, x0, y0, x1, y1, f.color);
            device_->SetFVF(kPixelFvf);
            EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex)), D3D_OK);
        }
        device_->EndScene();
        device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
        device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
        *cleared = gl->FillsCleared() > before;
        return ReadTarget();
    };
    for (const FillCase& f : cases) {
        SCOPED_TRACE(f.name);
        bool cleared = false;
        gl->Set2dPathEnabled(false);
        const auto drawn = draw(f, &cleared);
        EXPECT_FALSE(cleared);
        gl->Set2dPathEnabled(true);
        const auto fast = draw(f, &cleared);
        EXPECT_EQ(cleared, f.cleared);
        ExpectSamePixels(fast, drawn, 1);
        // The fill is seen where it should be, and the background beside it.
        const std::uint32_t inside = Pixel(fast, 10, 10), outside = Pixel(fast, f.scissor ? 2 : 31, 2);
        EXPECT_NE(inside, 0x604080C0u);
        EXPECT_EQ(outside == 0x604080C0u, f.scissor || f.right < kSide);
    }
    device_->SetTexture(0, nullptr);
    UseBackBuffer();
    target->Release();
    texture->Release();
}

TEST_F(TwoDPathTest, LongTriangleListsDrawEveryQuad) {
    // More quads than one piece holds, each one pixel, in a row per line of the back buffer.
    std::vector<PixelVertex> vertices;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            PixelVertex quad[4];
            MakeQuad(quad, static_cast<float>(x), static_cast<float>(y), x + 1.0f, y + 1.0f,
                     0xFF000000u | static_cast<std::uint32_t>(x * 2) << 16 | static_cast<std::uint32_t>(y * 2));
            for (int index : {0, 1, 2, 0, 2, 3}) vertices.push_back(quad[index]);
        }
    }
    auto* gl = dynamic_cast<GlDevice*>(device_);
    const std::uint64_t before = gl->TwoDDraws();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    device_->BeginScene();
    device_->SetRenderState(D3DRS_ZENABLE, 0);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetFVF(kPixelFvf);
    for (std::size_t first = 0; first < vertices.size(); first += 60000) {
        const std::size_t count = std::min<std::size_t>(60000, vertices.size() - first);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<std::uint32_t>(count / 3), &vertices[first],
                                           sizeof(PixelVertex)),
                  D3D_OK);
    }
    device_->EndScene();
    EXPECT_GT(gl->TwoDDraws(), before);
    const auto pixels = ReadTarget();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t expected =
                0xFF000000u | static_cast<std::uint32_t>(x * 2) << 16 | static_cast<std::uint32_t>(y * 2);
            ASSERT_TRUE(ColorNear(Pixel(pixels, x, y), expected, 0)) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace host::testing
