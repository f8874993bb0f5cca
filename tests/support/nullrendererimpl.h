#pragma once

#include <cstdint>
#include <memory>

#include "core/render/rendererimpl.h"

namespace TS50::testing {

// A renderer implementation without a device: the setters record pending settings as the base does, device
// work does nothing, and frames and render targets are refused. For core tests of the facade and the effects.
class NullRendererImpl final : public TRendererImpl {
public:
    // Makes every new renderer a null one.
    static void Install() {
        SetRendererImplFactory([]() -> std::unique_ptr<TRendererImpl> { return std::make_unique<NullRendererImpl>(); });
    }

    std::uint32_t GetMaxPrimitiveCount() override { return 0; }
    bool BeginDraw() override { return false; }
    bool EndDraw(int, const std::shared_ptr<TTexture>&) override { return false; }
    bool BeginRenderTarget(const std::shared_ptr<TTexture>&) override { return false; }
    void EndRenderTarget() override {}
    bool Begin2dStates() override { return true; }
    bool Begin3dStates() override { return true; }
    void SetViewport(int x0, int y0, int x1, int y1) override { mViewport = TRect(x0, y0, x1, y1); }
    void SetClipRect(const TRect& rect) override { mClip = rect; }
    void ClearZBuffer(float) override {}
    void GetTransform(TTransformKind, TMat4&) override {}
    void SetTransform(TTransformKind, const TMat4&) override {}
    void GetCursorPosition(int* x, int* y) override { *x = *y = 0; }
    void SetCursorTexture(const std::shared_ptr<TTexture>&, int, int) override {}
    TString GetOption(const TString&) override { return TString(); }
    void SetOption(const TString&, const TString&) override {}
    void EnableResourceStats(bool) override {}
    void ReportResourceStats() override {}
    void DrawVertices(int, const TVertexSet&) override {}
    void DrawIndexedVertices(int, const TVertexSet&, const std::uint16_t*, std::int32_t) override {}
    void FillRect(int, int, int, int, const TColor&) override {}
    void OnDeviceEvent(int code) override { mLastDeviceEvent = code; }

private:
    void InvalidateDeviceCaches() override {}
};

}  // namespace TS50::testing
