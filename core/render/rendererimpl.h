#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/base/color.h"
#include "core/base/mat.h"
#include "core/base/rect.h"
#include "core/base/tstring.h"
#include "core/render/light.h"
#include "core/render/renderstateblock.h"

namespace TS50 {

class TTexture;
class TVertexSet;

// The renderer's transforms, as the device side keeps them.
enum class TTransformKind : int { kWorld, kView, kProjection };

// The device side of the renderer: one per TRenderer, made by the platform's factory. Setters only record wishes
// in the pending settings; the implementation sends what differs from the applied settings before each draw.
// Screen, viewport and clip rectangles are in game pixels. The implementation knows nothing of its facade: the
// facade keeps the viewport stack and the capture request and hands down what a call needs.
class TRendererImpl {
public:
    virtual ~TRendererImpl();
    TRendererImpl(const TRendererImpl&) = delete;
    TRendererImpl& operator=(const TRendererImpl&) = delete;

    // The live implementation, null when there is none.
    static TRendererImpl* GetCurrent();
    // Forgets the device settings the live implementation has cached, so that each is sent again; for a new
    // device, which starts from its defaults.
    static void InvalidateStateCaches();

    // False from a lost BeginScene until the next completed device reset.
    bool IsDeviceOk() const { return !mDeviceLost; }
    virtual std::uint32_t GetMaxPrimitiveCount() = 0;

    // Frame and render targets.
    virtual bool BeginDraw() = 0;
    // Ends the frame's scene and copies the back buffer into the capture texture, when one is given. True when
    // the request is settled (copied, or dropped after a failed read); false leaves it for the next frame's end.
    virtual bool EndDraw(int flag, const std::shared_ptr<TTexture>& capture) = 0;
    // Switches drawing to the texture, which becomes the screen, and begins its scene. A refusal leaves target,
    // screen and viewport as they were. The viewport is the facade's to set.
    virtual bool BeginRenderTarget(const std::shared_ptr<TTexture>& texture) = 0;
    // Ends the target's scene and gives the back buffer and the screen back.
    virtual void EndRenderTarget() = 0;
    virtual bool Begin2dStates() = 0;
    virtual bool Begin3dStates() = 0;

    // Screen, viewport, clip, transforms.
    void SetScreenSize(int width, int height);
    const TRect& GetScreen() const { return mScreen; }
    // Keeps the previous viewport when the device refuses the new one.
    virtual void SetViewport(int x0, int y0, int x1, int y1) = 0;
    const TRect& GetViewport() const { return mViewport; }
    virtual void SetClipRect(const TRect& rect) = 0;
    // Pixel coordinates of the viewport, clipped to the screen, with the device's half-pixel offset.
    void SetOrthoProjection(float zNear, float zFar);
    virtual void ClearZBuffer(float depth) = 0;
    // m is left alone when there is no device or the read fails.
    virtual void GetTransform(TTransformKind kind, TMat4& m) = 0;
    virtual void SetTransform(TTransformKind kind, const TMat4& m) = 0;

    // Cursor, in game pixels.
    virtual void GetCursorPosition(int* x, int* y) = 0;
    virtual void SetCursorTexture(const std::shared_ptr<TTexture>& texture, int hotX, int hotY) = 0;

    // Options and statistics.
    virtual TString GetOption(const TString& key) = 0;
    virtual void SetOption(const TString& key, const TString& value) = 0;
    virtual void EnableResourceStats(bool on) = 0;
    virtual void ReportResourceStats() = 0;

    // Pending settings; nothing reaches the device before the next draw.
    void SetShadeMode(int mode) { mPending.shadeMode = mode; }
    void SetBlendMode(int mode) { mPending.blendMode = mode; }
    void SetTextureFilter(int filter) { mPending.filter = filter; }
    // Stages 0-7; others are refused with a log line.
    void SetTextureAddressMode(int u, int v, int stage);
    void SetCullMode(int mode) { mPending.cullMode = mode; }
    // Compared first: the same texture again, as consecutive draws of a batch give it, touches no count.
    void SetTexture(const std::shared_ptr<TTexture>& texture) {
        if (mPending.texture != texture) mPending.texture = texture;
    }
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
    const std::shared_ptr<TTexture>& GetTexture() const { return mPending.texture; }
    const TRenderStateBlock& GetPending() const { return mPending; }
    const TRenderStateBlock& GetApplied() const { return mApplied; }

    // Draw submission.
    virtual void DrawVertices(int type, const TVertexSet& set) = 0;
    virtual void DrawIndexedVertices(int type, const TVertexSet& set, const std::uint16_t* indices,
                                     std::int32_t count) = 0;
    // The colour, alpha included, replaces the rectangle's pixels of the current surface (screen pixels of the
    // current target). The caller has a frame and a 2D block open; the pending settings are left as they were.
    virtual void FillRect(int x0, int y0, int x1, int y1, const TColor& color) = 0;

    // Device events: 0 reset finished, 1 reset begins, 2 created, 3 destroyed, 4 lost.
    virtual void OnDeviceEvent(int code) = 0;
    int GetLastDeviceEvent() const { return mLastDeviceEvent; }

protected:
    TRendererImpl();
    virtual void InvalidateDeviceCaches() = 0;

    // Set and cleared on the main thread; the loader thread reads it before it makes a texture.
    std::atomic<bool> mDeviceLost{false};
    int mLastDeviceEvent = 0;
    TRenderStateBlock mPending;
    TRenderStateBlock mApplied;
    TRect mScreen;
    TRect mViewport;
    TRect mClip;
};

// Makes the platform's implementation; every program and test installs one before the renderer is first used.
using TRendererImplFactory = std::unique_ptr<TRendererImpl> (*)();
void SetRendererImplFactory(TRendererImplFactory factory);
// The installed factory's implementation; without a factory, a log line and an abort.
std::unique_ptr<TRendererImpl> NewRendererImpl();

}  // namespace TS50
