#include <gtest/gtest.h>

#include <vector>

#include "core/video/videowindow.h"
#include "game/screens/theoramoviewindow.h"
#include "tests/game/screens/screentest.h"

namespace game_test {
namespace {

constexpr char kMovieLayout[] = "scripts/movie.lua";

// The movie screen of the sample assets, opened above another dialog over the GL screen.
class MovieScreenTest : public ScreenTest {
protected:
    // A dialog between the game's screen and the movie, as a menu page would be.
    TS50::TModalWindow* PushMenuPage() {
        auto* page = new TS50::TModalWindow();
        page->SetSize(screen_.width, screen_.height);
        manager_->PushModal(page);
        return page;
    }
    TS50::TVideoWindow* Movie(TS50::TModalWindow* dialog) {
        return TS50::CheckedCast<TS50::TVideoWindow>(dialog->FindChild("movie", -1));
    }
};

// The movie plays over the whole screen; at its end every dialog above the root closes, not only its own.
TEST_F(MovieScreenTest, TheEndOfTheMovieClosesEveryDialogAboveTheRoot) {
    TS50::TModalWindow* page = PushMenuPage();
    TS50::TModalWindow* dialog = Open(kMovieLayout);
    ASSERT_NE(dialog, nullptr);
    TS50::TVideoWindow* movie = Movie(dialog);
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(movie->IsPlaying());
    Step(200);
    const std::vector<std::uint32_t> pixels = DrawWindows();
    SaveShot("movie.png", pixels);
    // The pattern's quadrants fill the screen: the four corners differ from one another and from black.
    const std::uint32_t corners[] = {At(pixels, 100, 100), At(pixels, 924, 100), At(pixels, 100, 668),
                                     At(pixels, 924, 668)};
    for (std::uint32_t c : corners) EXPECT_NE(c & 0xFFFFFF, 0u);
    EXPECT_NE(corners[0], corners[1]);
    EXPECT_NE(corners[0], corners[2]);

    for (int i = 0; i < 2000 && IsOpen(dialog); ++i) Step(40);
    manager_->DestroyPendingWindows();
    EXPECT_FALSE(IsOpen(dialog));
    EXPECT_FALSE(IsOpen(page));
    EXPECT_EQ(manager_->GetModalStack().size(), 1u) << "the root stays";
}

// Skip and Escape leave the movie early, back to the dialog that opened it; other keys do nothing.
TEST_F(MovieScreenTest, SkipAndEscapeLeaveTheMovieEarly) {
    struct Way {
        int key;
        bool closes;
    };
    for (const Way way : {Way{'a', false}, Way{TS50::kKeyEscape, true}, Way{0, true}}) {
        SCOPED_TRACE(way.key);
        TS50::TModalWindow* page = PushMenuPage();
        TS50::TModalWindow* dialog = Open(kMovieLayout);
        ASSERT_NE(dialog, nullptr);
        if (way.key) {
            Key(way.key);
        } else {
            ClickOn(dialog, "skip");
        }
        Step(20);
        manager_->DestroyPendingWindows();
        EXPECT_EQ(IsOpen(dialog), !way.closes);
        EXPECT_TRUE(IsOpen(page));
        if (!way.closes) Key(TS50::kKeyEscape);
        Step(20);
        manager_->PopModal();
    }
}

}  // namespace
}  // namespace game_test
