#include <gtest/gtest.h>

#include <string>

#include "core/prefs/prefsdb.h"
#include "game/gamewindow/game.h"
#include "game/scene/levelimages.h"
#include "tests/support/game/scenewindowtest.h"

namespace sample_test {
namespace {

// A saved scene whose folder is gone (an update removed it, a download was damaged) is not opened empty: the game
// window, opened as Continue opens it, brings the player to the first scene of the scene's chapter, or to the
// game's first scene when the chapter has none, says so in one log line and stores the scene it opened.
TEST_F(SceneWindowTest, ASavedSceneWithoutItsFolderOpensTheChaptersFirstSceneInstead) {
    const struct {
        const char* saved;
        const char* opened;
    } cases[] = {
        {"35", "31"},      // chapter 3 has no scene 35
        {"5spare", "51"},  // any name of chapter 5
        {"72", "11"},      // no chapter 7 at all
        {"attic", "11"},   // no chapter in its name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        prefs_->SetString("CurLevel", c.saved, TS50::TPrefsDB::kCurrentUser, false);
        OpenGame(", level = '11'");
        EXPECT_EQ(std::string(game_->GetLevel().CStr()), c.opened);
        ASSERT_NE(game_->GetImages(), nullptr);
        EXPECT_EQ(std::string(game_->GetImages()->GetDir().CStr()), std::string("levels/") + c.opened);
        EXPECT_NE(game_->GetLogic(), nullptr);
        EXPECT_EQ(std::string(prefs_->GetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser).CStr()), c.opened);
        const std::string log = LogText();
        const std::string saved = c.saved, opened = c.opened;
        const std::string line = "TGame: scene \"" + saved +
                                 "\" from the player's \"CurLevel\" is missing (no levels/" + saved +
                                 "/images.lua); opening \"" + opened + "\"";
        const std::size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find(std::string("\"") + c.saved + "\"", at + line.size()), std::string::npos)
            << "one line only\n"
            << log;
        CloseGame();
    }
}

}  // namespace
}  // namespace sample_test
