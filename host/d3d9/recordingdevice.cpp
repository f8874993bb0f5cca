/*
 * Builds the recording device with its swap chain already set up, and counts the recorded calls
 * whose name matches exactly.
 */
#include "host/d3d9/recordingdevice.h"

#include <algorithm>

namespace host {

RecordingDevice* RecordingDevice::Create(std::shared_ptr<Adapter> adapter, const D3DPRESENT_PARAMETERS& params) {
    auto* device = new RecordingDevice(std::move(adapter), params);
    if (FAILED(device->InitSwapChain(params))) {
        device->Release();
        return nullptr;
    }
    // Switched on last, so a device whose swap chain failed is released without reaching this
    // step.
    device->SetRecording(true);
    return device;
}

std::size_t RecordingDevice::CountCalls(const std::string& name) const {
    const std::vector<DeviceCall> calls = Calls();
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const DeviceCall& call) { return call.name == name; }));
}

}  // namespace host
