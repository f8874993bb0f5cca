#pragma once

#include <cstdint>
#include <memory>

#include "core/base/color.h"
#include "core/base/mat.h"
#include "core/base/rect.h"
#include "core/base/tstring.h"
#include "core/render/light.h"
#include "core/render/renderstateblock.h"
#include "host/d3d9/interfaces.h"

namespace TS50 {

class TTexture;
class TVertexSet;
class TRenderHost;

// The Direct3D 9 side of the renderer: one per TRenderer. Setters only record wishes in the pending settings;
// before each draw ApplyPendingStates sends what differs from the applied settings, and every render,
// texture-stage and sampler state passes through a value cache, so a repeated value never reaches the device.
// The device comes from the render host each time it is needed; without one, operations do nothing.
class TRendererImpl {
public:
    TRendererImpl();
    ~TRendererImpl();
    TRendererImpl(const TRendererImpl&) = delete;
    TRendererImpl& operator=(const TRendererImpl&) = delete;

    static TRendererImpl* GetCurrent();

    // False from a lost BeginScene until the next completed device reset.
    bool IsDeviceOk() const { return !mDeviceLost; }
    bool RequiresSquareTextures();
    bool RequiresPow2Textures();
    std::uint32_t GetMaxPrimitiveCount();

    // Frame and render targets.
    bool BeginDraw();
    // Ends the frame's scene and serves a pending capture request of the facade.
    void EndDraw(int flag);
    bool BeginRenderTarget(const std::shared_ptr<TTexture>& texture);
    void EndRenderTarget();
    bool Begin2dStates();
    bool Begin3dStates();

    // Screen, viewport, clip, transforms; rectangles in game pixels.
    void SetScreenSize(int width, int height);
    const TRect& GetScreen() const { return mScreen; }
    void SetViewport(int x0, int y0, int x1, int y1);
    const TRect& GetViewport() const { return mViewport; }
    void SetClipRect(const TRect& rect);
    void SetOrthoProjection(float zNear, float zFar);
    void ClearZBuffer(float depth);
    void GetProjection(TMat4& m);
    void GetWorld(TMat4& m);
    void GetView(TMat4& m);
    void SetProjection(const TMat4& m);
    void SetWorld(const TMat4& m);
    void SetView(const TMat4& m);

    // Cursor.
    void GetCursorPosition(int* x, int* y);
    // x of -1 only reports the position.
    void SetCursorPosition(int x, int y, int* outX, int* outY);
    void SetCursorTexture(const std::shared_ptr<TTexture>& texture, int hotX, int hotY);

    // Options and statistics.
    TString GetOption(const TString& key);
    void SetOption(const TString& key, const TString& value);
    void EnableResourceStats(bool on);
    void ReportResourceStats();

    // Pending settings; nothing reaches the device before the next draw.
    void SetShadeMode(int mode) { mPending.shadeMode = mode; }
    void SetBlendMode(int mode) { mPending.blendMode = mode; }
    void SetTextureFilter(int filter) { mPending.filter = filter; }
    // Stages 0-7; others are refused with a log line.
    void SetTextureAddressMode(int u, int v, int stage);
    void SetCullMode(int mode) { mPending.cullMode = mode; }
    void SetTexture(const std::shared_ptr<TTexture>& texture);
    void SetDepthWrite(bool on) { mPending.depthWrite = on ? 1 : 0; }
    void SetDepthTest(bool on) { mPending.depthTest = on ? 1 : 0; }
    void SetColorWrite(bool on) { mPending.colorWrite = on ? 1 : 0; }
    void SetAlphaWrite(bool on) { mPending.alphaWrite = on ? 1 : 0; }
    void SetAlphaTestRef(std::uint8_t ref) { mPending.alphaRef = ref; }
    void SetAmbientColor(const TColor& color) { mPending.ambient = color; }
    void SetMaterial(const TMaterial& material) { mPending.material = material; }
    // The list grows to index + 1 with default lights when needed.
    void SetLight(std::uint32_t index, const TLight& light);
    // The ramp texture of the toon pass.
    void SetShadingTexture(const std::shared_ptr<TTexture>& texture);
    std::shared_ptr<TTexture> GetTexture() const { return mPending.texture; }
    const TRenderStateBlock& GetPending() const { return mPending; }
    const TRenderStateBlock& GetApplied() const { return mApplied; }

    // Cached device writes: a value equal to the cached one never reaches the device. Stages and samplers 0-3.
    static void SetRenderStateCached(host::D3DRENDERSTATETYPE state, std::uint32_t value);
    static void SetTextureStageStateCached(std::uint32_t stage, host::D3DTEXTURESTAGESTATETYPE type,
                                           std::uint32_t value);
    static void SetSamplerStateCached(std::uint32_t sampler, host::D3DSAMPLERSTATETYPE type, std::uint32_t value);
    static void InvalidateStateCaches();
    static constexpr std::uint32_t kCachedStages = 4;

    // Sends the pending settings that differ from the applied ones.
    void ApplyPendingStates();
    bool IsMirage3Adapter();
    bool IsRadeon9600XtAdapter();

    // Draw submission.
    std::uint32_t PrepareDraw(int kind, int type, std::uint32_t count);
    void DrawVertices(int type, const TVertexSet& set);
    void DrawIndexedVertices(int type, const TVertexSet& set, const std::uint16_t* indices, std::int32_t count);
    void AfterDraw(int kind);
    void SetWireframe(bool on);
    // The colour, alpha included, replaces the rectangle's pixels: of the target texture, or of the current
    // surface (rectangle in screen pixels of the current target).
    void FillRect(int x0, int y0, int x1, int y1, const TColor& color, const std::shared_ptr<TTexture>& target);

    // Device events: 0 reset finished, 1 reset begins, 2 created, 3 destroyed, 4 lost.
    void OnDeviceEvent(int code);
    int GetLastDeviceEvent() const { return mLastDeviceEvent; }
    bool IsLoaderPaused() const { return mLoaderPaused; }
    host::IDirect3DCubeTexture9* GetNormalizationCubeMap() const { return mNormalizationCubeMap; }

private:
    // Reads one of the device's transforms into m; m is left alone when there is no device or the read fails.
    void GetTransform(int state, TMat4& m);
    host::IDirect3DDevice9* Device() const;
    host::HRESULT ApplyViewport(host::IDirect3DDevice9* device, const TRect& rect);
    void LetterboxOffset(int* x, int* y) const;
    void EndScene(host::IDirect3DDevice9* device);
    void ServeCapture(host::IDirect3DDevice9* device);
    void RestoreDepthSurface(host::IDirect3DDevice9* device);
    bool ApplyShadeMode(int mode);
    bool ApplyBlendMode(int mode);
    bool ApplyAlphaTest(int ref);
    bool ApplyFilter(int filter);
    bool ApplyCullMode(int mode);
    void ApplyAddressModes();
    void SetupTextureStages();
    void ApplyTexture();
    void ApplyLights(host::IDirect3DDevice9* device);
    bool AdapterDescriptionContains(const char* text, std::int32_t* state);
    void SetVertexFormat(int kind);
    void PrepareToonShading();
    // Makes the toon pass's shaders and vertex declaration that do not exist yet; they live until the device is
    // lost or destroyed.
    void CreateToonObjects(host::IDirect3DDevice9* device);
    void BuildNormalizationCubeMap(host::IDirect3DDevice9* device);
    void PauseLoader();
    void ResumeLoader();
    void ReleaseDeviceObjects(bool includingCubeMap);

    std::int32_t mMirage3State = 0;  // 0 untested, 1 matches, 2 does not
    std::int32_t mRadeon9600State = 0;
    bool mDeviceLost = false;
    TRenderStateBlock mPending;
    TRenderStateBlock mApplied;
    TRect mScreen;
    TRect mSavedScreen;
    TRect mViewport;
    TRect mClip;
    bool mLoaderPaused = false;
    int mLastDeviceEvent = 0;
    host::IDirect3DSurface9* mSavedRenderTarget = nullptr;
    host::IDirect3DCubeTexture9* mNormalizationCubeMap = nullptr;
    host::IDirect3DPixelShader9* mToonPixelShader = nullptr;
    host::IDirect3DVertexShader9* mToonVertexShader = nullptr;
    host::IDirect3DVertexDeclaration9* mToonDeclaration = nullptr;
    host::IDirect3DQuery9* mResourceQuery = nullptr;
    host::IDirect3DSurface9* mSavedDepthSurface = nullptr;
    bool mDepthSurfaceReplaced = false;  // the target block set its own depth surface, maybe over none
    bool mRenderTargetOpen = false;
};

}  // namespace TS50
