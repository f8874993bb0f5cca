#include "host/video/glwindow.h"

#include <SDL2/SDL.h>

#include "host/d3d9/devicelog.h"
#include "host/d3d9/direct3d.h"
#include "host/video/cursorimage.h"

namespace host::video {

namespace {

// SDL video and the GL library start once and stay for the life of the process: drivers unloaded and loaded again
// for every window cost time and leave their allocations without a module to name.
bool StartVideoOnce() {
    static const bool started = [] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            DeviceLog("Video: SDL video could not start: %s", SDL_GetError());
            return false;
        }
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            DeviceLog("Video: the GL library could not be loaded (driver %s): %s", SDL_GetCurrentVideoDriver(),
                      SDL_GetError());
            return false;
        }
        return true;
    }();
    return started;
}

}  // namespace

std::unique_ptr<GlWindow> GlWindow::Open(const std::string& title, int width, int height, bool windowed, bool hidden) {
    if (!StartVideoOnce()) return nullptr;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    std::unique_ptr<GlWindow> result(new GlWindow());
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (hidden) flags |= SDL_WINDOW_HIDDEN;
    if (!windowed) flags |= SDL_WINDOW_FULLSCREEN;
    result->window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (result->window_ == nullptr) {
        DeviceLog("Video: window could not be made: %s", SDL_GetError());
        return nullptr;
    }
    result->context_ = SDL_GL_CreateContext(result->window_);
    if (result->context_ == nullptr) {
        DeviceLog("Video: GL context could not be made (driver %s): %s", SDL_GetCurrentVideoDriver(), SDL_GetError());
        return nullptr;
    }
    return result;
}

GlWindow::~GlWindow() {
    if (cursor_ != nullptr) SDL_FreeCursor(cursor_);
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool GlWindow::MakeCurrent() { return SDL_GL_MakeCurrent(window_, context_) == 0; }

void* GlWindow::GetProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

void GlWindow::SwapBuffers() { SDL_GL_SwapWindow(window_); }

void GlWindow::SetSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

void GlWindow::GetDrawableSize(int* width, int* height) { SDL_GL_GetDrawableSize(window_, width, height); }

void GlWindow::SetCursorImage(const std::uint32_t* pixels, int width, int height, int hotX, int hotY) {
    ReplaceCursorImage(&cursor_, pixels, width, height, hotX, hotY, "Video");
}

void GlWindow::WarpCursor(int x, int y) { SDL_WarpMouseInWindow(window_, x, y); }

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
        DeviceLog("Video: device could not be made: %s", ResultName(hr) != nullptr ? ResultName(hr) : "?");
        return nullptr;
    }
    return host;
}

VideoHost::~VideoHost() {
    if (device_ != nullptr) device_->Release();
    if (direct3d_ != nullptr) direct3d_->Release();
}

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
