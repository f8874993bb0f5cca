#include "host/framework/windowsurface.h"

#include <SDL2/SDL.h>

#include "host/log.h"
#include "host/video/cursorimage.h"
#include "host/win/window.h"

namespace host::framework {

void SetContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

std::unique_ptr<WindowSurface> WindowSurface::Open(HWND window) {
    SDL_Window* sdl = GetSDLWindow(window);
    if (sdl == nullptr) {
        Log("Framework: the main window has no SDL window for a GL context");
        return nullptr;
    }
    SetContextAttributes();
    std::unique_ptr<WindowSurface> surface(new WindowSurface());
    surface->window_ = sdl;
    surface->context_ = SDL_GL_CreateContext(sdl);
    if (surface->context_ == nullptr) {
        Log("Framework: GL context could not be made (driver %s): %s", SDL_GetCurrentVideoDriver(), SDL_GetError());
        return nullptr;
    }
    return surface;
}

WindowSurface::~WindowSurface() {
    if (cursor_ != nullptr) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(cursor_);
    }
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
}

bool WindowSurface::MakeCurrent() { return SDL_GL_MakeCurrent(window_, context_) == 0; }

void* WindowSurface::GetProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void WindowSurface::SwapBuffers() { SDL_GL_SwapWindow(window_); }

void WindowSurface::SetSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

void WindowSurface::GetDrawableSize(int* width, int* height) { SDL_GL_GetDrawableSize(window_, width, height); }

void WindowSurface::SetCursorImage(const std::uint32_t* pixels, int width, int height, int hotX, int hotY) {
    ReplaceCursorImage(&cursor_, pixels, width, height, hotX, hotY, "Framework");
}

void WindowSurface::WarpCursor(int x, int y) { SDL_WarpMouseInWindow(window_, x, y); }

}  // namespace host::framework
