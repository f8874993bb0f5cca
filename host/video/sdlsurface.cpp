/*
 * Implements the GL side of a device's window over SDL: context lifetime, buffer swaps, drawable
 * size and the mouse cursor. A derived class sets window_, after SetContextAttributes, and then
 * calls CreateContext, which also looks up the EGL size queries on the offscreen driver.
 * GetDrawableSize uses those queries when they were found. ReleaseContext undoes the cursor and
 * the context but leaves the window to its owner.
 */
#include "host/video/sdlsurface.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "host/os/log.h"

namespace host {

SdlGlSurface::~SdlGlSurface() { ReleaseContext(); }

// These are SDL-wide settings, not tied to one surface: they stay in force for later windows and
// contexts until changed.
void SdlGlSurface::SetContextAttributes(int depthBits) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

bool SdlGlSurface::CreateContext() {
    context_ = SDL_GL_CreateContext(window_);
    if (context_ != nullptr) {
        const char* driver = SDL_GetCurrentVideoDriver();
        // Only the offscreen driver gets these pointers; on other drivers they stay null, which
        // makes GetDrawableSize keep SDL's answer.
        if (driver != nullptr && std::strcmp(driver, "offscreen") == 0) {
            pbuffer_.currentDisplay = reinterpret_cast<void* (*)()>(SDL_GL_GetProcAddress("eglGetCurrentDisplay"));
            pbuffer_.currentSurface =
                reinterpret_cast<void* (*)(std::int32_t)>(SDL_GL_GetProcAddress("eglGetCurrentSurface"));
            pbuffer_.querySurface = reinterpret_cast<unsigned (*)(void*, void*, std::int32_t, std::int32_t*)>(
                SDL_GL_GetProcAddress("eglQuerySurface"));
        }
        return true;
    }
    Log("%s: GL context could not be made (driver %s): %s", owner_, SDL_GetCurrentVideoDriver(), SDL_GetError());
    return false;
}

// Both pointers are cleared, so a derived destructor can call this before destroying its window
// and the base destructor can call it again without effect.
void SdlGlSurface::ReleaseContext() {
    if (cursor_ != nullptr) {
        // Never leave a freed cursor showing.
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(cursor_);
        cursor_ = nullptr;
    }
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
}

bool SdlGlSurface::MakeCurrent() { return SDL_GL_MakeCurrent(window_, context_) == 0; }

void* SdlGlSurface::GetProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void SdlGlSurface::SwapBuffers() { SDL_GL_SwapWindow(window_); }

void SdlGlSurface::SetSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

void SdlGlSurface::GetDrawableSize(int* width, int* height) {
    // SDL's size is written first and serves as the fallback for each way the EGL query can fail.
    SDL_GL_GetDrawableSize(window_, width, height);
    if (pbuffer_.currentDisplay == nullptr || pbuffer_.currentSurface == nullptr || pbuffer_.querySurface == nullptr) {
        return;
    }
    constexpr std::int32_t kDraw = 0x3059, kWidth = 0x3057, kHeight = 0x3056;  // EGL_DRAW, EGL_WIDTH, EGL_HEIGHT
    void* display = pbuffer_.currentDisplay();
    void* surface = pbuffer_.currentSurface(kDraw);
    std::int32_t w = 0, h = 0;
    // Both queries must succeed with positive sizes before either output is written, so width and
    // height always come from the same source. A 1024x768 pbuffer whose window is now 800x600
    // reports 1024x768.
    if (display != nullptr && surface != nullptr && pbuffer_.querySurface(display, surface, kWidth, &w) != 0 &&
        pbuffer_.querySurface(display, surface, kHeight, &h) != 0 && w > 0 && h > 0) {
        *width = w;
        *height = h;
    }
}

void SdlGlSurface::SetCursorImage(const std::uint32_t* pixels, int width, int height, int hotX, int hotY) {
    SDL_Cursor* next = nullptr;
    if (pixels != nullptr) {
        // The surface points at the caller's pixels without copying them, so it is freed here
        // before the call returns. Rows are tightly packed: 4 bytes a pixel, 256 for a width of
        // 64.
        SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                                                width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (image == nullptr) {
            Log("%s: cursor image could not be made: %s", owner_, SDL_GetError());
            return;
        }
        next = SDL_CreateColorCursor(image, hotX, hotY);
        SDL_FreeSurface(image);
    }
    // The new cursor is set before the old one is freed, so the old one is no longer in use when
    // it goes.
    SDL_SetCursor(next != nullptr ? next : SDL_GetDefaultCursor());
    if (cursor_ != nullptr) SDL_FreeCursor(cursor_);
    cursor_ = next;
}

void SdlGlSurface::WarpCursor(int x, int y) { SDL_WarpMouseInWindow(window_, x, y); }

// Looks up glGetString at run time and copies the text into a string of its own. A missing
// function or a null answer, as GL gives for an unknown name, yields an empty string.
std::string CurrentGlString(unsigned int name) {
    if (!SDL_GL_GetCurrentContext()) return std::string();
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = getString ? getString(name) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

}  // namespace host
