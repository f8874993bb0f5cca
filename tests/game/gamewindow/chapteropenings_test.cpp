#include <gtest/gtest.h>

#include <string>

#include "game/minigames/minigamebonus.h"
#include "game/scene/levelimages.h"
#include "tests/support/game/scenewindowtest.h"

namespace sample_test {
namespace {

// The opening of chapters 3, 4 and 5 plays over the chapter's first scene on a player's first visit. The scene stands
// where the player sees it from the first frame (it once drifted for fourteen seconds, so that the first clicks
// met empty ground), the opening ends within a few seconds, and a click then takes the piece under the pointer.
TEST_F(SceneWindowTest, AChaptersOpeningKeepsItsSceneStillAndEndsSoonAfterWhichAClickTakesAPiece) {
    const struct {
        const char* scene;
        const char* opening;
        const char* piece;
    } cases[] = {{"31", "bonus022", "pazzle02"}, {"41", "bonus032", "pazzle01"}, {"51", "bonus042", "pazzle01"}};
    constexpr int kTickMs = 20;
    constexpr int kMostTicks = 7000 / kTickMs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        prefs_->SetString("CurLevel", c.scene, TS50::TPrefsDB::kCurrentUser, false);
        OpenGame();
        ASSERT_EQ(std::string(game_->GetLevel().CStr()), c.scene);
        int ticks = 0;
        while (!game_->GetMinigame() && ticks < kMostTicks) {
            Tick(kTickMs);
            ++ticks;
        }
        ASSERT_NE(dynamic_cast<Brassmoor::MinigameBonus*>(game_->GetMinigame()), nullptr);
        EXPECT_EQ(std::string(game_->GetMinigameName().CStr()), c.opening);
        ticks = 0;
        bool still = true;
        while (game_->GetMinigame() && ticks < kMostTicks) {
            Tick(kTickMs);
            ++ticks;
            const TS50::TVec2 offset = game_->GetImages()->offset;
            still = still && offset.x == 0.0f && offset.y == 0.0f;
        }
        EXPECT_TRUE(still) << "the scene moved while the opening played";
        EXPECT_EQ(game_->GetMinigame(), nullptr) << "the opening still plays after " << ticks << " ticks";
        const auto* piece = game_->GetImages()->LookupImage(c.piece);
        ASSERT_NE(piece, nullptr);
        ASSERT_TRUE(piece->visible);
        ClickOn(c.scene, c.piece);
        EXPECT_FALSE(piece->visible) << "the click took the piece";
        CloseGame();
    }
}

}  // namespace
}  // namespace sample_test
