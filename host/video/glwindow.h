#pragma once

#include <memory>
#include <string>

#include "host/d3d9/interfaces.h"
#include "host/video/sdlsurface.h"

namespace host::video {

// A window with an OpenGL compatibility-profile context, made with SDL. With SDL_VIDEODRIVER=offscreen it needs no
// display (EGL with Mesa's software renderer). The context is current on the thread that opened the window.
class GlWindow final : public SdlGlSurface {
public:
    // Null, with the reason logged, when SDL or the GL context cannot be set up. The window's own framebuffer has
    // a depth buffer of depthBits (none by default).
    static std::unique_ptr<GlWindow> Open(const std::string& title, int width, int height, bool windowed, bool hidden,
                                          int depthBits = 0);
    ~GlWindow() override;

    SDL_Window* Window() const { return window_; }

private:
    GlWindow();
};

// The presentation record of the window host: back-buffer size, windowed or full screen, vertical sync.
struct PresentationParameters {
    int width = 1024;
    int height = 768;
    bool windowed = true;
    bool vsync = true;
};

// A window and a GL device on it; the device is released before the window closes.
class VideoHost {
public:
    // Null, with the reason logged, when the window or the device cannot be made.
    static std::unique_ptr<VideoHost> Create(const std::string& title, const PresentationParameters& parameters,
                                             bool hidden = false);
    ~VideoHost();

    IDirect3D9* Direct3D() const { return direct3d_; }
    IDirect3DDevice9* Device() const { return device_; }
    GlWindow& Window() const { return *window_; }
    // The presentation record handed to the device.
    static D3DPRESENT_PARAMETERS ToDeviceParameters(const PresentationParameters& parameters);

private:
    VideoHost() = default;
    std::unique_ptr<GlWindow> window_;
    IDirect3D9* direct3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
};

}  // namespace host::video
