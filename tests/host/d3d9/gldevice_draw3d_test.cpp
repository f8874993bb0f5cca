/*
 * Draws triangles and quads with fixed-function lighting, world transforms and a pair of shaders,
 * and checks the colours read back from the target. Expected values come from the lighting formula
 * worked through by hand, with a small tolerance for rounding. Most tests share a triangle facing
 * the viewer or build their own vertices, clear, draw inside one scene and read a pixel
 * afterwards. The last test splits the work between threads: resources are made and released on
 * other threads, while drawing stays on the one that runs the test.
 */
#include <cmath>
#include <cstring>
#include <thread>

#include "host/d3d9/toonprograms.h"
#include "tests/host/d3d9/glfixture.h"
#include "tests/host/d3d9/vertices.h"

namespace host::testing {
namespace {

// A triangle over the middle of the target, facing the viewer (identity matrices: x, y in -1..1, z in 0..1).
const LitVertex kFacing[3] = {
    {-0.8f, 0.8f, 0.5f, 0, 0, -1, 0, 0}, {0.8f, 0.8f, 0.5f, 0, 0, -1, 1, 0}, {-0.8f, -0.8f, 0.5f, 0, 0, -1, 0, 1}};

class Draw3dTest : public GlDeviceTest {
protected:
    // Makes a managed texture in one colour, or from texels when that is given; color is then
    // ignored. The array is read row by row and must hold width * height entries. The caller
    // releases the result.
    IDirect3DTexture9* SolidTexture(std::uint32_t color, int width = 2, int height = 2,
                                    const std::uint32_t* texels = nullptr) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < width; ++x) row[x] = texels != nullptr ? texels[y * width + x] : color;
        }
        texture->UnlockRect(0);
        return texture;
    }
};

// The vector is the way the light travels, not the way to the light: 0,0,1 shines into the screen
// and hits a normal of 0,0,-1 head on. The value initialisation leaves ambient and specular at
// zero.
D3DLIGHT9 Directional(float x, float y, float z) {
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {x, y, z};
    light.Range = 1000.0f;
    return light;
}

TEST_F(Draw3dTest, LitTriangleFollowsMaterialAmbientAndLightAngle) {
    D3DLIGHT9 point{};
    point.Type = D3DLIGHT_POINT;
    point.Diffuse = {1, 1, 1, 1};
    point.Position = {0, 0, -1};
    point.Range = 10.0f;
    point.Attenuation0 = 2.0f;
    // The sine of 60 degrees; with 0.5 as z it makes a unit vector, so the cosine against the
    // normal is exactly one half.
    const float s60 = std::sqrt(3.0f) / 2.0f;
    struct Case {
        const char* name;
        D3DLIGHT9 light;
        std::uint32_t expected;  // 0.8, 0.4, 0.2 diffuse x angle and attenuation, plus 0.2 x 0.25 ambient
    };
    // Ambient adds 0.2 x 0x40 / 255 = 0.05 to each channel. Head on, red is 0.8 + 0.05 = 0.85, or
    // 0xD9; at 60 degrees it is 0.4 + 0.05 = 0.45, or 0x73; from behind just the 0.05 remains,
    // which is 0x0D.
    const Case cases[] = {
        {"light along the view", Directional(0, 0, 1), 0xFFD97340u},
        {"light at 60 degrees", Directional(s60, 0, 0.5f), 0xFF734026u},
        {"light from behind", Directional(0, 0, -1), 0xFF0D0D0Du},
        // Lit per vertex: each corner is 1.88 from the light, at cos 0.8, attenuated by half.
        {"point light, halved", point, 0xFF5E3621u},
    };
    D3DMATERIAL9 material{};
    material.Diffuse = {0.8f, 0.4f, 0.2f, 1.0f};
    material.Ambient = {0.2f, 0.2f, 0.2f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        device_->BeginScene();
        device_->SetRenderState(D3DRS_AMBIENT, 0xFF404040u);
        device_->SetMaterial(&material);
        device_->SetLight(0, &c.light);
        device_->LightEnable(0, true);
        device_->SetFVF(kLitFvf);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kFacing, sizeof(LitVertex)), D3D_OK);
        device_->EndScene();
        // The triangle's slanted edge runs through the centre of the target, so the probe moves 20
        // pixels up and left to be well inside.
        EXPECT_TRUE(ColorNear(Pixel(ReadTarget(), kWidth / 2 - 20, kHeight / 2 - 20), c.expected, 2));
    }
}

TEST_F(Draw3dTest, LightingOffUsesTheVertexColourAndTransforms) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    // Row-vector matrices: a translation in the last row moves the triangle right by half the target.
    D3DMATRIX world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}}};
    // Read as a column-vector matrix, the 1 in the last row would change w instead of x. The two
    // probes tell this apart: the right half must be green at the top, and the triangle's
    // untranslated place must stay black.
    device_->SetTransform(D3DTS_WORLD, &world);
    const ColorVertex triangle[3] = {
        {-1, 1, 0.5f, 0xFF00FF00u, 0, 0}, {0, 1, 0.5f, 0xFF00FF00u, 0, 0}, {-1, 0, 0.5f, 0xFF00FF00u, 0, 0}};
    device_->SetFVF(kColorFvf);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ColorVertex));
    device_->EndScene();
    auto pixels = ReadTarget();
    EXPECT_EQ(Pixel(pixels, kWidth / 2 + 2, 2), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, 2, 2), 0xFF000000u);
}

TEST_F(Draw3dTest, ToonProgramsLookUpTheRampByLightAndNormal) {
    // Normalisation cube: each face holds its own axis in biased form.
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device_->CreateCubeTexture(4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    // In cube face order +X, -X, +Y, -Y, +Z, -Z, with x in red, y in green and z in blue. A byte
    // of 0xFE stands for about 1, 0x7F for about 0 and 0x01 for about -1.
    const std::uint32_t faces[6] = {0x00FE7F7Fu, 0x00017F7Fu, 0x007FFE7Fu, 0x007F017Fu, 0x007F7FFEu, 0x007F7F01u};
    for (int face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < 4; ++x) row[x] = faces[face];
        }
        cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
    }
    const std::uint32_t rampTexels[4] = {0xFF202020u, 0xFF404040u, 0xFF808080u, 0xFFFFFFFFu};
    IDirect3DTexture9* ramp = SolidTexture(0, 2, 2, rampTexels);
    IDirect3DTexture9* surface = SolidTexture(0xFFFF8040u);

    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(device_->CreateVertexShader(kToonVertexShaderTokens, &vs), D3D_OK);
    ASSERT_EQ(device_->CreatePixelShader(kToonPixelShaderTokens, &ps), D3D_OK);
    // The offsets follow LitVertex: three floats of position, three of normal from byte 12 and two
    // texture coordinates from byte 24.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
                                          {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);

    struct Case {
        const char* name;
        float light[4];  // L = (-direction, 1)
        float color[4];  // light colour
        std::uint32_t expected;
    };
    // Colour = light x (material 0.5 x surface) x ramp; the ramp texel is chosen by saturate(dot(L, n)).
    const Case cases[] = {
        {"lit: last ramp texel", {0, 0, -1, 1}, {1, 1, 1, 1}, 0xFF7F4020u},
        {"unlit side: first ramp texel", {0, 0, 1, 1}, {1, 1, 1, 1}, 0xFF100804u},
        {"no light: black", {0, 0, 0, 0}, {0, 0, 0, 0}, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clear colour differs from all three expected colours, so a draw that leaves nothing
        // behind fails even in the black case.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699u, 1.0f, 0);
        device_->BeginScene();
        device_->SetVertexShader(vs);
        device_->SetPixelShader(ps);
        device_->SetVertexDeclaration(declaration);
        const float identity[7][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1},
                                      {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        // Registers 0 to 3 receive a 4x4 identity and 4 to 6 three more identity rows. Registers 7
        // and 8 both receive the light vector.
        device_->SetVertexShaderConstantF(0, &identity[0][0], 7);
        device_->SetVertexShaderConstantF(7, c.light, 1);
        device_->SetVertexShaderConstantF(8, c.light, 1);
        const float material[4] = {0.5f, 0.5f, 0.5f, 0.4f};
        device_->SetPixelShaderConstantF(2, material, 1);
        device_->SetPixelShaderConstantF(3, c.color, 1);
        device_->SetTexture(0, cube);
        device_->SetTexture(2, ramp);
        device_->SetTexture(3, surface);
        // A lookup at coordinate 1 has to stay on the last texel; with wrapping it would come
        // round to the first one and turn the lit case dark.
        for (std::uint32_t sampler : {2u, 3u}) {
            device_->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
            device_->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        }
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kFacing, sizeof(LitVertex)), D3D_OK);
        device_->EndScene();
        EXPECT_TRUE(ColorNear(Pixel(ReadTarget(), kWidth / 2 - 20, kHeight / 2 - 20), c.expected, 2));
    }
    // Textures, shaders and the declaration are taken off the device before their references are
    // released.
    for (std::uint32_t stage : {0u, 2u, 3u}) device_->SetTexture(stage, nullptr);
    device_->SetVertexShader(nullptr);
    device_->SetPixelShader(nullptr);
    device_->SetVertexDeclaration(nullptr);
    declaration->Release();
    vs->Release();
    ps->Release();
    surface->Release();
    ramp->Release();
    cube->Release();
}

TEST_F(Draw3dTest, TexturesMadeOnAnotherThreadDrawOnTheDevicesThread) {
    IDirect3DTexture9* texture = nullptr;
    // A failed ASSERT inside the lambda leaves just the lambda, so the pointer is checked again
    // after the join.
    std::thread loader([&] {
        ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < 4; ++x) row[x] = 0xFF11AA55u;
        }
        texture->UnlockRect(0);
        // Drawing belongs to the device's thread.
        EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
    });
    // The join has to come before the texture pointer is read: it makes the loader's writes
    // visible to this thread.
    loader.join();
    ASSERT_NE(texture, nullptr);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    device_->BeginScene();
    device_->SetTexture(0, texture);
    PixelVertex quad[4];
    MakeQuad(quad, 0, 0, 8, 8);
    device_->SetFVF(kPixelFvf);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex));
    // Stage 0 lets go of the texture before another thread releases it below.
    device_->SetTexture(0, nullptr);
    device_->EndScene();
    EXPECT_EQ(Pixel(ReadTarget(), 4, 4), 0xFF11AA55u);

    // Released elsewhere, its GL texture goes away on the device's thread; later work is unaffected.
    std::thread([&] { texture->Release(); }).join();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    // Reading the target after the clear makes the device do more work following the release, and
    // the pixel must show the new blue, not the texture's colour.
    EXPECT_EQ(Pixel(ReadTarget(), 4, 4), 0xFF0000FFu);
}

}  // namespace
}  // namespace host::testing
