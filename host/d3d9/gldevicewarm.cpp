#include <cstdint>
#include <tuple>

#include "host/d3d9/gldevice.h"
#include "host/d3d9/gldevicecommon.h"

namespace host {

using gldetail::GlFormat;
using gldetail::GlFormatOf;

namespace {

// A vertex of the renderer's 2D draws: position, colour, texture coordinates.
struct WarmVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};
constexpr std::uint32_t kWarmFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Where a warming draw goes: a render-target texture with alpha, one without (stored as the back buffer's texture
// is), or the window while it holds the back buffer.
enum class WarmTarget { kTexture, kOpaqueTexture, kWindow };
// The renderer's blend modes the first frames draw with: copy (fills and copies into render targets), normal and
// additive.
enum class WarmBlend { kCopy, kNormal, kAdditive };

struct WarmDraw {
    WarmTarget target;
    WarmBlend blend;
    int textureWidth, textureHeight;  // 0: no texture
    bool opaqueTexture;
    bool whiteVertices;
};

// The kinds of draw the title menu's and a scene's first frames make, one pipeline each for the software renderer.
// A texture's size stands for those draws' textures by which of its sides are powers of two, which the renderer
// compiles apart.
constexpr WarmDraw kWarmDraws[] = {
    // Render targets: a fill and a picture copied in.
    {WarmTarget::kTexture, WarmBlend::kCopy, 0, 0, false, false},
    {WarmTarget::kTexture, WarmBlend::kCopy, 3, 3, false, true},
    // The back buffer while a frame's depth clear has moved it into its texture: opaque pictures, plain and
    // tinted, and a translucent one.
    {WarmTarget::kOpaqueTexture, WarmBlend::kNormal, 4, 3, true, true},
    {WarmTarget::kOpaqueTexture, WarmBlend::kNormal, 3, 4, true, false},
    {WarmTarget::kOpaqueTexture, WarmBlend::kNormal, 4, 4, false, true},
    // The back buffer in the window: the same, additive light and a fill.
    {WarmTarget::kWindow, WarmBlend::kNormal, 4, 4, true, true},
    {WarmTarget::kWindow, WarmBlend::kNormal, 4, 4, true, false},
    {WarmTarget::kWindow, WarmBlend::kNormal, 4, 4, false, true},
    {WarmTarget::kWindow, WarmBlend::kAdditive, 4, 4, false, false},
    {WarmTarget::kWindow, WarmBlend::kCopy, 0, 0, false, false},
};

// The window's corner the warming draws go into, kept aside and put back.
constexpr int kWarmCorner = 16;

}  // namespace

// Mesa's software renderer compiles a variant of its pipeline the first time a program draws with a new blend,
// target format or texture kind, and for the first blit and clear of their kind, each compile longer than a frame
// may take, which the game's first frames would pay. They are paid here instead, before the first frame, through the
// device's own paths so that the states match the frames'. Nothing is left behind: the window's corner drawn into is
// put back, the device's states are its defaults again, and the GL state cache and bindings are as they were.
void GlDevice::WarmUp() {
    const gl::StateCache::Snapshot cache = cache_->Save();
    const bool clipUpperLeft = clipUpperLeft_, targetIsWindow = targetIsWindow_;
    const auto counters = std::make_tuple(twoDDraws_, textureOnlyDraws_, depthClears_, textureUploads_, blendsLeftOff_,
                                          quadsClipped_, fillsCleared_, alphaWritesKept_, textureBytesUploaded_);
    const bool window = backBufferInWindow_;
    const GLint windowHeight = static_cast<GLint>(params_.BackBufferHeight);
    GLuint corner = 0;
    GlFormat format;
    if (window && params_.BackBufferWidth >= kWarmCorner && params_.BackBufferHeight >= kWarmCorner &&
        GlFormatOf(params_.BackBufferFormat, true, &format)) {
        // Kept aside the way a frame's pixels leave the window for the back buffer's texture.
        gl_.GenTextures(1, &corner);
        cache_->BindTexture(0, GL_TEXTURE_2D, corner);
        cache_->ActiveTexture(0);
        gl_.TexImage2D(GL_TEXTURE_2D, 0, format.internal, kWarmCorner, kWarmCorner, 0, format.format, format.type,
                       nullptr);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl_.ReadBuffer(GL_BACK);
        cache_->BindDrawFramebuffer(readFramebuffer_);
        gl_.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, corner, 0);
        cache_->Enable(GL_SCISSOR_TEST, false);
        cache_->ColorMask(0xF);
        gl_.BlitFramebuffer(0, windowHeight - kWarmCorner, kWarmCorner, windowHeight, 0, kWarmCorner, kWarmCorner, 0,
                            GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl_.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    }

    IDirect3DSurface9* backBuffer = nullptr;
    GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    IDirect3DTexture9* targets[2] = {};
    const D3DFORMAT targetFormats[2] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};
    for (int i = 0; i < 2; ++i) {
        CreateTexture(kWarmCorner, kWarmCorner, 1, D3DUSAGE_RENDERTARGET, targetFormats[i], D3DPOOL_DEFAULT,
                      &targets[i], nullptr);
    }
    auto useTarget = [&](WarmTarget target) {
        if (target == WarmTarget::kWindow) return corner != 0 && SUCCEEDED(SetRenderTarget(0, backBuffer));
        IDirect3DTexture9* texture = targets[target == WarmTarget::kTexture ? 0 : 1];
        IDirect3DSurface9* surface = nullptr;
        if (texture == nullptr || FAILED(texture->GetSurfaceLevel(0, &surface))) return false;
        const bool set = SUCCEEDED(SetRenderTarget(0, surface));
        surface->Release();
        return set;
    };
    if (useTarget(WarmTarget::kTexture)) Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);

    SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    SetRenderState(D3DRS_ZWRITEENABLE, 0);
    SetRenderState(D3DRS_LIGHTING, 0);
    SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    SetFVF(kWarmFvf);
    SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    for (const WarmDraw& warm : kWarmDraws) {
        if (!useTarget(warm.target)) continue;
        const D3DVIEWPORT9 viewport{0, 0, kWarmCorner, kWarmCorner, 0.0f, 1.0f};
        SetViewport(&viewport);
        IDirect3DTexture9* texture = nullptr;
        if (warm.textureWidth != 0 && SUCCEEDED(CreateTexture(warm.textureWidth, warm.textureHeight, 1, 0,
                                                              D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr))) {
            D3DLOCKED_RECT locked{};
            if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
                for (int y = 0; y < warm.textureHeight; ++y) {
                    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) +
                                                                 static_cast<std::ptrdiff_t>(y) * locked.Pitch);
                    for (int x = 0; x < warm.textureWidth; ++x) row[x] = warm.opaqueTexture ? 0xFF808080u : 0x80808080u;
                }
                texture->UnlockRect(0);
            }
        }
        SetTexture(0, texture);
        const bool copy = warm.blend == WarmBlend::kCopy;
        SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, copy ? 1 : 0);
        SetRenderState(D3DRS_SRCBLEND, copy ? D3DBLEND_ONE : D3DBLEND_SRCALPHA);
        SetRenderState(D3DRS_DESTBLEND, copy                                 ? D3DBLEND_ZERO
                                        : warm.blend == WarmBlend::kAdditive ? D3DBLEND_ONE
                                                                             : D3DBLEND_INVSRCALPHA);
        SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        // The renderer's alpha test drops only transparent pixels, and is off for copies.
        SetRenderState(D3DRS_ALPHATESTENABLE, copy ? 0 : 1);
        SetRenderState(D3DRS_ALPHAREF, 1);
        SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        SetTextureStageState(0, D3DTSS_ALPHAOP, copy ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
        SetTextureStageState(0, D3DTSS_ALPHAARG1, copy && texture == nullptr ? D3DTA_DIFFUSE : D3DTA_TEXTURE);
        // A quad in the viewport's upper-left quarter: drawn, never taken for a fill of the viewport.
        const std::uint32_t color = warm.whiteVertices ? 0xFFFFFFFFu : 0xFFC0C0C0u;
        const WarmVertex corners[4] = {{-1.0f, 1.0f, 0.0f, color, 0.0f, 0.0f},
                                       {-0.5f, 1.0f, 0.0f, color, 1.0f, 0.0f},
                                       {-0.5f, 0.5f, 0.0f, color, 1.0f, 1.0f},
                                       {-1.0f, 0.5f, 0.0f, color, 0.0f, 1.0f}};
        const WarmVertex list[6] = {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]};
        BeginScene();
        if (texture == nullptr) {
            DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, corners, sizeof(WarmVertex));
        } else {
            DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list, sizeof(WarmVertex));
        }
        EndScene();
        SetTexture(0, nullptr);
        if (texture != nullptr) texture->Release();
    }
    for (IDirect3DTexture9* target : targets) {
        if (target != nullptr) target->Release();
    }
    if (backBuffer != nullptr) backBuffer->Release();
    SetDefaultStates();

    if (corner != 0) {
        // Put back the way a frame's pixels return to the window from the back buffer's texture.
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
        gl_.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, corner, 0);
        gl_.ReadBuffer(GL_COLOR_ATTACHMENT0);
        cache_->BindDrawFramebuffer(0);
        cache_->Enable(GL_SCISSOR_TEST, false);
        cache_->ColorMask(0xF);
        gl_.BlitFramebuffer(0, 0, kWarmCorner, kWarmCorner, 0, windowHeight, kWarmCorner, windowHeight - kWarmCorner,
                            GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl_.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl_.ReadBuffer(GL_BACK);
        cache_->ForgetTexture(corner);
        gl_.DeleteTextures(1, &corner);
    }
    DeleteRetired();
    if (clipControl_ != nullptr && clipUpperLeft_ != clipUpperLeft) {
        clipControl_(clipUpperLeft ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        clipUpperLeft_ = clipUpperLeft;
    }
    samplerValid_.fill(false);
    targetIsWindow_ = targetIsWindow;
    std::tie(twoDDraws_, textureOnlyDraws_, depthClears_, textureUploads_, blendsLeftOff_, quadsClipped_, fillsCleared_,
             alphaWritesKept_, textureBytesUploaded_) = counters;
    cache_->Restore(cache);
    HOST_GL_CHECK(gl_);
    warmedUp_ = true;
}

}  // namespace host
