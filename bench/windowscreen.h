#pragma once

// The game's windows on the GL device of an offscreen window, over the staged sample data beside the program: device,
// renderer, a fresh asset manager (nothing cached, Collada models readable), the window manager with its script and
// a dialog over the screen, the game's window types registered. For benchmarks of screens.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/asset/assetmanager.h"
#include "core/file/filenames.h"
#include "core/model/daefile.h"
#include "core/render/drawcache.h"
#include "core/render/renderer.h"
#include "core/render/surfacetexture.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "game/app/windowtypes.h"
#include "host/d3d9/devicebase.h"
#include "host/video/glwindow.h"
#include "platform/render/dxtexturedata.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/startrenderer.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

class WindowScreen {
public:
    static constexpr int kWidth = 1024, kHeight = 768;

    explicit WindowScreen(const char* title) {
        std::filesystem::current_path(std::filesystem::path(BRASSMOOR_EXECUTABLE).parent_path());
        TS50::InitFileSystem();
        video_ = host::testing::OpenOffscreenVideo(title, kWidth, kHeight);
        if (!video_) return;
        host_.d3d = video_->Direct3D();
        device_ = static_cast<host::DeviceBase*>(video_->Device());
        host_.device = device_;
        host_.Install();
        finish_ = host::testing::GlFinish(*video_);
        TS50::TDxTextureData::ChooseFormats(host_.d3d, 0, host::D3DDEVTYPE_HAL, host::D3DFMT_X8R8G8B8);
        renderer_ = TS50::testing::StartRenderer(kWidth, kHeight);
        renderer_->SetViewport(TS50::TRect(0, 0, kWidth, kHeight));
        // Without the screen's size a perspective view counts as off-screen and draws nothing.
        renderer_->SetOption("width", "1024");
        renderer_->SetOption("height", "768");
        assets_ = std::make_unique<TS50::TAssetManager>();
        TS50::RegisterTextureFactories(*assets_);
        TS50::TDaeFile::RegisterFactories(*assets_);
        manager_ = std::make_unique<TS50::TWindowManager>();
        manager_->SetScreen(kWidth, kHeight);
        script_ = std::make_unique<TS50::TWindowScript>();
        manager_->SetScript(script_.get());
        dialog_ = new TS50::TModalWindow();
        dialog_->SetSize(kWidth, kHeight);
        manager_->PushModal(dialog_);
        Brassmoor::RegisterWindowTypes(*manager_, Brassmoor::GameWindowTypes());
    }
    ~WindowScreen() {
        manager_.reset();
        script_.reset();
        assets_.reset();
        if (renderer_) TS50::TRenderer::DestroyInstance();
        video_.reset();
    }
    WindowScreen(const WindowScreen&) = delete;
    WindowScreen& operator=(const WindowScreen&) = delete;

    bool Ok() const { return renderer_ != nullptr; }

    // One frame of the windows, drawn and rasterised to the end; false when the renderer did not begin it.
    bool Frame(const std::function<void()>& extra = {}) {
        if (!renderer_->BeginDraw()) return false;
        device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        manager_->DrawModals();
        if (extra) {
            renderer_->Begin2d();
            extra();
            renderer_->End2d();
        }
        renderer_->GetData()->GetDrawCache()->Flush();
        renderer_->EndDraw(1);
        finish_();
        return true;
    }

    std::unique_ptr<host::video::VideoHost> video_;
    TS50::testing::DeviceRenderHost host_;
    host::DeviceBase* device_ = nullptr;
    TS50::TRenderer* renderer_ = nullptr;
    std::unique_ptr<TS50::TAssetManager> assets_;
    std::unique_ptr<TS50::TWindowManager> manager_;
    std::unique_ptr<TS50::TWindowScript> script_;
    TS50::TModalWindow* dialog_ = nullptr;
    void (*finish_)() = nullptr;  // waits until the device has rasterised what it was sent
};

}  // namespace bench
