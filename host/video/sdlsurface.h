#pragma once

#include <cstdint>
#include <string>

#include "host/d3d9/interfaces.h"

struct SDL_Window;
struct SDL_Cursor;

namespace host {

// What a GL device presents into: an OpenGL compatibility-profile context on an SDL window. The context is current
// on the thread that made it. The framework's surface on a host window and the video host's own window are both
// this; they differ in who owns the window.
class SdlGlSurface : public DeviceWindow {
public:
    ~SdlGlSurface() override;
    SdlGlSurface(const SdlGlSurface&) = delete;
    SdlGlSurface& operator=(const SdlGlSurface&) = delete;

    bool MakeCurrent() override;
    void* GetProcAddress(const char* name) override;
    void SwapBuffers() override;
    void SetSwapInterval(int interval) override;
    // The size of what GL draws into: the window's, or on SDL's offscreen driver its pbuffer's, which keeps the
    // window's first size when the window is resized.
    void GetDrawableSize(int* width, int* height) override;
    // Shows a colour cursor made from the pixels (null: the system's default cursor) and frees the one it
    // replaces; on failure a line prefixed with the surface's owner is logged and the cursor stays as it was.
    void SetCursorImage(const std::uint32_t* pixels, int width, int height, int hotX, int hotY) override;
    void WarpCursor(int x, int y) override;

    // The context attributes every GL window is made with; set before the window and its context. The device
    // draws into its own targets and only copies colour into the window, so the window needs no depth buffer (one
    // there, even unused, keeps Mesa's software renderer off its fast path); depthBits asks for one anyway.
    static void SetContextAttributes(int depthBits = 0);

protected:
    // owner prefixes the surface's log lines ("Video", "Framework").
    explicit SdlGlSurface(const char* owner) : owner_(owner) {}
    // Makes the context on window_; false, with the reason logged, when it cannot be made.
    bool CreateContext();
    // Frees the cursor and deletes the context; an owner of the window calls it before destroying the window.
    void ReleaseContext();

    SDL_Window* window_ = nullptr;

private:
    // The EGL calls that tell the size of SDL's offscreen pbuffer; null elsewhere.
    struct PbufferQuery {
        void* (*currentDisplay)() = nullptr;
        void* (*currentSurface)(std::int32_t which) = nullptr;
        unsigned (*querySurface)(void* display, void* surface, std::int32_t attribute, std::int32_t* value) = nullptr;
    };

    const char* owner_;
    void* context_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
    PbufferQuery pbuffer_;
};

// What the GL context current on this thread says of itself: a glGetString name (GL_VENDOR, GL_RENDERER,
// GL_VERSION) and its text; empty without a current context.
std::string CurrentGlString(unsigned int name);

}  // namespace host
