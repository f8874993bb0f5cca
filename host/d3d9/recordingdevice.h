#pragma once

#include <memory>

#include "host/d3d9/devicebase.h"

namespace host {

// A device without pixels: it keeps the device state, checks arguments, makes real resources (with pixels in
// memory) and records every call it receives, in order, with its arguments. For tests of state caching, batching
// and call order.
class RecordingDevice final : public DeviceBase {
public:
    // Fails (null) on presentation parameters the GL device would refuse too.
    static RecordingDevice* Create(std::shared_ptr<Adapter> adapter, const D3DPRESENT_PARAMETERS& params);

    // Calls named `name` among those recorded.
    std::size_t CountCalls(const std::string& name) const;

private:
    using DeviceBase::DeviceBase;
    HRESULT OnClear(std::uint32_t, const D3DRECT*, std::uint32_t, D3DCOLOR, float, std::uint32_t) override {
        return D3D_OK;
    }
    HRESULT OnDraw(const DrawRequest&) override { return D3D_OK; }
    HRESULT OnPresent() override { return D3D_OK; }
    HRESULT OnReadBack(Surface*, Surface*) override { return D3D_OK; }
    HRESULT OnSwapChainChanged() override { return D3D_OK; }
    void OnCursorImage(const std::uint32_t*, int, int, int, int) override {}
    void OnCursorPosition(int, int) override {}
};

}  // namespace host
