/*
 * Drives the recording device through the Direct3D 9 interface and checks its results, the state
 * it keeps and the calls it logs. The fixture gives each of its tests a new device with a 64 by 32
 * back buffer, plus the adapter behind it, which a test may change afterwards to alter limits,
 * format support or query support. Objects come back with a reference that the test has to
 * release, and the order matters: a bound object is also held by the device, and a default-pool
 * object still held makes Reset fail. The last test needs no device and asks the Direct3D object
 * itself.
 */
#include "host/d3d9/recordingdevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "host/d3d9/direct3d.h"
#include "host/d3d9/names.h"
#include "host/d3d9/toonprograms.h"
#include "tests/host/d3d9/vertices.h"

namespace host::testing {
namespace {

using ::testing::ElementsAre;

// The adapter is shared with the device, so a change made through adapter_ in a test body shows in
// the device's later answers.
class RecordingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        adapter_ = std::make_shared<Adapter>();
        // The tests on the default viewport and on reading back the render target count on this
        // size.
        params_.BackBufferWidth = 64;
        params_.BackBufferHeight = 32;
        device_ = RecordingDevice::Create(adapter_, params_);
        ASSERT_NE(device_, nullptr);
    }
    // Gives back the reference the fixture has held since Create.
    void TearDown() override { device_->Release(); }

    // Copies only the text of each logged call, in log order, so that a whole sequence can be
    // compared at once. The log reaches back to the last ClearCalls.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& call : device_->Calls()) texts.push_back(call.text);
        return texts;
    }

    // Smaller than the back buffer, so that a viewport taken from the target can be told from the
    // default one. It lies in the default pool, where render targets have to be, and so blocks
    // Reset while held. The caller owns the one reference returned.
    IDirect3DTexture9* RenderTargetTexture() {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                         nullptr),
                  D3D_OK);
        return texture;
    }

    std::shared_ptr<Adapter> adapter_;
    // Kept after creation because the lost-device test passes it to Reset, at the end with a new
    // width.
    D3DPRESENT_PARAMETERS params_;
    RecordingDevice* device_ = nullptr;
};

// Texture addresses differ from run to run, so the expected text has to be built with the same %p
// format that the log uses.
std::string PointerText(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

TEST_F(RecordingDeviceTest, RecordsEveryCallInOrderWithItsArguments) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // Drops what came before, so that the list compared below starts with BeginScene.
    device_->ClearCalls();
    PixelVertex quad[4];
    MakeQuad(quad, 0, 0, 8, 8);
    device_->BeginScene();
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetTexture(0, texture);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetFVF(kPixelFvf);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex));
    device_->EndScene();
    // States are logged by name but their values as plain numbers: D3DBLEND_SRCALPHA is 5,
    // D3DTEXF_LINEAR 2 and D3DTOP_MODULATE 4. The vertex format 0x144 is XYZRHW 0x004 plus DIFFUSE
    // 0x040 plus TEX1 0x100. The draw logs its type, its primitive count and the 28-byte stride,
    // but not the vertex pointer.
    EXPECT_THAT(
        Texts(),
        ElementsAre("BeginScene()", "SetRenderState(D3DRS_SRCBLEND, 5)", "SetTexture(0, " + PointerText(texture) + ")",
                    "SetSamplerState(0, D3DSAMP_MINFILTER, 2)", "SetTextureStageState(0, D3DTSS_ALPHAOP, 4)",
                    "SetFVF(0x144)", "DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, 28)", "EndScene()"));
    // Counting goes by the bare method name, without arguments.
    EXPECT_EQ(device_->CountCalls("SetRenderState"), 1u);
    // The device holds a reference to a bound texture, so it is unbound before the test gives up
    // its own.
    device_->SetTexture(0, nullptr);
    texture->Release();
}

// Nothing is set before the reads, so each value comes from the device's own initial state.
TEST_F(RecordingDeviceTest, StartsWithThePlatformDefaults) {
    struct State {
        D3DRENDERSTATETYPE state;
        std::uint32_t value;
    };
    for (State s :
         {State{D3DRS_ZENABLE, D3DZB_TRUE}, State{D3DRS_ZWRITEENABLE, 1}, State{D3DRS_CULLMODE, D3DCULL_CCW},
          State{D3DRS_LIGHTING, 1}, State{D3DRS_SRCBLEND, D3DBLEND_ONE}, State{D3DRS_DESTBLEND, D3DBLEND_ZERO},
          State{D3DRS_ALPHABLENDENABLE, 0}, State{D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
          State{D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu}, State{D3DRS_COLORWRITEENABLE, 0xF},
          State{D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, State{D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}}) {
        std::uint32_t value = 0;
        device_->GetRenderState(s.state, &value);
        // All states share this one check, so the message has to name the one that failed.
        EXPECT_EQ(value, s.value) << RenderStateName(s.state);
    }
    std::uint32_t value = 0;
    // Only the first stage starts out active. Stage 1 is disabled, which ends the texture cascade
    // there.
    device_->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, D3DTOP_MODULATE);
    device_->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, D3DTOP_DISABLE);
    // Reads sampler 3 and not 0, so that defaults given to the first sampler alone would be
    // noticed.
    device_->GetSamplerState(3, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, D3DTADDRESS_WRAP);
    device_->GetSamplerState(3, D3DSAMP_MAGFILTER, &value);
    EXPECT_EQ(value, D3DTEXF_POINT);
    D3DVIEWPORT9 viewport;
    device_->GetViewport(&viewport);
    // The viewport starts out covering the whole back buffer that SetUp asked for.
    EXPECT_EQ(viewport.Width, 64u);
    EXPECT_EQ(viewport.Height, 32u);
}

// Each row sets the adapter's limits anew before it asks for a texture, so no row depends on the
// one before. The device must look at the adapter on each CreateTexture, not at a copy taken when
// the device was made.
TEST_F(RecordingDeviceTest, TextureCreationFollowsCapabilitiesAndFormatSupport) {
    // The caps and the maximum replace the adapter's values for the row. rgb565Supported matters
    // only where the row asks for D3DFMT_R5G6B5.
    struct Case {
        const char* name;
        std::uint32_t textureCaps, maxSize;
        bool rgb565Supported;
        std::uint32_t width, height, usage;
        D3DFORMAT format;
        D3DPOOL pool;
        HRESULT expected;
    };
    const std::uint32_t kPow2 = D3DPTEXTURECAPS_POW2, kSquare = D3DPTEXTURECAPS_SQUAREONLY;
    // Neighbouring rows differ in little, so that one rule decides each. 100 by 64 breaks the
    // power-of-two rule by its width alone, while 128 by 64 passes it and then breaks the square
    // rule. The scratch row breaks both rules and the maximum of 64 with its 100 by 60, and is
    // still accepted.
    const Case cases[] = {
        {"any size", 0, 4096, true, 100, 60, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK},
        {"power of two required", kPow2, 4096, true, 100, 64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"power of two given", kPow2, 4096, true, 128, 64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3D_OK},
        {"square required", kSquare, 4096, true, 128, 64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"scratch ignores limits", kPow2 | kSquare, 64, true, 100, 60, 0, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, D3D_OK},
        {"above maximum", 0, 1024, true, 2048, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"refused format", 0, 4096, false, 16, 16, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"render target outside default pool", 0, 4096, true, 16, 16, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
         D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"dynamic managed", 0, 4096, true, 16, 16, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
         D3DERR_INVALIDCALL},
        {"zero size", 0, 4096, true, 0, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
        {"unknown format", 0, 4096, true, 16, 16, 0, D3DFMT_A8R3G3B2, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the current caps, so that only the texture limits change and the other
        // fields keep their values.
        D3DCAPS9 caps = adapter_->Caps();
        caps.TextureCaps = c.textureCaps;
        caps.MaxTextureWidth = caps.MaxTextureHeight = c.maxSize;
        adapter_->SetCaps(caps);
        adapter_->SetSupport(Adapter::Use::kTexture, D3DFMT_R5G6B5, c.rgb565Supported);
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(c.width, c.height, 1, c.usage, c.format, c.pool, &texture, nullptr),
                  c.expected);
        // A refused creation must also leave the pointer null, since callers may test that instead
        // of the result.
        EXPECT_EQ(texture != nullptr, c.expected == D3D_OK);
        if (texture != nullptr) texture->Release();
    }
}

TEST_F(RecordingDeviceTest, MipChainsAndLevelDescriptions) {
    IDirect3DTexture9* texture = nullptr;
    // Zero levels asks for the full chain. The longer side decides its length: 64, 32, 16, 8, 4,
    // 2, 1 makes seven levels, the short side staying at 1 once it gets there.
    ASSERT_EQ(device_->CreateTexture(64, 16, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 7u);
    D3DSURFACE_DESC desc;
    // Level 3 is halved three times, so 64 by 16 becomes 8 by 2.
    ASSERT_EQ(texture->GetLevelDesc(3, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Height, 2u);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
    // Levels count from 0, so 7 is the first index past the chain.
    EXPECT_EQ(texture->GetLevelDesc(7, &desc), D3DERR_INVALIDCALL);
    texture->Release();
    // Zero levels again, but with automatic mipmaps the lower levels belong to the device and the
    // texture shows only its top one.
    ASSERT_EQ(
        device_->CreateTexture(64, 16, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    texture->Release();
}

TEST_F(RecordingDeviceTest, LocksGiveMemoryOnceAndOnlyWhereAllowed) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(16, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT whole, part;
    ASSERT_EQ(texture->LockRect(0, &whole, nullptr, 0), D3D_OK);
    // 16 texels of two bytes make a row of 32 bytes, without padding.
    EXPECT_EQ(whole.Pitch, 32);
    // A level takes one lock at a time, and below an unlock without an open lock is refused as
    // well.
    EXPECT_EQ(texture->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    // The order is left, top, right, bottom, so the part starts at column 2 of row 3.
    RECT rect{2, 3, 4, 5};
    ASSERT_EQ(texture->LockRect(0, &part, &rect, D3DLOCK_READONLY), D3D_OK);
    // whole.pBits comes from a lock already closed, so this also needs the level's memory to stay
    // where it was between locks. Three rows of 32 bytes and two texels of 2 bytes put the part at
    // byte 100.
    EXPECT_EQ(static_cast<std::uint8_t*>(part.pBits) - static_cast<std::uint8_t*>(whole.pBits), 3 * 32 + 2 * 2);
    texture->UnlockRect(0);
    // Right and bottom are exclusive: 16 would still fit the width, 17 is one too many.
    RECT outside{0, 0, 17, 8};
    EXPECT_EQ(texture->LockRect(0, &part, &outside, 0), D3DERR_INVALIDCALL);
    texture->Release();

    // A render target in the default pool cannot be locked, not even as a whole.
    IDirect3DTexture9* target = RenderTargetTexture();
    EXPECT_EQ(target->LockRect(0, &whole, nullptr, 0), D3DERR_INVALIDCALL);
    target->Release();
}

TEST_F(RecordingDeviceTest, ReferencesKeepObjectsAliveWhileBoundOrHeld) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // AddRef and Release return the new count: 1 from creation, up to 2 and back to 1.
    EXPECT_EQ(texture->AddRef(), 2u);
    EXPECT_EQ(texture->Release(), 1u);
    device_->SetTexture(0, texture);
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    // The caller's, the device's and the surface's references.
    EXPECT_EQ(texture->Release(), 2u);
    // This drops the device's reference, which leaves the surface as the only thing that keeps the
    // texture alive. GetDesc below must still work.
    device_->SetTexture(0, nullptr);
    D3DSURFACE_DESC desc;
    EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(surface->Release(), 0u);
}

TEST_F(RecordingDeviceTest, SetRenderTargetResetsViewportAndScissorToTheTarget) {
    IDirect3DTexture9* target = RenderTargetTexture();
    IDirect3DSurface9* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    // The new target pulls both rectangles in from the 64 by 32 back buffer to its own 16 by 16.
    ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
    D3DVIEWPORT9 viewport;
    device_->GetViewport(&viewport);
    RECT scissor;
    device_->GetScissorRect(&scissor);
    EXPECT_EQ(viewport.Width, 16u);
    EXPECT_EQ(scissor.right, 16);
    // A viewport past the target is refused and the old one kept.
    D3DVIEWPORT9 wide{0, 0, 32, 16, 0, 1};
    EXPECT_EQ(device_->SetViewport(&wide), D3DERR_INVALIDCALL);
    // GetRenderTarget hands out a further reference, so current and surface are released
    // separately although they are the same object.
    IDirect3DSurface9* current = nullptr;
    device_->GetRenderTarget(0, &current);
    EXPECT_EQ(current, surface);
    current->Release();
    surface->Release();
    // Not a render target: refused.
    IDirect3DSurface9* plain = nullptr;
    // Size and format would suit a target, so only the kind of surface and its pool can be the
    // reason for the refusal.
    device_->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr);
    EXPECT_EQ(device_->SetRenderTarget(0, plain), D3DERR_INVALIDCALL);
    plain->Release();
    IDirect3DSurface9* back = nullptr;
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // Puts the back buffer in place again, so that the device no longer holds the texture's
    // surface when the test releases the texture.
    device_->SetRenderTarget(0, back);
    back->Release();
    target->Release();
}

// Walks one loss from start to end: lost, then ready for a reset, then reset once nothing in the
// default pool is held.
TEST_F(RecordingDeviceTest, LostDeviceComesBackThroughResetOnceDefaultObjectsAreGone) {
    // Not the default value, so that the check after Reset can tell a return to the defaults from
    // a state that survived.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    IDirect3DTexture9* managed = nullptr;
    device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr);
    IDirect3DTexture9* target = RenderTargetTexture();
    IDirect3DSurface9* back = nullptr;
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);

    // From here the device reports the loss, and Reset itself fails the same way until AllowReset
    // is called.
    device_->InjectDeviceLost();
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->BeginScene(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Reset(&params_), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);  // ignored while lost

    // The device goes from lost to not reset, which tells an application that it may now call
    // Reset.
    device_->AllowReset();
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device_->Reset(&params_), D3DERR_INVALIDCALL);  // render target and back buffer still held
    target->Release();
    EXPECT_EQ(device_->Reset(&params_), D3DERR_INVALIDCALL);  // back buffer still held
    back->Release();
    // A changed width shows that Reset works from the parameters it is given; the viewport checked
    // below follows it to 80.
    params_.BackBufferWidth = 80;
    ASSERT_EQ(device_->Reset(&params_), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    std::uint32_t cull = 0;
    device_->GetRenderState(D3DRS_CULLMODE, &cull);
    // The cull mode set at the start is gone, so a caller has to set its render states again after
    // each reset.
    EXPECT_EQ(cull, D3DCULL_CCW);
    D3DVIEWPORT9 viewport;
    device_->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 80u);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    device_->EndScene();
    D3DSURFACE_DESC desc;
    EXPECT_EQ(managed->GetLevelDesc(0, &desc), D3D_OK);  // managed objects survive
    managed->Release();
}

// A fault is armed for a single call. The first run of a row must return exactly the injected
// code, and the second must succeed, which shows that the fault is used up and the failure left
// nothing behind.
TEST_F(RecordingDeviceTest, ForcedFailuresAreReportedOnceEach) {
    // call runs one complete operation and returns the result of the step under test. It cleans up
    // after itself, because it is run twice on the same device.
    struct Case {
        DeviceFault fault;
        HRESULT result;
        HRESULT (*call)(IDirect3DDevice9*);
    };
    const Case cases[] = {
        {DeviceFault::kCreateTexture, D3DERR_OUTOFVIDEOMEMORY,
         [](IDirect3DDevice9* d) {
             IDirect3DTexture9* t = nullptr;
             HRESULT hr = d->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr);
             if (t != nullptr) t->Release();
             return hr;
         }},
        {DeviceFault::kCreateDepthStencilSurface, D3DERR_OUTOFVIDEOMEMORY,
         [](IDirect3DDevice9* d) {
             IDirect3DSurface9* s = nullptr;
             HRESULT hr = d->CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, true, &s, nullptr);
             if (s != nullptr) s->Release();
             return hr;
         }},
        {DeviceFault::kBeginScene, D3DERR_DRIVERINTERNALERROR,
         [](IDirect3DDevice9* d) {
             HRESULT hr = d->BeginScene();
             // Closes the scene only if it was opened; the next run has to be able to begin one.
             if (SUCCEEDED(hr)) d->EndScene();
             return hr;
         }},
        {DeviceFault::kDraw, D3DERR_OUTOFVIDEOMEMORY,
         [](IDirect3DDevice9* d) {
             PixelVertex quad[4];
             MakeQuad(quad, 0, 0, 4, 4);
             // Draws are accepted only inside a scene, so without this the second run could not
             // return D3D_OK.
             d->BeginScene();
             d->SetFVF(kPixelFvf);
             HRESULT hr = d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex));
             // Ends the scene after a failed draw too, or the next BeginScene would come inside an
             // open one.
             d->EndScene();
             return hr;
         }},
        {DeviceFault::kPresent, D3DERR_DEVICELOST,
         [](IDirect3DDevice9* d) { return d->Present(nullptr, nullptr, nullptr, nullptr); }},
    };
    for (const Case& c : cases) {
        device_->FailNext(c.fault, c.result);
        EXPECT_EQ(c.call(device_), c.result);
        EXPECT_EQ(c.call(device_), D3D_OK);
    }
}

TEST_F(RecordingDeviceTest, DrawsAreCheckedBeforeTheyReachTheDevice) {
    PixelVertex quad[4];
    MakeQuad(quad, 0, 0, 4, 4);
    device_->SetFVF(kPixelFvf);
    // The arguments are all good here; the missing BeginScene alone makes the draw fail.
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex)), D3DERR_INVALIDCALL);
    device_->BeginScene();
    // The vertex format set above describes 28 bytes a vertex.
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, 24), D3DERR_INVALIDCALL);  // stride too small
    // Drawing no primitives counts as an error, not as an empty draw.
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 0, quad, sizeof(PixelVertex)), D3DERR_INVALIDCALL);
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 4};  // 4 is past the four vertices
    // Two triangles read six indices. With a lowest index of 0 and four vertices, each index has
    // to lie between 0 and 3.
    EXPECT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, quad,
                                              sizeof(PixelVertex)),
              D3DERR_INVALIDCALL);
    const std::uint16_t good[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_EQ(
        device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, good, D3DFMT_INDEX16, quad, sizeof(PixelVertex)),
        D3D_OK);
    // Programs need their declaration; unknown programs are refused.
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    const std::uint32_t foreign[] = {D3DVS_VERSION(1, 1), 0x0000FFFFu};
    EXPECT_EQ(device_->CreateVertexShader(foreign, &vs), D3DERR_INVALIDCALL);
    // These tokens are known to the device, but as a pixel program, so the kind is checked as
    // well.
    EXPECT_EQ(device_->CreateVertexShader(kToonPixelShaderTokens, &vs), D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->CreateVertexShader(kToonVertexShaderTokens, &vs), D3D_OK);
    ASSERT_EQ(device_->CreatePixelShader(kToonPixelShaderTokens, &ps), D3D_OK);
    device_->SetVertexShader(vs);
    device_->SetPixelShader(ps);
    // The vertex format is still set and would do for a draw without programs; with the programs
    // bound it is not enough.
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex)), D3DERR_INVALIDCALL);
    // Both are unbound first, so that the device holds no reference when the test releases them.
    device_->SetVertexShader(nullptr);
    device_->SetPixelShader(nullptr);
    vs->Release();
    ps->Release();
    device_->EndScene();
}

TEST_F(RecordingDeviceTest, QueriesAnswerAsTheAdapterAllows) {
    IDirect3DQuery9* query = nullptr;
    EXPECT_EQ(device_->CreateQuery(D3DQUERYTYPE_RESOURCEMANAGER, &query), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(query, nullptr);
    // Support is looked up on each CreateQuery, so this works on a device that already exists.
    adapter_->SetResourceManagerQuery(true);
    ASSERT_EQ(device_->CreateQuery(D3DQUERYTYPE_RESOURCEMANAGER, &query), D3D_OK);
    std::uint8_t data[352];
    // There is no result before Issue. S_FALSE is a success code, so a caller that tests with
    // SUCCEEDED would take the buffer for filled.
    EXPECT_EQ(query->GetData(data, sizeof data, D3DGETDATA_FLUSH), S_FALSE);
    query->Issue(D3DISSUE_END);
    EXPECT_EQ(query->GetData(data, sizeof data, D3DGETDATA_FLUSH), S_OK);
    EXPECT_EQ(query->GetDataSize(), 352u);
    query->Release();
    // A null pointer only asks whether the type is supported and creates nothing, so there is
    // nothing to release.
    EXPECT_EQ(device_->CreateQuery(D3DQUERYTYPE_EVENT, nullptr), D3D_OK);
}

TEST_F(RecordingDeviceTest, LightsGetDefaultsAndAtMostEightAreOn) {
    // Enabling a light that was never set creates it with default values: directional, shining
    // along positive z.
    ASSERT_EQ(device_->LightEnable(3, true), D3D_OK);
    D3DLIGHT9 light;
    ASSERT_EQ(device_->GetLight(3, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Direction.z, 1.0f);
    // Light 2 was neither set nor enabled and does not exist, although a higher index does.
    EXPECT_EQ(device_->GetLight(2, &light), D3DERR_INVALIDCALL);
    // Light 3 is on already and indices 10 to 16 add seven, which makes eight. The limit counts
    // the lights that are on, not their indices, so light 20 is refused as the ninth.
    for (std::uint32_t i = 10; i < 17; ++i) EXPECT_EQ(device_->LightEnable(i, true), D3D_OK);
    EXPECT_EQ(device_->LightEnable(20, true), D3DERR_INVALIDCALL);
}

TEST_F(RecordingDeviceTest, DepthReadBackAndCursorArgumentsAreChecked) {
    // Without a depth surface there is none to hand out and none for a depth clear to write, so
    // both calls below fail.
    ASSERT_EQ(device_->SetDepthStencilSurface(nullptr), D3D_OK);
    IDirect3DSurface9* depth = nullptr;
    EXPECT_EQ(device_->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // The count promises one rectangle, but the pointer is null.
    EXPECT_EQ(device_->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);

    IDirect3DSurface9* back = nullptr;
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    IDirect3DSurface9* small = nullptr;
    device_->CreateOffscreenPlainSurface(32, 32, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &small, nullptr);
    EXPECT_EQ(device_->GetRenderTargetData(back, small), D3DERR_INVALIDCALL);  // size differs
    IDirect3DSurface9* copy = nullptr;
    // Reading back neither scales nor converts, so the copy has the back buffer's width, height
    // and format.
    device_->CreateOffscreenPlainSurface(64, 32, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    EXPECT_EQ(device_->GetRenderTargetData(back, copy), D3D_OK);
    EXPECT_EQ(device_->GetRenderTargetData(copy, back), D3DERR_INVALIDCALL);  // wrong way round

    // The cursor image must be 32-bit with alpha and its hot spot inside.
    EXPECT_EQ(device_->SetCursorProperties(0, 0, small), D3DERR_INVALIDCALL);
    IDirect3DTexture9* cursor = nullptr;
    device_->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cursor, nullptr);
    IDirect3DSurface9* image = nullptr;
    cursor->GetSurfaceLevel(0, &image);
    // Columns of the 32 wide image run from 0 to 31, so this hot spot lies just outside.
    EXPECT_EQ(device_->SetCursorProperties(32, 0, image), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetCursorProperties(3, 4, image), D3D_OK);
    // The position comes back as given, without the hot spot of 3, 4 taken off.
    device_->SetCursorPosition(10, 12, 0);
    EXPECT_EQ(device_->CursorX(), 10);
    EXPECT_EQ(device_->CursorY(), 12);
    image->Release();
    cursor->Release();
    copy->Release();
    small->Release();
    back->Release();
}

TEST(Direct3DObject, FormatSupportAndDescriptionAreWhatTheAdapterSays) {
    Direct3D9* d3d = Direct3DCreate9();
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8), D3D_OK);
    // Support is asked for each use separately, here for a render target.
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                     D3DFMT_X4R4G4B4),
              D3DERR_NOTAVAILABLE);
    // The first question above is asked again and now gets the opposite answer, so the adapter is
    // consulted on each call.
    d3d->GetAdapter()->SetSupport(Adapter::Use::kTexture, D3DFMT_A8R8G8B8, false);
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
              D3DERR_NOTAVAILABLE);
    d3d->GetAdapter()->SetDescription("Test adapter with a long description");
    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_STREQ(id.Description, "Test adapter with a long description");
    // A count of 0 shows that neither GetAdapter nor the checks left a reference behind.
    EXPECT_EQ(d3d->Release(), 0u);
}

}  // namespace
}  // namespace host::testing
