/*
 * Opens an SDL window with a GL context and makes a Direct3D 9 style device on it. GlWindow::Open
 * brings up video, sets the context attributes, then makes the window and its context, each step
 * relying on the one before. VideoHost::Create adds the device on top. When a step fails, the
 * half-built object is destroyed on return, so the destructors accept members that are still null.
 */
#include "host/video/glwindow.h"

#include <SDL2/SDL.h>

#include "host/d3d9/direct3d.h"
#include "host/os/log.h"
#include "host/win/sdlvideo.h"

namespace host::video {

GlWindow::GlWindow() : SdlGlSurface("Video") {}

std::unique_ptr<GlWindow> GlWindow::Open(const std::string& title, int width, int height, bool windowed, bool hidden,
                                         int depthBits) {
    if (!EnsureVideo(true)) return nullptr;
    // SDL reads these attributes when it creates an OpenGL window, so they must be set before
    // SDL_CreateWindow.
    SetContextAttributes(depthBits);
    std::unique_ptr<GlWindow> result(new GlWindow());
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (hidden) flags |= SDL_WINDOW_HIDDEN;
    if (!windowed) flags |= SDL_WINDOW_FULLSCREEN;
    result->window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (result->window_ == nullptr) {
        Log("Video: window could not be made: %s", SDL_GetError());
        return nullptr;
    }
    if (!result->CreateContext()) return nullptr;
    return result;
}

// The base destructor would release the context only after this body had destroyed the window,
// hence the call here; its later call finds nothing left to release.
GlWindow::~GlWindow() {
    // The context goes before the window it was made on.
    ReleaseContext();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

std::unique_ptr<VideoHost> VideoHost::Create(const std::string& title, const PresentationParameters& parameters,
                                             bool hidden) {
    std::unique_ptr<VideoHost> host(new VideoHost());
    host->window_ = GlWindow::Open(title, parameters.width, parameters.height, parameters.windowed, hidden);
    if (!host->window_) return nullptr;
    host->direct3d_ = Direct3DCreate9();
    D3DPRESENT_PARAMETERS device = ToDeviceParameters(parameters);
    HRESULT hr = host->direct3d_->CreateDevice(0, D3DDEVTYPE_HAL, host->window_.get(),
                                               D3DCREATE_HARDWARE_VERTEXPROCESSING, &device, &host->device_);
    if (FAILED(hr)) {
        Log("Video: device could not be made: %s", ResultName(hr) != nullptr ? ResultName(hr) : "?");
        return nullptr;
    }
    return host;
}

// This body runs before the members are destroyed, so window_ still exists while the device is
// released.
VideoHost::~VideoHost() {
    if (device_ != nullptr) device_->Release();
    if (direct3d_ != nullptr) direct3d_->Release();
}

// Only size, windowed state and vsync come from the caller; the colour and depth-stencil formats
// are fixed. The default record gives 1024x768, windowed, with D3DPRESENT_INTERVAL_ONE.
D3DPRESENT_PARAMETERS VideoHost::ToDeviceParameters(const PresentationParameters& parameters) {
    D3DPRESENT_PARAMETERS device;
    device.BackBufferWidth = static_cast<std::uint32_t>(parameters.width);
    device.BackBufferHeight = static_cast<std::uint32_t>(parameters.height);
    device.BackBufferFormat = D3DFMT_X8R8G8B8;
    device.Windowed = parameters.windowed;
    device.EnableAutoDepthStencil = true;
    device.AutoDepthStencilFormat = D3DFMT_D24S8;
    device.PresentationInterval = parameters.vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    return device;
}

}  // namespace host::video
