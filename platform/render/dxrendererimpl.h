#pragma once

#include <cstdint>
#include <memory>

#include "core/render/rendererimpl.h"
#include "host/d3d9/interfaces.h"

namespace TS50 {

class TTexture;
class TVertexSet;

// The renderer's device side on Direct3D 9. Before each draw ApplyPendingStates sends what differs from the
// applied settings, and every render, texture-stage and sampler state passes through a process-wide value
// cache, so a repeated value never reaches the device. The device comes from the render host each time it is
// needed; without one, operations do nothing. Main thread only.
class TDxRendererImpl final : public TRendererImpl {
public:
    TDxRendererImpl();
    ~TDxRendererImpl() override;

    bool RequiresSquareTextures();
    bool RequiresPow2Textures();
    std::uint32_t GetMaxPrimitiveCount() override;

    bool BeginDraw() override;
    bool EndDraw(int flag, const std::shared_ptr<TTexture>& capture) override;
    bool BeginRenderTarget(const std::shared_ptr<TTexture>& texture) override;
    void EndRenderTarget() override;
    bool Begin2dStates() override;
    bool Begin3dStates() override;

    void SetViewport(int x0, int y0, int x1, int y1) override;
    void SetClipRect(const TRect& rect) override;
    void ClearZBuffer(float depth) override;
    void GetTransform(TTransformKind kind, TMat4& m) override;
    void SetTransform(TTransformKind kind, const TMat4& m) override;

    void GetCursorPosition(int* x, int* y) override;
    // x of -1 only reports the position.
    void SetCursorPosition(int x, int y, int* outX, int* outY);
    void SetCursorTexture(const std::shared_ptr<TTexture>& texture, int hotX, int hotY) override;

    TString GetOption(const TString& key) override;
    void SetOption(const TString& key, const TString& value) override;
    void EnableResourceStats(bool on) override;
    void ReportResourceStats() override;

    // Cached device writes: a value equal to the cached one never reaches the device. Stages and samplers 0-3.
    static void SetRenderStateCached(host::D3DRENDERSTATETYPE state, std::uint32_t value);
    static void SetTextureStageStateCached(std::uint32_t stage, host::D3DTEXTURESTAGESTATETYPE type,
                                           std::uint32_t value);
    static void SetSamplerStateCached(std::uint32_t sampler, host::D3DSAMPLERSTATETYPE type, std::uint32_t value);
    static constexpr std::uint32_t kCachedStages = 4;

    // Sends the pending settings that differ from the applied ones.
    void ApplyPendingStates();
    bool IsMirage3Adapter();
    bool IsRadeon9600XtAdapter();

    // Draw submission.
    std::uint32_t PrepareDraw(int kind, int type, std::uint32_t count);
    void DrawVertices(int type, const TVertexSet& set) override;
    void DrawIndexedVertices(int type, const TVertexSet& set, const std::uint16_t* indices,
                             std::int32_t count) override;
    void AfterDraw(int kind);
    void SetWireframe(bool on);
    void FillRect(int x0, int y0, int x1, int y1, const TColor& color) override;

    void OnDeviceEvent(int code) override;
    bool IsLoaderPaused() const { return mLoaderPaused; }
    host::IDirect3DCubeTexture9* GetNormalizationCubeMap() const { return mNormalizationCubeMap; }

private:
    void InvalidateDeviceCaches() override;
    host::IDirect3DDevice9* Device() const;
    host::HRESULT ApplyViewport(host::IDirect3DDevice9* device, const TRect& rect);
    void LetterboxOffset(int* x, int* y) const;
    void EndScene(host::IDirect3DDevice9* device);
    bool ServeCapture(host::IDirect3DDevice9* device, const std::shared_ptr<TTexture>& capture);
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
    TRect mSavedScreen;
    bool mLoaderPaused = false;
    host::IDirect3DSurface9* mSavedRenderTarget = nullptr;
    host::IDirect3DSurface9* mCaptureCopy = nullptr;  // system-memory read-back of the back buffer for captures
    host::IDirect3DCubeTexture9* mNormalizationCubeMap = nullptr;
    host::IDirect3DPixelShader9* mToonPixelShader = nullptr;
    host::IDirect3DVertexShader9* mToonVertexShader = nullptr;
    host::IDirect3DVertexDeclaration9* mToonDeclaration = nullptr;
    host::IDirect3DQuery9* mResourceQuery = nullptr;
    host::IDirect3DSurface9* mSavedDepthSurface = nullptr;
    bool mDepthSurfaceReplaced = false;  // the target block set its own depth surface, maybe over none
    bool mRenderTargetOpen = false;
};

// Makes TDxRendererImpl the implementation every new renderer gets, and TDxTextureData the storage of every new
// surface texture.
void InstallDxRenderer();

}  // namespace TS50
