#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/base/settings.h"
#include "core/file/filenames.h"
#include "core/image/imagecodec.h"
#include "core/image/imagestream.h"
#include "core/prefs/prefsdb.h"
#include "core/render/drawcache.h"
#include "core/render/renderer.h"
#include "core/render/surfacetexture.h"
#include "core/script/luabudget.h"
#include "core/system/engineevent.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "game/effects/fxsprite.h"
#include "game/gamewindow/game.h"
#include "host/d3d9/devicebase.h"
#include "host/d3d9/direct3d.h"
#include "host/d3d9/recordingdevice.h"
#include "host/video/glwindow.h"
#include "platform/render/dxtexturedata.h"
#include "tests/core/base/fake_time.h"
#include "tests/host/d3d9/readback.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/game/gamedatatest.h"
#include "tests/support/game/playerprefs.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/startrenderer.h"

namespace game_test {

// The device a game test's screen stands on.
enum class Device {
    kRecording,  // no pixels: the calls that reach the device are recorded
    kGl,         // the offscreen GL device (Mesa's software renderer): frames are read back
};

// The screen of a game test: its device, size and the colour every frame starts from.
struct Screen {
    Device device = Device::kGl;
    int width = 1024;
    int height = 768;
    std::uint32_t background = 0xFF000000u;
};

// A game in a fresh folder: the file layer (files written under "assets/" or put in memory), a scene folder
// "levels/NN" for the test to fill, the current player's preferences installed for the game, an engine time that
// only Step advances, and a screen: the renderer on the recording or offscreen GL device, an asset manager that
// makes textures, and a window manager with its script whose full-screen dialog stands where the game window
// goes. Click and Step drive it as the frame loop does; Frame and DrawWindows draw a frame.
class GameTest : public GameDataTest {
protected:
    explicit GameTest(Screen screen = {}, std::string level = "levels/01")
        : screen_(screen), level_(std::move(level)) {}

    void SetUp() override {
        GameDataTest::SetUp();
        player_ = std::make_unique<PlayerScope>(OpenPlayerPrefs(UserFolder() + "/prefsdb.dat"));
        prefs_ = player_->Prefs();
        if (screen_.device == Device::kGl) {
            video_ = host::testing::OpenOffscreenVideo("game test", screen_.width, screen_.height);
            ASSERT_TRUE(video_) << "no offscreen GL device";
            host_.d3d = video_->Direct3D();
            device_ = static_cast<host::DeviceBase*>(video_->Device());
        } else {
            d3d_ = host::Direct3DCreate9();
            host::D3DPRESENT_PARAMETERS params;
            params.BackBufferWidth = static_cast<std::uint32_t>(screen_.width);
            params.BackBufferHeight = static_cast<std::uint32_t>(screen_.height);
            recording_ = host::RecordingDevice::Create(d3d_->GetAdapter(), params);
            ASSERT_NE(recording_, nullptr);
            host_.d3d = d3d_;
            device_ = recording_;
        }
        host_.device = device_;
        host_.Install();
        TS50::TDxTextureData::ChooseFormats(host_.d3d, 0, host::D3DDEVTYPE_HAL, host::D3DFMT_X8R8G8B8);
        renderer_ = TS50::testing::StartRenderer(screen_.width, screen_.height);
        renderer_->SetViewport(TS50::TRect(0, 0, screen_.width, screen_.height));
        assets_ = std::make_unique<TS50::TAssetManager>();
        TS50::RegisterTextureFactories(*assets_);
        manager_ = std::make_unique<TS50::TWindowManager>();
        manager_->SetScreen(screen_.width, screen_.height);
        script_ = std::make_unique<TS50::TWindowScript>();
        manager_->SetScript(script_.get());
        gameWindow_ = new TS50::TModalWindow();
        gameWindow_->SetSize(screen_.width, screen_.height);
        manager_->PushModal(gameWindow_);
        // The effect task starts counting at the test's engine time.
        Brassmoor::GetFxAnimTask()->Step();
    }
    void TearDown() override {
        TS50::TLuaBudget::EndFrame();
        manager_.reset();
        script_.reset();
        assets_.reset();
        if (renderer_) TS50::TRenderer::DestroyInstance();
        renderer_ = nullptr;
        video_.reset();
        if (recording_) recording_->Release();
        if (d3d_) d3d_->Release();
        prefs_ = nullptr;
        player_.reset();
        TS50::ClearSettings();
        GameDataTest::TearDown();
    }

    // ---- The scene folder ----

    // A file of the scene folder on disk, found once Mount has run.
    void WriteLevelFile(const std::string& name, const std::string& text) {
        Write("assets/" + level_ + "/" + name, text);
    }
    // A picture of one colour in the scene folder, as name + ".png".
    void WriteLevelPicture(const std::string& name, std::uint32_t width, std::uint32_t height, std::uint32_t colour) {
        WritePngFile("assets/" + level_ + "/" + name + ".png", width, height,
                     std::vector<std::uint32_t>(std::size_t{width} * height, colour));
    }
    // A PNG of 0xAARRGGBB texels (rows top first) below the working folder.
    void WritePngFile(const std::string& relative, std::uint32_t width, std::uint32_t height,
                      const std::vector<std::uint32_t>& texels) {
        Write(relative, Png(width, height, texels));
    }
    static std::string Png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint32_t>& texels) {
        TS50::TMemoryImageSink sink;
        EXPECT_TRUE(TS50::EncodePng(sink, "t.png", width, height, width * 4,
                                    reinterpret_cast<const std::uint8_t*>(texels.data())));
        return std::string(sink.Bytes().begin(), sink.Bytes().end());
    }
    // Registers the files written so far.
    void Mount() { TS50::InitFileSystem(); }

    // ---- Time and input ----

    // The engine time runs ms further; the effects and then the windows are updated, as one pass of the frame loop.
    void Step(int ms) {
        TS50::TLuaBudget::BeginFrame();
        time_.Advance(static_cast<std::uint32_t>(ms));
        Brassmoor::GetFxAnimTask()->Step();
        manager_->Update(static_cast<float>(ms) / 1000.0f);
    }
    // Passes of the frame loop, each with the game window's tick, until the window shows its first scene, which it
    // builds a step per tick.
    void TickUntilShown(Brassmoor::TGame* game) {
        for (int i = 0; game && i < 500 && !game->IsShown() && !game->IsTornDown(); ++i) {
            Step(Brassmoor::TGame::kTickMs);
            game->OnTimer();
        }
        EXPECT_TRUE(game && game->IsShown()) << "the game window did not show its first scene";
    }
    // The mouse moves to (x, y) and the left button goes down and up there.
    void Click(int x, int y) {
        for (const int kind : {TS50::kEventMouseMove, TS50::kEventLeftButtonDown, TS50::kEventLeftButtonUp}) {
            TS50::TEngineEvent event;
            event.kind = kind;
            event.x = x;
            event.y = y;
            manager_->HandleEvent(event);
        }
    }

    // ---- Frames ----

    // A frame on the background with a 2D block open, for the test's draws; EndFrame closes both. On the GL device
    // EndFrame answers the pixels, rows top first; on the recording device it answers nothing and Calls holds what
    // reached the device.
    void BeginFrame() {
        BeginDrawing();
        ASSERT_TRUE(renderer_->Begin2d());
    }
    std::vector<std::uint32_t> EndFrame() {
        renderer_->End2d();
        return EndDrawing();
    }
    std::vector<std::uint32_t> Frame(const std::function<void()>& draw) {
        BeginFrame();
        draw();
        return EndFrame();
    }
    // One frame of the window manager: the modal windows, then the top-level windows, clipped to the screen.
    std::vector<std::uint32_t> DrawWindows() {
        BeginDrawing();
        renderer_->PushClipRect(TS50::TRect(0, 0, screen_.width, screen_.height));
        manager_->DrawModals();
        for (auto it = manager_->GetTopLevelWindows().Begin(); it != manager_->GetTopLevelWindows().End(); ++it)
            (*it)->DrawTree();
        renderer_->PopClipRect();
        return EndDrawing();
    }
    std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * screen_.width + x];
    }
    // The device calls of the last frame (recording device only).
    const std::vector<host::DeviceCall>& Calls() const { return calls_; }

    const Screen screen_;
    const std::string level_;
    TS50::TFakeEngineTime time_{70000};
    std::unique_ptr<PlayerScope> player_;
    TS50::TPrefsDB* prefs_ = nullptr;  // the player manager's
    TS50::TRenderer* renderer_ = nullptr;
    std::unique_ptr<TS50::TAssetManager> assets_;
    std::unique_ptr<TS50::TWindowManager> manager_;
    std::unique_ptr<TS50::TWindowScript> script_;
    TS50::TModalWindow* gameWindow_ = nullptr;  // owned by the window manager
    host::DeviceBase* device_ = nullptr;

private:
    void BeginDrawing() {
        ASSERT_TRUE(renderer_->BeginDraw());
        if (recording_) {
            recording_->ClearCalls();
            recording_->SetRecording(true);
        }
        ASSERT_EQ(device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, screen_.background, 1.0f, 0), host::D3D_OK);
    }
    std::vector<std::uint32_t> EndDrawing() {
        renderer_->GetData()->GetDrawCache()->Flush();
        std::vector<std::uint32_t> pixels;
        if (recording_) {
            recording_->SetRecording(false);
            calls_ = recording_->Calls();
        } else {
            std::uint32_t width = 0;
            pixels = host::testing::ReadRenderTarget(device_, &width);
            EXPECT_EQ(width, static_cast<std::uint32_t>(screen_.width));
        }
        renderer_->EndDraw(1);
        return pixels;
    }

    std::unique_ptr<host::video::VideoHost> video_;
    host::Direct3D9* d3d_ = nullptr;
    host::RecordingDevice* recording_ = nullptr;
    TS50::testing::DeviceRenderHost host_;
    std::vector<host::DeviceCall> calls_;
};

}  // namespace game_test
