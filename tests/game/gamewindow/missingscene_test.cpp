#include <gtest/gtest.h>

#include <string>

#include "core/prefs/prefsdb.h"
#include "game/gamewindow/game.h"
#include "game/scene/levelimages.h"
#include "tests/support/game/scenewindowtest.h"

namespace sample_test {
namespace {

// A saved scene whose folder is gone (an update removed it, a download was damaged) is not opened empty: the game
// window, opened as Continue opens it, brings the player to the scene the scene's chapter is entered by (chapter 2
// by 23), or for a name without a chapter of the game, to the one the stages laid on the menu's board put the player
// in, says so in one log line and stores the scene it opened.
TEST_F(SceneWindowTest, ASavedSceneWithoutItsFolderOpensTheSceneItsChapterIsEnteredByInstead) {
    const struct {
        const char* saved;
        int laid;  // "menuPuzzle": the chapters ended and laid on the board
        const char* opened;
    } cases[] = {
        {"35", 0, "31"},      // chapter 3 has no scene 35
        {"5spare", 0, "51"},  // any name of chapter 5
        {"25", 1, "23"},      // chapter 2 is entered through 23, not 21
        {"2x", 3, "23"},      // the name's chapter before the board's
        {"6end", 5, "61"},    // the finale
        {"72", 0, "11"},      // no chapter 7 at all, nothing laid
        {"attic", 0, "11"},   // no chapter in its name
        {"attic", 3, "41"},   // three stages laid: chapter 4
        {"72", 4, "51"},      // four: chapter 5
        {"attic", 5, "61"},   // five: the finale
        {"attic", 6, "61"},   // the whole board
        {"attic", 99, "61"},  // a count out of range
        {"attic", -3, "11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.saved) + " with " + std::to_string(c.laid) + " laid");
        prefs_->SetInt("menuPuzzle", c.laid, TS50::TPrefsDB::kCurrentUser, false);
        prefs_->SetString("CurLevel", c.saved, TS50::TPrefsDB::kCurrentUser, false);
        const std::size_t logged = LogText().size();
        OpenGame(", level = '11'");
        EXPECT_EQ(std::string(game_->GetLevel().CStr()), c.opened);
        ASSERT_NE(game_->GetImages(), nullptr);
        EXPECT_EQ(std::string(game_->GetImages()->GetDir().CStr()), std::string("levels/") + c.opened);
        EXPECT_NE(game_->GetLogic(), nullptr);
        EXPECT_EQ(std::string(prefs_->GetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser).CStr()), c.opened);
        const std::string log = LogText().substr(logged);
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
