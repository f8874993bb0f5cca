#include "tests/support/fulldisk.h"

#include <gtest/gtest.h>

#include <luajit-2.1/lua.hpp>
#include <memory>
#include <string>

#include "core/prefs/prefsdb.h"
#include "core/system/engineevent.h"
#include "core/window/windowscript.h"
#include "game/app/startgame.h"
#include "game/gamewindow/game.h"
#include "game/items/gameitems.h"
#include "game/player/playermanager.h"
#include "game/scene/levelimages.h"
#include "tests/support/game/playerprefs.h"
#include "tests/support/game/scenewindowtest.h"

namespace sample_test {
namespace {

// The game window on the generated scenes with the player's file on a disk the test fills up and empties again.
// The disk is made before the fixture opens the player's file, so that the file is on it.
class FullDiskGameTest : public SceneWindowTest {
protected:
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure()) return;
        // In place of the notice's dialog, which needs the game's screens: the game's call is counted.
        Put("scripts/savefailed.lua", "gSaveNotices = (gSaveNotices or 0) + 1; gSaveWords = gSaveFailure\n");
    }
    // Changes scene as a door does and ticks until the slide has ended and the old scene has gone, committing.
    void GoTo(const char* level) {
        game_->actionChangeLevel(level, 1024, 0);
        ASSERT_TRUE(game_->IsChanging()) << level;
        for (int i = 0; i < 500 && (game_->IsChanging() || game_->GetRetiredImages()); ++i) Tick(20);
        ASSERT_FALSE(game_->IsChanging());
        ASSERT_EQ(std::string(game_->GetLevel().CStr()), level);
    }
    // Ticks while taken pieces fly to the panel.
    void Settle() {
        for (int i = 0; i < 150; ++i) Tick(20);
    }
    bool PieceShown(const char* piece) { return game_->GetImages()->logicImageVisible(piece); }
    int Pieces() { return game_->GetItems()->GetItemCount("pazzle"); }
    std::string WindowGlobal(const char* name) {
        lua_State* L = script_->GetLuaState();
        lua_getglobal(L, name);
        const char* value = lua_tostring(L, -1);
        const std::string out = value ? value : "<none>";
        lua_pop(L, 1);
        return out;
    }

    // Scene 11 opened and saved, then the disk full and the scene's first piece taken: the pieces before the take.
    int TakeAPieceOnAFullDisk() {
        OpenGame(", level = '11'");
        EXPECT_TRUE(PieceShown("pazzle01"));
        Settle();
        const int before = Pieces();
        prefs_->Commit();
        disk_.SetFull(true);
        ClickOn("11", "pazzle01");
        Settle();
        return before;
    }

    // The next run, on the saved file: the piece taken is not shown, and counted once whatever the player clicks.
    void ExpectTheNextRunHasThePieceOnce(const std::string& path, int before) {
        prefs_ = nullptr;
        player_.reset();
        player_ = std::make_unique<game_test::PlayerScope>(game_test::OpenPlayerPrefs(path));
        prefs_ = player_->Prefs();
        prefs_->SetString("CurLevel", "11", TS50::TPrefsDB::kCurrentUser, false);
        OpenGame();
        Settle();
        EXPECT_FALSE(PieceShown("pazzle01"));
        EXPECT_EQ(Pieces(), before + 1);
        ClickOn("11", "pazzle01");
        Settle();
        EXPECT_EQ(Pieces(), before + 1);
    }

    test_support::FullDisk disk_;
};

// A piece taken while the disk is full stays taken: the scene built again after commits that failed hides it, a
// click where it lay takes nothing, and the first commit with room saves every value the session holds, so that
// the next run builds the scene without the piece and counts it once. The player is told once that progress
// cannot be saved, with the words for a full disk.
TEST_F(FullDiskGameTest, APieceTakenOnAFullDiskStaysTakenAndIsCountedOnceWhenSaved) {
    const int before = TakeAPieceOnAFullDisk();
    ASSERT_FALSE(HasFailure());
    ASSERT_FALSE(PieceShown("pazzle01"));
    ASSERT_EQ(Pieces(), before + 1);
    GoTo("12");
    EXPECT_GT(disk_.Failures(), 0);
    EXPECT_EQ(prefs_->GetSaveFailure(), TS50::TPrefsDB::TSaveFailure::kDiskFull);
    GoTo("11");
    EXPECT_FALSE(PieceShown("pazzle01"));
    ClickOn("11", "pazzle01");
    Settle();
    EXPECT_EQ(Pieces(), before + 1);
    GoTo("12");
    EXPECT_EQ(Brassmoor::gPlayerManager->saveFailuresTold, 1);
    EXPECT_EQ(WindowGlobal("gSaveNotices"), "1");
    EXPECT_EQ(WindowGlobal("gSaveWords"), "SAVE_DISKFULL");

    // Room again: the window's last commit reaches the file.
    disk_.SetFull(false);
    CloseGame();
    EXPECT_EQ(prefs_->GetSaveFailure(), TS50::TPrefsDB::TSaveFailure::kNone);
    const auto session = prefs_->GetValues(TS50::TPrefsDB::kCurrentUser);
    const std::string path = UserFolder() + "/prefsdb.dat";
    EXPECT_EQ(TS50::TPrefsDB(false, path.c_str()).GetValues(TS50::TPrefsDB::kCurrentUser), session);

    ExpectTheNextRunHasThePieceOnce(path, before);
    EXPECT_EQ(WindowGlobal("gSaveNotices"), "1");
}

// The game starts on a full disk: the player is told, and takes a piece; the scene change's commit cannot reach the
// file. Room returns and the next scene change's commit saves the session to the file and goes on with it, telling
// nothing more; the next run finds the piece taken and counts it once.
TEST_F(FullDiskGameTest, APieceTakenInARunStartedOnAFullDiskIsSavedOnceRoomReturns) {
    const std::string path = UserFolder() + "/prefsdb.dat";
    prefs_ = nullptr;
    player_.reset();
    disk_.SetFull(true);
    player_ = std::make_unique<game_test::PlayerScope>(game_test::OpenPlayerPrefs(path));
    prefs_ = player_->Prefs();
    ASSERT_EQ(prefs_->GetSaveFailure(), TS50::TPrefsDB::TSaveFailure::kDiskFull);
    OpenGame(", level = '11'");
    ASSERT_TRUE(PieceShown("pazzle01"));
    Settle();
    const int before = Pieces();
    ClickOn("11", "pazzle01");
    Settle();
    ASSERT_EQ(Pieces(), before + 1);
    const int refused = disk_.Failures();
    GoTo("12");
    EXPECT_GT(disk_.Failures(), refused);
    EXPECT_TRUE(prefs_->IsDetached());

    disk_.SetFull(false);
    GoTo("11");
    EXPECT_FALSE(prefs_->IsDetached());
    EXPECT_EQ(prefs_->GetSaveFailure(), TS50::TPrefsDB::TSaveFailure::kNone);
    EXPECT_FALSE(PieceShown("pazzle01"));
    EXPECT_EQ(Pieces(), before + 1);
    EXPECT_EQ(TS50::TPrefsDB(false, path.c_str()).GetValues(TS50::TPrefsDB::kCurrentUser),
              prefs_->GetValues(TS50::TPrefsDB::kCurrentUser));
    EXPECT_EQ(Brassmoor::gPlayerManager->saveFailuresTold, 1);
    EXPECT_EQ(WindowGlobal("gSaveNotices"), "1");
    CloseGame();

    ExpectTheNextRunHasThePieceOnce(path, before);
    EXPECT_EQ(Brassmoor::gPlayerManager->saveFailuresTold, 0);
}

// A close request on a full disk (the window's close button, the session's end) writes the scene's tasks and the play
// time, then tries the file once: each try writes every value kept since the last save again, so the request costs
// what one commit does. The values stay in the session for the next commit with room.
TEST_F(FullDiskGameTest, ACloseRequestOnAFullDiskTriesTheFileOnce) {
    // In place of the question before quitting, which needs the game's screens.
    Put("scripts/quitverify.lua", "gQuitAsked = 'asked'\n");
    const int before = TakeAPieceOnAFullDisk();
    GoTo("12");
    ASSERT_EQ(prefs_->GetSaveFailure(), TS50::TPrefsDB::TSaveFailure::kDiskFull);

    const int beforeClose = disk_.Failures();
    TS50::TEngineEvent close;
    close.kind = TS50::kEventCloseRequest;
    Brassmoor::GameEventFilter(&close);
    const int closeTries = disk_.Failures() - beforeClose;
    EXPECT_EQ(WindowGlobal("gQuitAsked"), "asked");
    const int beforeCommit = disk_.Failures();
    prefs_->Commit();
    const int oneTry = disk_.Failures() - beforeCommit;
    EXPECT_GT(oneTry, 0);
    EXPECT_EQ(closeTries, oneTry);
    EXPECT_EQ(Pieces(), before + 1);
    EXPECT_EQ(prefs_->GetInt("globalTime", -1, TS50::TPrefsDB::kCurrentUser), Brassmoor::gPlayClock->GetTime());

    // Room again: the next commit saves what the request wrote.
    disk_.SetFull(false);
    prefs_->Commit();
    EXPECT_EQ(prefs_->GetSaveFailure(), TS50::TPrefsDB::TSaveFailure::kNone);
    const std::string path = UserFolder() + "/prefsdb.dat";
    EXPECT_EQ(TS50::TPrefsDB(false, path.c_str()).GetValues(TS50::TPrefsDB::kCurrentUser),
              prefs_->GetValues(TS50::TPrefsDB::kCurrentUser));
}

}  // namespace
}  // namespace sample_test
