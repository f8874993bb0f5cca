#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/image/imagecodec.h"
#include "core/image/imagestream.h"
#include "core/online/hiscores.h"
#include "core/sound/soundmanager.h"
#include "core/system/engineevent.h"
#include "core/window/modalwindow.h"
#include "game/app/windowtypes.h"
#include "game/player/playermanager.h"
#include "tests/support/game/gametest.h"
#include "tests/support/hiscoreserver.h"
#include "tests/support/testpaths.h"

namespace game_test {

// A game screen as the player opens it: the sample assets' layout file run by DoModal over a game test's screen,
// with the game's window types, a sound manager without a device, and a player manager (player "Ada", current)
// whose Lua functions are in the window script and whose high scores go through the transport the test gives.
class ScreenTest : public GameTest {
protected:
    explicit ScreenTest(Screen screen = {}) : GameTest(screen) {}

    void SetUp() override {
        GameTest::SetUp();
        for (const char* folder : {"scripts", "pictures", "sounds", "credits", "movies", "anim", "fx"}) {
            std::filesystem::copy(std::filesystem::path(BRASSMOOR_ASSETS) / folder,
                                  std::filesystem::path(root_) / "assets" / folder,
                                  std::filesystem::copy_options::recursive);
        }
        Mount();
        Brassmoor::RegisterWindowTypes(*manager_, Brassmoor::GameWindowTypes());
        sound_ = std::make_unique<TS50::TSoundManager>(false);
        OpenPlayers();
    }
    void TearDown() override {
        manager_.reset();
        ClosePlayers();
        sound_.reset();
        GameTest::TearDown();
    }

    // The generated sample content (the archive the build stages beside the game) under the test's assets.
    void MountSampleArchive() {
        std::filesystem::copy_file(std::filesystem::path(BRASSMOOR_EXECUTABLE).parent_path() / "assets" / "sample.vtp",
                                   std::filesystem::path(root_) / "assets" / "sample.vtp");
        Mount();
    }

    // The player manager on the test's preferences file, as a new run of the game makes it.
    void OpenPlayers() {
        ClosePlayers();
        players_ = std::make_unique<Brassmoor::PlayerManager>(OpenPlayerPrefs(UserFolder() + "/prefsdb.dat"),
                                                              std::make_unique<TS50::TVtHiscores>(false, transport_),
                                                              script_.get());
        Brassmoor::gPlayerManager = players_.get();
        prefs_ = players_->prefs.get();
    }
    void ClosePlayers() {
        Brassmoor::gPlayerManager = nullptr;
        prefs_ = nullptr;
        players_.reset();
        player_.reset();
    }

    // Runs the layout file as the menu does, in the script's coroutine, which then waits for the dialog to close;
    // the dialog is the new top modal window. The dialog's result goes to the global "result".
    TS50::TModalWindow* Open(const std::string& layout) {
        // A dialog closed before lets its DoModal return first.
        Step(20);
        Step(20);
        const std::size_t depth = manager_->GetModalStack().size();
        manager_->RunScriptWithWindow(gameWindow_,
                                      ("return function() result = DoModal('" + layout + "') end").c_str());
        manager_->ProcessMessages();
        EXPECT_EQ(manager_->GetModalStack().size(), depth + 1) << LogText();
        return manager_->GetModalStack().size() == depth + 1 ? manager_->GetModalStack().back() : nullptr;
    }
    bool IsOpen(TS50::TModalWindow* dialog) const {
        for (TS50::TModalWindow* modal : manager_->GetModalStack())
            if (modal == dialog) return true;
        return false;
    }
    // A key pressed and released, with the character it types (none for keys below 1, such as Delete) as the
    // platform sends it, and the messages it made delivered.
    void Key(int code) {
        for (const int kind : {TS50::kEventKeyDown, TS50::kEventCharacter, TS50::kEventKeyUp}) {
            if (kind == TS50::kEventCharacter && code <= 0) continue;
            TS50::TEngineEvent event;
            event.kind = kind;
            event.code = code;
            manager_->HandleEvent(event);
        }
        manager_->ProcessMessages();
    }
    // A click on the centre of a window of the dialog, and the messages it made delivered.
    void ClickOn(TS50::TWindow* dialog, const char* name) {
        TS50::TWindow* window = dialog->FindChild(name, -1);
        ASSERT_NE(window, nullptr) << name;
        const TS50::TRect r = window->GetScreenRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        manager_->ProcessMessages();
    }
    // Lua run on the script's own state, beside the coroutine that waits for the dialog; true when it ran.
    bool Run(const std::string& code) {
        TS50::TScript::TOutsideCoroutine outside(*script_);
        return script_->DoLuaString(code.c_str());
    }
    // The value of an expression, as tostring makes it.
    std::string Lua(const std::string& expression) {
        TS50::TScript::TOutsideCoroutine outside(*script_);
        EXPECT_TRUE(script_->DoLuaString(("return tostring(" + expression + ")").c_str(), -1, 1)) << expression;
        return script_->PopString().CStr();
    }

    // Saved beside the test programs for a person to look at.
    void SaveShot(const std::string& name, const std::vector<std::uint32_t>& pixels) {
        std::vector<std::uint32_t> opaque = pixels;
        for (std::uint32_t& p : opaque) p |= 0xFF000000u;
        TS50::TMemoryImageSink sink;
        ASSERT_TRUE(TS50::EncodePng(sink, "shot.png", screen_.width, screen_.height, screen_.width * 4,
                                    reinterpret_cast<const std::uint8_t*>(opaque.data())));
        const std::string folder = BRASSMOOR_TEST_SHOTS;
        std::filesystem::create_directories(folder);
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(sink.Bytes().data()),
                  static_cast<std::streamsize>(sink.Bytes().size()));
        EXPECT_TRUE(out.good()) << folder << "/" << name;
    }

    std::unique_ptr<TS50::TSoundManager> sound_;
    std::unique_ptr<Brassmoor::PlayerManager> players_;
    TS50::THiscoreTransport transport_;  // empty: the engine's HTTP client
};

// A screen whose player manager's high scores go to the tests' high-score server on 127.0.0.1; each exchange
// ends before the request is polled.
class OnlineScreenTest : public ScreenTest {
protected:
    // The key the player preferences set, which the server deciphers submissions with.
    static constexpr char kCipherKey[] = "Br4ssm00rTest";
    static constexpr char kStoryMode[] = "tessary-skeleton_gamemode1";
    static constexpr char kTimedMode[] = "tessary-skeleton_gamemode2";

    void SetUp() override {
        ScreenTest::SetUp();
        TS50::SetSetting("version", "1.0");
        TS50::SetSetting("vtgamehandle", "brassmoor-test");
        ASSERT_NE(server_.Port(), 0);
        transport_ = hiscore_test::LoopbackTransport(server_.Port());
        OpenPlayers();
    }
    void TearDown() override {
        ScreenTest::TearDown();
        server_.Stop();
    }

    hiscore_test::HiscoreServer server_{kCipherKey};
};

}  // namespace game_test
