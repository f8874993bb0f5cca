#pragma once

#include <memory>

#include "host/d3d9/interfaces.h"
#include "host/win/types.h"

struct SDL_Window;
struct SDL_Cursor;

namespace host::framework {

// What the device presents into: a GL context on the SDL window behind a host window. The context is current on the
// thread that opened it; it is deleted before the window goes.
class WindowSurface final : public DeviceWindow {
public:
    // Null, with the reason logged, when the handle has no SDL window or the context cannot be made.
    static std::unique_ptr<WindowSurface> Open(HWND window);
    ~WindowSurface() override;

    bool MakeCurrent() override;
    void* GetProcAddress(const char* name) override;
    void SwapBuffers() override;
    void SetSwapInterval(int interval) override;
    void GetDrawableSize(int* width, int* height) override;
    void SetCursorImage(const std::uint32_t* pixels, int width, int height, int hotX, int hotY) override;
    void WarpCursor(int x, int y) override;

private:
    WindowSurface() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
};

// The context attributes every GL window of the framework is made with; set before the window and its context.
void SetContextAttributes();

}  // namespace host::framework
