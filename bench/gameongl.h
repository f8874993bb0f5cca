// The game window in process on an offscreen GL device, with the staged sample data, as the benchmarks that time
// the game's own frames use it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/asset/loader.h"
#include "core/file/filenames.h"
#include "core/render/drawcache.h"
#include "core/render/renderer.h"
#include "core/render/surfacetexture.h"
#include "core/render/texture.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "game/app/startgame.h"
#include "game/app/windowtypes.h"
#include "game/gamewindow/game.h"
#include "game/player/playclock.h"
#include "platform/render/dxtexturedata.h"
#include "tests/host/os/tempfolder.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/game/playerprefs.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/startrenderer.h"

namespace benchgame {

namespace fs = std::filesystem;

// The game as the program runs it, minus the frame loop: the staged data mounted, a player, the renderer on an
// offscreen GL window, the window manager with the game window on scene t1. The player's saved values of the scenes
// (globals) are set before the scene starts, as a game played that far left them.
class GameOnGl {
public:
    explicit GameOnGl(const char* level = "t1", const std::vector<std::pair<std::string, int>>& globals = {})
        : mLevel(level) {
        mOldFolder = fs::current_path();
        if (mHome.empty()) return;
        fs::create_directories(mHome / "user");
        fs::current_path(BRASSMOOR_STAGED);
        TS50::SetFileDataFolders((mHome / "user").c_str(), (mHome / "user").c_str(), (mHome / "user").c_str());
        TS50::ClearFileTable();
        TS50::InitFileSystem();
        mPlayer =
            std::make_unique<game_test::PlayerScope>(game_test::OpenPlayerPrefs((mHome / "user/prefsdb.dat").string()));
        mPlayer->Prefs()->SetString("CurLevel", level, TS50::TPrefsDB::kCurrentUser, false);
        for (const auto& [name, value] : globals) {
            mPlayer->Prefs()->SetInt(("logicScript_" + name).c_str(), value, TS50::TPrefsDB::kCurrentUser, false);
        }

        mVideo = host::testing::OpenOffscreenVideo("minigame bench", 1024, 768);
        if (!mVideo) return;
        mHost.d3d = mVideo->Direct3D();
        mHost.device = mVideo->Device();
        mHost.Install();
        TS50::TDxTextureData::ChooseFormats(mHost.d3d, 0, host::D3DDEVTYPE_HAL, host::D3DFMT_X8R8G8B8);
        mRenderer = TS50::testing::StartRenderer(1024, 768);
        mRenderer->SetViewport(TS50::TRect(0, 0, 1024, 768));
        mAssets = std::make_unique<TS50::TAssetManager>();
        TS50::RegisterTextureFactories(*mAssets);
        mManager = std::make_unique<TS50::TWindowManager>();
        mManager->SetScreen(1024, 768);
        mScript = std::make_unique<TS50::TWindowScript>();
        mManager->SetScript(mScript.get());
        mDialog = new TS50::TModalWindow();
        mDialog->SetSize(1024, 768);
        mManager->PushModal(mDialog);
        Brassmoor::RegisterWindowTypes(*mManager, Brassmoor::GameWindowTypes());
        Brassmoor::gPlayClock = TS50::MakeClock();
        Brassmoor::gPlayClock->Start();
        mManager->RunScriptWithWindow(mDialog, "GameWindow{ name = 'game', x = 0, y = 0, w = 1024, h = 768 }()");
        mGame = dynamic_cast<Brassmoor::TGame*>(mDialog->FindChild("game", -1));
        mFinish = host::testing::GlFinish(*mVideo);
        // Every picture of the scene in place before anything is timed.
        for (int i = 0; i < 200 && (i < 20 || !TS50::TLoader::GetInstance()->IsIdle()); ++i) Frame();
    }
    ~GameOnGl() {
        mManager.reset();
        mScript.reset();
        mAssets.reset();
        if (mRenderer) TS50::TRenderer::DestroyInstance();
        mVideo.reset();
        mPlayer.reset();
        Brassmoor::gPlayClock.reset();
        fs::current_path(mOldFolder);
    }

    bool Ready() const { return mGame && mGame->GetLevel() == mLevel.c_str(); }
    Brassmoor::TGame& Game() { return *mGame; }

    // One tick and one frame drawn and rasterised.
    void Frame() {
        mGame->OnTimer();
        if (!mRenderer->BeginDraw()) return;
        mHost.device->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        mGame->Draw();
        mRenderer->GetData()->GetDrawCache()->Flush();
        mRenderer->EndDraw(1);
        mFinish();
    }
    // Draws a frame and answers its pixels (0xAARRGGBB, rows top first); empty when they cannot be read.
    std::vector<std::uint32_t> Screenshot() {
        std::vector<std::uint32_t> out;
        std::shared_ptr<TS50::TTexture> capture = TS50::TTexture::Create(1024, 768, false, 0);
        if (!capture) return out;
        mRenderer->SetCaptureTexture(capture);
        Frame();
        mRenderer->SetCaptureTexture(nullptr);
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        if (!capture->Lock(&pixels, &pitch, 1)) return out;
        for (int y = 0; y < 768; ++y)
            out.insert(out.end(), pixels + std::size_t(y) * pitch, pixels + std::size_t(y) * pitch + 1024);
        capture->Unlock();
        return out;
    }
    void Click(const int p[2]) {
        mGame->OnMouseMove({p[0], p[1]});
        mGame->OnMouseDown({p[0], p[1]});
        mGame->OnMouseUp({p[0], p[1]});
    }

private:
    std::string mLevel;
    fs::path mOldFolder;
    host_test::TempFolder mTemp;  // removed once the working folder is restored
    const fs::path mHome = mTemp.path();
    std::unique_ptr<game_test::PlayerScope> mPlayer;
    std::unique_ptr<host::video::VideoHost> mVideo;
    TS50::testing::DeviceRenderHost mHost;
    TS50::TRenderer* mRenderer = nullptr;
    std::unique_ptr<TS50::TAssetManager> mAssets;
    std::unique_ptr<TS50::TWindowManager> mManager;
    std::unique_ptr<TS50::TWindowScript> mScript;
    TS50::TModalWindow* mDialog = nullptr;
    Brassmoor::TGame* mGame = nullptr;
    void (*mFinish)() = nullptr;
};

}  // namespace benchgame
