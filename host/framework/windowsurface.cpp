/*
 * Opens a GL surface on the SDL window behind a host window and hands back either a finished
 * surface or null.
 */
#include "host/framework/windowsurface.h"

#include <SDL2/SDL.h>

#include "host/os/log.h"
#include "host/win/window.h"

namespace host::framework {

WindowSurface::WindowSurface() : SdlGlSurface("Framework") {}

std::unique_ptr<WindowSurface> WindowSurface::Open(HWND window) {
    SDL_Window* sdl = GetSDLWindow(window);
    if (sdl == nullptr) {
        Log("Framework: the main window has no SDL window for a GL context");
        return nullptr;
    }
    SetContextAttributes();
    // The private constructor is out of std::make_unique's reach, hence the plain new inside a
    // member.
    std::unique_ptr<WindowSurface> surface(new WindowSurface());
    surface->window_ = sdl;
    if (!surface->CreateContext()) return nullptr;
    return surface;
}

}  // namespace host::framework
