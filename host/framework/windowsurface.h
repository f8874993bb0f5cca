#pragma once

#include <memory>

#include "host/video/sdlsurface.h"
#include "host/win/types.h"

namespace host::framework {

// What the device presents into: a GL context on the SDL window behind a host window. The context is current on the
// thread that opened it; it is deleted before the window goes.
class WindowSurface final : public SdlGlSurface {
public:
    // Null, with the reason logged, when the handle has no SDL window or the context cannot be made.
    static std::unique_ptr<WindowSurface> Open(HWND window);

private:
    WindowSurface();
};

}  // namespace host::framework
