#pragma once

#include <cstdint>

#include "host/d3d9/interfaces.h"

namespace TS50 {

// What the renderer's Direct3D side asks of the device framework and the platform. The device and window facts
// are asked for each time they are needed (the device may come and go); the platform installs one host, tests
// install their own.
class TRenderHost {
public:
    virtual ~TRenderHost() = default;

    // Null when there is none. No reference is added.
    virtual host::IDirect3D9* GetDirect3D() = 0;
    virtual host::IDirect3DDevice9* GetDevice() = 0;

    // Framework set-up at renderer construction (hot keys: Alt+Enter full screen, Escape not quitting, Pause
    // pausing time) and its shutdown at renderer destruction.
    virtual void InitFramework() {}
    virtual void ShutdownFramework(int exitCode) {}

    // Offset of the game picture inside the window while drawing to the back buffer.
    virtual void GetLetterboxOffset(int* x, int* y) { *x = *y = 0; }
    // The display scale factor of a scaled window, 0 when none is active.
    virtual float GetDisplayScale() { return 0.0f; }
    virtual void GetClientSize(int* width, int* height) { *width = *height = 0; }
    // The system cursor in the back buffer's pixels (the window's client coordinates, scaled when the window shows
    // the back buffer scaled).
    virtual void GetClientCursor(int* x, int* y) { *x = *y = 0; }
    virtual std::uint32_t GetMultiSampleCount() { return 0; }
    virtual void OnOutOfVideoMemory() {}

    // The asset loader's pause interface: exchange its enabled flag under the loader's flag lock (answering the
    // old value), and take or give back its work lock.
    virtual bool ExchangeLoaderEnabled(bool enabled) { return !enabled; }
    virtual void LockLoaderWork() {}
    virtual void UnlockLoaderWork() {}

    // A device reset has finished and the renderer has rebuilt its own resources (text calibration runs here).
    virtual void OnDeviceRestored() {}
};

void SetRenderHost(TRenderHost* host);
TRenderHost* GetRenderHost();

}  // namespace TS50
