#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/asset/loader.h"
#include "core/base/random.h"
#include "core/render/texture.h"
#include "core/system/engineevent.h"
#include "core/window/text.h"
#include "game/gamewindow/game.h"
#include "game/scene/ani/anianimation.h"
#include "game/scene/levelimages.h"
#include "game/screens/mainmenu.h"
#include "game/screens/menupuzzleboard.h"
#include "game/screens/menusequence.h"
#include "tests/game/screens/screentest.h"
#include "tests/support/loaderwaits.h"
#include "tests/support/rgbnear.h"
#include "tests/support/testpaths.h"

namespace game_test {
namespace {

using Brassmoor::MenuPuzzleBoard;
using Brassmoor::TMainMenu;
using TS50::testing::RgbNear;

// The menu on the game's own content: the generated sample (the board's pictures, the menu's picture set and its
// animations) with the hand-written sequences and fall paths of "levels/menu" and the menu's scripts.
class MenuContentTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        std::filesystem::create_directories(std::filesystem::path(root_) / "assets/levels");
        std::filesystem::copy(std::filesystem::path(BRASSMOOR_ASSETS) / "levels/menu",
                              std::filesystem::path(root_) / "assets/levels/menu",
                              std::filesystem::copy_options::recursive);
        MountSampleArchive();
        Brassmoor::gFirstMenu = false;
        Brassmoor::gMenuPuzzlePending = false;
        TS50::srand(1);
    }
    void TearDown() override {
        ScreenTest::TearDown();
        Brassmoor::gFirstMenu = true;
        Brassmoor::gMenuPuzzlePending = false;
    }

    // The picture set as the menu draws it beneath its board.
    std::vector<std::uint32_t> DrawSet(Brassmoor::LevelImages& set) {
        return Frame([&] {
            set.DrawImages();
            set.DrawAnimations();
            set.DrawFx();
        });
    }
    // More than a speck differs between the frames.
    static bool Moved(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        int count = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size() && count <= 100; ++i)
            count += RgbNear(a[i], b[i], 8) ? 0 : 1;
        return count > 100;
    }
    void CloseMenu(TS50::TModalWindow* dialog) {
        manager_->CloseWindow(dialog->GetIdString());
        manager_->ProcessMessages();
        manager_->DestroyPendingWindows();
    }
    // The mouse presses at (x0, y0), moves to (x1, y1) and lets go there, through the window manager.
    void DragWithMouse(int x0, int y0, int x1, int y1) {
        const int steps[][3] = {{TS50::kEventMouseMove, x0, y0},
                                {TS50::kEventLeftButtonDown, x0, y0},
                                {TS50::kEventMouseMove, x1, y1},
                                {TS50::kEventLeftButtonUp, x1, y1}};
        for (const auto& step : steps) {
            TS50::TEngineEvent event;
            event.kind = step[0];
            event.x = step[1];
            event.y = step[2];
            manager_->HandleEvent(event);
        }
    }
};

// The menu holds its buttons back for 20 s on the first menu with players and for 70 s on the very first start,
// where the intro waits as long; the board's pieces fall from 55.7 s on at the earliest. Each opening plays until
// shortly before the board is wanted, and every animation it chains moves on the screen.
TEST_F(MenuContentTest, EachOpeningPlaysUntilShortlyBeforeItsBoardIsWanted) {
    struct Case {
        const char* file;
        int earliestEnd, latestEnd;
    };
    const int firstFall = 59000 - 3 * 1100;
    Brassmoor::LevelImages set("levels/menu");
    std::set<const Brassmoor::AniAnimation*> moved;
    for (const Case& c : {Case{"levels/menu/slong.lua", firstFall - 6000, firstFall},
                          Case{"levels/menu/sshort.lua", TMainMenu::kRevealMs - 5000, TMainMenu::kRevealMs},
                          Case{"levels/menu/sequence.lua", firstFall - 6000, firstFall}}) {
        SCOPED_TRACE(c.file);
        Brassmoor::MenuSequence sequence(set, c.file);
        const auto& entries = sequence.GetEntries();
        ASSERT_GE(entries.size(), 2u);
        for (std::size_t i = 0; i + 1 < entries.size(); ++i) ASSERT_NE(entries[i].animation, nullptr) << i;
        ASSERT_EQ(entries.back().animation, nullptr);
        EXPECT_GE(entries.back().time, c.earliestEnd);
        EXPECT_LE(entries.back().time, c.latestEnd);

        // Run as the menu runs it; an animation a second into its turn and a quarter of a second later looks
        // different.
        set.ResetAnimations();
        int ms = 0;
        for (; !sequence.IsFinished(); ms += 125) {
            if (ms > 0) time_.Advance(125);
            set.Update();
            sequence.Step();
            const int index = sequence.GetIndex();
            if (index < 0 || sequence.IsFinished() || ms - entries[index].time != 1000) continue;
            if (!moved.insert(entries[index].animation).second) continue;
            const std::vector<std::uint32_t> before = DrawSet(set);
            time_.Advance(250);
            ms += 250;
            set.Update();
            EXPECT_TRUE(Moved(before, DrawSet(set))) << "entry " << index << " stands still at " << ms << " ms";
        }
        EXPECT_LE(ms, entries.back().time + 125) << "the board shows once the opening is over";
        for (const auto& entry : entries)
            if (entry.animation) entry.animation->playing = false;
    }
    EXPECT_GE(moved.size(), 4u);
}

// A laid piece cuts its slot out of the board's plate: the menu's picture set beneath shows there the finished
// board, the picture the piece was cut from.
TEST_F(MenuContentTest, ALaidPieceShowsTheFinishedBoardInItsSlot) {
    prefs_->SetInt(Brassmoor::kMenuPuzzlePendingKey, 1, TS50::TPrefsDB::kCurrentUser, true);
    ASSERT_NE(Open("scripts/mainmenu.lua"), nullptr);
    TMainMenu* menu = TMainMenu::Current();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetBoard()->LooseCount(), 29u);
    // The piece on top, which a press on its centre takes.
    const MenuPuzzleBoard::Piece& piece = menu->GetBoard()->GetPieces().back();
    const int col = piece.col, row = piece.row;
    const int homeX = static_cast<int>(piece.home.x), homeY = static_cast<int>(piece.home.y);
    // Points inside the piece's 88 x 56 rectangle (56 x 88 upright), clear of its rounded corners and the cut's rim.
    const bool horizontal = MenuPuzzleBoard::IsHorizontal(col, row);
    std::vector<std::pair<int, int>> points;
    for (int along = -32; along <= 32; along += 16) {
        for (int across = -16; across <= 16; across += 16)
            points.emplace_back(homeX + (horizontal ? along : across), homeY + (horizontal ? across : along));
    }

    const std::shared_ptr<TS50::TTexture> final = TS50::TTexture::Get("qen/pfinal");
    ASSERT_TRUE(final);
    std::vector<std::uint32_t> finished;
    {
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        ASSERT_TRUE(final->Lock(&pixels, &pitch, 1));
        for (const auto& [x, y] : points) finished.push_back(pixels[static_cast<std::size_t>(y) * pitch + x]);
        final->Unlock();
    }

    manager_->Draw();
    std::vector<std::uint32_t> frame = DrawWindows();
    EXPECT_FALSE(RgbNear(At(frame, homeX, homeY), finished[points.size() / 2], 8))
        << "the empty slot shows the plate's faint ghost, not the piece's picture";

    DragWithMouse(static_cast<int>(piece.position.x), static_cast<int>(piece.position.y), homeX, homeY);
    ASSERT_EQ(menu->GetBoard()->LooseCount(), 28u) << "the piece is laid";
    manager_->Draw();
    frame = DrawWindows();
    SaveShot("menu-laid-piece.png", frame);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_TRUE(RgbNear(At(frame, points[i].first, points[i].second), finished[i], 8))
            << "(" << points[i].first << ", " << points[i].second << ") of the laid piece (" << col << ", " << row
            << ")";
    }
}

// The intro asks early for what the menu after it needs at once and hands it over as it closes: the menu made then
// waits for none of its board's pictures, its picture set's, its music or its dialog's pictures, and once made holds
// its own and lets go of what was handed over. (Its spark effect loads its own small picture.)
TEST_F(MenuContentTest, TheMenuMadeAsTheIntroClosesWaitsForNoneOfItsPictures) {
    prefs_->SetInt(Brassmoor::kMenuPuzzlePendingKey, 1, TS50::TPrefsDB::kCurrentUser, true);
    Brassmoor::gFirstMenu = true;
    TS50::TModalWindow* intro = Open("scripts/intro.lua");
    ASSERT_NE(intro, nullptr);
    TS50::TLoader* loader = assets_->GetLoader();
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(TS50::testing::WaitUntilLoaderIdle(*loader)) << "what the intro asked for has loaded";
    CloseMenu(intro);

    std::vector<std::string> waited;
    TS50::TModalWindow* dialog = nullptr;
    {
        const TS50::testing::LoaderWaits waits;
        dialog = Open("scripts/mainmenu.lua");
        waited = waits.Names();
    }
    ASSERT_NE(dialog, nullptr);
    std::set<std::string> menus(std::begin(TMainMenu::kDialogPictures), std::end(TMainMenu::kDialogPictures));
    for (const std::string& name : waited) {
        EXPECT_FALSE(name.rfind("qen/", 0) == 0 || name.rfind("levels/menu/", 0) == 0 || menus.count(name) > 0 ||
                     name == "TSound")
            << "waited for " << name;
    }
    EXPECT_EQ(TMainMenu::HandedOverCount(), 0u);
    ASSERT_NE(TMainMenu::Current(), nullptr);
    EXPECT_EQ(TMainMenu::Current()->GetBoard()->LooseCount(), 29u) << "the board of chapter 1's stage";
    CloseMenu(dialog);
}

// While a finished chapter's stage waits on the drawn board, the words over it say which chapter is done and what
// to do, in cream on the dark panel across the board's top edge, clear of the slots; presses go through them to
// the pieces. Once the stage is laid the buttons come, and the words say for a while that the chapter's part of the
// picture is complete, or after the last chapter the whole picture. A menu with nothing to lay never shows them.
TEST_F(MenuContentTest, TheBoardSaysWhatToDoWhileAChaptersStageWaitsAndThatItsPartIsCompleteOnceLaid) {
    struct Case {
        const char* what;
        bool pending, firstMenu;
        int stored;
        const char* chapter;
        const char* complete;  // the words once the stage is laid
    };
    const Case cases[] = {
        {"chapter 1 ended", true, false, 0, "Chapter 1 ", "Chapter 1's part of the picture is complete."},
        {"chapter 3 ended", true, false, 2, "Chapter 3 ", "Chapter 3's part of the picture is complete."},
        {"a stage left from an earlier run, after the opening", true, true, 1, "Chapter 2 ",
         "Chapter 2's part of the picture is complete."},
        {"the last chapter ended", true, false, 4, "Chapter 5 ",
         "Chapter 5's part completes the picture: it is whole."},
        {"nothing to lay", false, false, 1, nullptr, nullptr},
        {"nothing to lay, after the opening", false, true, 0, nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefs_->SetInt("menuPuzzle", c.stored, TS50::TPrefsDB::kCurrentUser, true);
        prefs_->SetInt(Brassmoor::kMenuPuzzlePendingKey, c.pending ? 1 : 0, TS50::TPrefsDB::kCurrentUser, true);
        Brassmoor::gFirstMenu = c.firstMenu;
        TS50::TModalWindow* dialog = Open("scripts/mainmenu.lua");
        ASSERT_NE(dialog, nullptr);
        TMainMenu* menu = TMainMenu::Current();
        ASSERT_NE(menu, nullptr);
        TS50::TWindow* hint = dialog->FindChild("laystage", -1);
        const auto* text = TS50::CheckedCast<TS50::TText>(dialog->FindChild("laystagetext", -1));
        ASSERT_NE(hint, nullptr);
        ASSERT_NE(text, nullptr);
        const auto Ticks = [&](int ms) {
            for (int t = 0; t < ms; t += TMainMenu::kTickMs) {
                time_.Advance(TMainMenu::kTickMs);
                menu->OnTimer();
            }
        };
        if (c.firstMenu) {
            Ticks(100);
            EXPECT_FALSE(hint->HasFlag(TS50::kWindowVisible)) << "nothing shows over the opening";
            for (int guard = 0; guard < 2000 && !menu->BoardShown(); ++guard) {
                Ticks(TMainMenu::kTickMs);
                menu->GetSequence()->Step();
            }
            ASSERT_TRUE(menu->BoardShown());
            Ticks(TMainMenu::kTickMs);
        }
        if (!c.pending) {
            Ticks(TMainMenu::kRevealMs + 100);
            EXPECT_TRUE(menu->ButtonsShown());
            EXPECT_FALSE(hint->HasFlag(TS50::kWindowVisible));
            CloseMenu(dialog);
            continue;
        }
        ASSERT_TRUE(hint->HasFlag(TS50::kWindowVisible));
        EXPECT_FALSE(menu->ButtonsShown());
        const std::string words = text->GetText().CStr();
        EXPECT_EQ(words.rfind(c.chapter, 0), 0u) << words;
        EXPECT_NE(words.find("Drag the loose pieces"), std::string::npos) << words;

        // Above every slot and every loose piece's start, and readable: cream letters on the dark panel.
        const TS50::TRect r = hint->GetScreenRect();
        EXPECT_LE(r.bottom, MenuPuzzleBoard::kOriginY - 16);
        for (const MenuPuzzleBoard::Piece& piece : menu->GetBoard()->GetPieces())
            EXPECT_GE(piece.position.y - 44, r.bottom);
        if (&c == &cases[0]) {
            // Drawn once: the test's later menus open over the closed one's screen.
            const std::vector<std::uint32_t> frame = DrawWindows();
            SaveShot("menu-stage-hint.png", frame);
            int letters = 0, dark = 0;
            for (int y = r.top; y < r.bottom; ++y) {
                for (int x = r.left; x < r.right; ++x) {
                    const std::uint32_t p = At(frame, x, y);
                    const int luma = static_cast<int>((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 3;
                    letters += luma > 180 ? 1 : 0;
                    dark += luma < 90 ? 1 : 0;
                }
            }
            const int area = (r.right - r.left) * (r.bottom - r.top);
            EXPECT_GT(letters, 300) << "the light words are drawn";
            EXPECT_GT(dark, area / 2) << "on a dark ground";
        }

        // The first piece dragged home through the words' row of the screen's windows is laid.
        const MenuPuzzleBoard::Piece& piece = menu->GetBoard()->GetPieces().back();
        const std::size_t loose = menu->GetBoard()->LooseCount();
        DragWithMouse(static_cast<int>(piece.position.x), static_cast<int>(piece.position.y),
                      static_cast<int>(piece.home.x), static_cast<int>(piece.home.y));
        EXPECT_EQ(menu->GetBoard()->LooseCount(), loose - 1);
        for (int guard = 0; guard < 100 && menu->GetBoard()->LooseCount() > 0; ++guard) {
            const MenuPuzzleBoard::Piece& top = menu->GetBoard()->GetPieces().back();
            DragWithMouse(static_cast<int>(top.position.x), static_cast<int>(top.position.y),
                          static_cast<int>(top.home.x), static_cast<int>(top.home.y));
        }
        ASSERT_EQ(menu->GetBoard()->LooseCount(), 0u);
        EXPECT_TRUE(hint->HasFlag(TS50::kWindowVisible)) << "until the tick takes the stage as laid";
        EXPECT_EQ(words, text->GetText().CStr());
        Ticks(TMainMenu::kTickMs);
        EXPECT_TRUE(hint->HasFlag(TS50::kWindowVisible));
        EXPECT_STREQ(text->GetText().CStr(), c.complete);
        Ticks(TMainMenu::kTickMs);
        EXPECT_TRUE(menu->ButtonsShown());
        EXPECT_TRUE(hint->HasFlag(TS50::kWindowVisible)) << "beside the buttons";
        EXPECT_STREQ(text->GetText().CStr(), c.complete);
        Ticks(TMainMenu::kStageDoneMs);
        EXPECT_FALSE(hint->HasFlag(TS50::kWindowVisible));
        Ticks(TMainMenu::kRevealMs + 100);
        EXPECT_FALSE(hint->HasFlag(TS50::kWindowVisible));
        CloseMenu(dialog);
    }
}

}  // namespace
}  // namespace game_test
