#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/image/imagefile.h"
#include "game/items/gameitems.h"
#include "game/minigames/minigamebase.h"
#include "game/minigames/minigamebubbles.h"
#include "game/minigames/minigamephoto.h"
#include "game/minigames/minigamespy.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/support/rgbnear.h"

namespace sample_test {
namespace {

// The peep view of scene 11, the jigsaw of scene 13 and the bubbles of scene 14 opened on the generated sample by
// their class names, as the game window opens them, and played by their solvers while every frame is drawn. The
// frame sets and help pages are not part of these folders and are left out of the log check.
class SamplePuzzlesTest : public PuzzleSampleTest {
protected:
    // How far apart two colours' hues lie, in degrees.
    static double HueApart(std::uint32_t a, std::uint32_t b) {
        const auto hue = [](std::uint32_t c) {
            const double r = (c >> 16 & 0xFF) / 255.0, g = (c >> 8 & 0xFF) / 255.0, bl = (c & 0xFF) / 255.0;
            const double high = std::max({r, g, bl}), low = std::min({r, g, bl}), span = high - low;
            if (span <= 0) return 0.0;
            const double h = high == r   ? std::fmod((g - bl) / span, 6.0)
                             : high == g ? (bl - r) / span + 2
                                         : (r - g) / span + 4;
            return std::fmod(h * 60 + 360, 360);
        };
        const double apart = std::fabs(hue(a) - hue(b));
        return std::min(apart, 360 - apart);
    }
    std::unique_ptr<Brassmoor::MinigameBase> OpenPuzzle(const char* puzzleClass, const char* name,
                                                        const char* item = "") {
        Brassmoor::MinigameArgs args;
        args.name = name;
        args.item = item;
        args.items = items_.get();
        return Open(puzzleClass, args);
    }
};

// Before the engine asks for the "e" set, a click on its piece only says what it is.
TEST_F(SamplePuzzlesTest, ThePeepViewOfSceneElevenGivesItsPieceOnceTheEngineAsksForIt) {
    PutAsset("scripts/scenemessages.lua");
    PutAsset("levels/11spy/start.lua");
    PutAsset("levels/11spy/logic.lua");
    {
        auto early = OpenPuzzle("MinigameSpy", "11spy");
        ASSERT_TRUE(early);
        const PictureRecord* piece = Picture("levels/11spy/ie03");
        ASSERT_NE(piece, nullptr);
        game_test::Click(*early, piece->keyX, piece->keyY);
        EXPECT_TRUE(early->GetImages().logicImageVisible("msg_part"));
        EXPECT_TRUE(early->GetImages().logicImageVisible("ie03")) << "the piece stays";
    }
    items_->actionTaskAdd("tengine02", "truba11", 8, "e11", 7);
    auto spy = OpenPuzzle("MinigameSpy", "11spy");
    ASSERT_TRUE(spy);
    EXPECT_FALSE(spy->GetImages().logicImageVisible("msg_part")) << "the view opens with no message";
    ASSERT_NE(spy->GetImages().FindAnimation("fan"), nullptr);
    EXPECT_TRUE(spy->GetImages().FindAnimation("fan")->playing);
    EXPECT_GT(Solve(*spy, "MinigameSpy"), 0);
    EXPECT_TRUE(spy->GetImages().logicImageVisible("lampon")) << "the lamp was switched on";
    EXPECT_FALSE(spy->IsSolved());
    spy.reset();
    EXPECT_EQ(items_->GetItemCount("e11"), 1);
    EXPECT_EQ(PuzzleErrorLines(), std::vector<std::string>()) << Lines(PuzzleErrorLines());
}

// Nothing in a peep view takes a held item: one used on a thing there (a picture to take, the lamp) is answered with
// the view's message, where it was dropped without a word, and the thing stays as it was.
TEST_F(SamplePuzzlesTest, AHeldItemUsedInAPeepViewIsAnsweredAndChangesNothing) {
    const struct {
        const char* view;
        const char* thing;
        const char* held;
    } cases[] = {
        {"11spy", "ie03", "gear"},        {"11spy", "lamp", "key11"},    {"31spy", "astro", "apple32"},
        {"31spy", "post05", "post33"},    {"41spy", "iwt1", "key43"},    {"43spy", "iship1", "wt41"},
        {"52spy", "plitka01", "clock54"}, {"54spy", "clock01", "key52"},
    };
    PutAsset("scripts/scenemessages.lua");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.view) + ": " + c.held + " on " + c.thing);
        const std::string folder = std::string("levels/") + c.view;
        PutAsset(folder + "/start.lua");
        PutAsset(folder + "/logic.lua");
        auto spy = OpenPuzzle("MinigameSpy", c.view);
        ASSERT_TRUE(spy);
        const PictureRecord& thing = Record(folder + "/" + c.thing);
        items_->selected = c.held;
        game_test::Click(*spy, thing.keyX, thing.keyY);
        items_->selected = "";
        Brassmoor::LevelImages& images = spy->GetImages();
        EXPECT_TRUE(images.logicImageVisible("msg_nouse"));
        EXPECT_TRUE(images.logicImageVisible(c.thing)) << "the thing stays";
        std::vector<TS50::TString> names;
        images.ListImageNames(names);
        for (const TS50::TString& name : names) {
            const std::string leaf = name.CStr();
            if (leaf.rfind("msg_", 0) == 0 && leaf != "msg_nouse") {
                EXPECT_FALSE(images.logicImageVisible(name)) << leaf;
            }
        }
        if (std::string(c.thing) == "lamp") {
            EXPECT_FALSE(images.logicImageVisible("lampon"));
        }
    }
    EXPECT_EQ(PuzzleErrorLines(), std::vector<std::string>()) << Lines(PuzzleErrorLines());
}

// A labelled thing in a peep view whose task is not asked for yet stays, and a click on it shows the one message that
// says so; asked for, the same click takes it. A thing the view shows later is shown first.
TEST_F(SamplePuzzlesTest, AThingInAPeepViewSaysWhyItStaysBeforeItsTaskAndIsTakenAfter) {
    const struct {
        const char* view;
        const char* thing;
        const char* message;
        const char* task;
        const char* item;
    } cases[] = {
        {"31spy", "astro", "msg_chart", "tastro34", "astro34"},
        {"31spy", "post05", "msg_postcard", "tpost33", "post33"},
        {"41spy", "iwt2", "msg_weight", "twt41", "wt41"},
        {"41spy", "islon", "msg_elephant", "tslon43", "slon43"},
        {"41spy", "icost1", "msg_bone", "tcost42", "cost42"},
        {"43spy", "iship3", "msg_ship", "tmore44", "ship44"},
        {"43spy", "ipento1", "msg_shape", "tpento44", "pento44"},
        {"52spy", "plitka01", "msg_tile", "tplitka52", "plitka52"},
        {"52spy", "water01", "msg_water", "twater51", "water51"},
        {"52spy", "key01", "msg_key", "tkey52", "key52"},
        {"52spy", "arrow01", "msg_hand", "tclock54", "arrow54"},
        {"54spy", "clock01", "msg_clock", "tclock54", "clock54"},
    };
    PutAsset("scripts/scenemessages.lua");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.view) + ": " + c.thing);
        const std::string folder = std::string("levels/") + c.view;
        PutAsset(folder + "/start.lua");
        PutAsset(folder + "/logic.lua");
        const PictureRecord& thing = Record(folder + "/" + c.thing);
        for (const bool asked : {false, true}) {
            if (asked) items_->actionTaskAdd(c.task, c.item, 20, "", 0);
            auto spy = OpenPuzzle("MinigameSpy", c.view);
            ASSERT_TRUE(spy);
            Brassmoor::LevelImages& images = spy->GetImages();
            images.actionImageShow(c.thing, true);
            spy->LoadPicturesNow();
            game_test::Click(*spy, thing.keyX, thing.keyY);
            std::vector<std::string> shown;
            std::vector<TS50::TString> names;
            images.ListImageNames(names);
            for (const TS50::TString& name : names) {
                if (std::string(name.CStr()).rfind("msg_", 0) == 0 && images.logicImageVisible(name))
                    shown.push_back(name.CStr());
            }
            EXPECT_EQ(images.logicImageVisible(c.thing), !asked);
            EXPECT_EQ(shown, asked ? std::vector<std::string>{} : std::vector<std::string>{c.message});
            spy.reset();
            EXPECT_EQ(items_->GetItemCount(c.item), asked ? 1 : 0);
        }
        items_->actionTaskDel(c.task);
        items_->actionItemDel(c.item);
    }
    EXPECT_EQ(PuzzleErrorLines(), std::vector<std::string>()) << Lines(PuzzleErrorLines());
}

// The peep view's pictures lie over its frame, and its help page over them: a player who asks for help reads the
// whole page, also where the view's picture lies under it.
TEST_F(SamplePuzzlesTest, ThePeepViewsHelpPageLiesOverTheViewsPictures) {
    PutAsset("levels/11spy/start.lua");
    PutAsset("levels/11spy/logic.lua");
    auto spy = OpenPuzzle("MinigameSpy", "11spy");
    ASSERT_TRUE(spy);
    spy->LoadPicturesNow();
    const PictureRecord& view = Record("levels/11spy/view");
    const PictureRecord& page = Record("help/11spy");
    // The page's paper below its words and inside its rim, on the screen where the page lies centred.
    const int x = 512 - page.w / 2 + 60, y = 384 - page.h / 2 + page.h - 14;
    ASSERT_TRUE(x > view.x && x < view.x + view.w && y > view.y && y < view.y + view.h) << "over the view";
    EXPECT_TRUE(Shows(Draw(*spy), x, y, view.name)) << "the view without its help page";
    spy->helpShown = true;
    EXPECT_TRUE(Shows(Draw(*spy), x, y, page.name));
}

TEST_F(SamplePuzzlesTest, TheJigsawOfSceneThirteenTilesItsPictureAndIsSolvedWithAllOrSomePieces) {
    const PictureRecord* final = Picture("levels/13photo/final");
    ASSERT_NE(final, nullptr);
    int area = 0;
    for (const PictureRecord& p : SampleIndex::In(index_.pictures, "levels/13photo")) {
        if (LeafOf(p.name)[0] != 'p') continue;
        SCOPED_TRACE(p.name);
        EXPECT_LE(p.w, Brassmoor::MinigamePhoto::kScatterWidth);
        EXPECT_LE(p.h, Brassmoor::MinigamePhoto::kScatterHeight);
        EXPECT_GE(p.x, final->x);
        EXPECT_GE(p.y, final->y);
        EXPECT_LE(p.x + p.w, final->x + final->w);
        EXPECT_LE(p.y + p.h, final->y + final->h);
        area += p.w * p.h;
    }
    EXPECT_EQ(area, final->w * final->h) << "the pieces cover the finished picture";

    items_->actionTaskAdd("photo", "photo13", 12, "", 0);
    for (int collected : {0, 5}) {
        SCOPED_TRACE(testing::Message() << collected << " collected");
        while (items_->GetItemCount("photo13") < collected) items_->actionItemAdd("photo13");
        auto photo = OpenPuzzle("MinigamePhoto", "13photo", "photo13");
        ASSERT_TRUE(photo);
        EXPECT_EQ(dynamic_cast<Brassmoor::MinigamePhoto&>(*photo).GetLooseNames().size(), collected ? 5u : 12u);
        EXPECT_GT(Solve(*photo, "MinigamePhoto"), 0);
        EXPECT_TRUE(photo->IsSolved());
    }
    EXPECT_EQ(PuzzleErrorLines(), std::vector<std::string>()) << Lines(PuzzleErrorLines());
}

// The whole photograph is the pieces' picture: once the last piece is placed and the pieces have faded into it,
// every piece's place shows what the piece showed there (beside its number), not a picture of its own.
TEST_F(SamplePuzzlesTest, TheFinishedJigsawShowsThePhotographThePiecesWereCutFrom) {
    auto photo = OpenPuzzle("MinigamePhoto", "13photo");
    ASSERT_TRUE(photo);
    EXPECT_GT(Solve(*photo, "MinigamePhoto"), 0);
    ASSERT_TRUE(photo->IsSolved());
    Tick(*photo, 150);
    const std::vector<std::uint32_t> frame = Draw(*photo);
    Keep(frame, "jigsaw13_finished");
    int pieces = 0;
    for (const PictureRecord& p : SampleIndex::In(index_.pictures, "levels/13photo")) {
        const std::string leaf = LeafOf(p.name);
        if (leaf[0] != 'p' || leaf == "final") continue;
        SCOPED_TRACE(leaf);
        ++pieces;
        std::uint8_t* pixels = nullptr;
        std::uint32_t w = 0, h = 0;
        ASSERT_TRUE(TS50::ReadPng((p.name + ".png").c_str(), &pixels, &w, &h, nullptr));
        const auto at = [&](int x, int y) {
            const std::uint8_t* bgra = pixels + (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 4;
            return std::uint32_t{bgra[3]} << 24 | std::uint32_t{bgra[2]} << 16 | std::uint32_t{bgra[1]} << 8 | bgra[0];
        };
        // The corners of the piece, clear of the plate with its number in the middle.
        for (const auto& [x, y] :
             {std::pair{10, 10}, std::pair{p.w - 10, 10}, std::pair{10, p.h - 10}, std::pair{p.w - 10, p.h - 10}}) {
            EXPECT_TRUE(TS50::testing::RgbNear(At(frame, p.x + x, p.y + y), at(x, y), 6))
                << "at (" << p.x + x << ", " << p.y + y << ")";
        }
        TS50::FreePngPixels(pixels);
    }
    EXPECT_EQ(pieces, 12);
}

TEST_F(SamplePuzzlesTest, TheBubblesOfSceneFourteenCarryTheirContentsInsideTheBubbleAndFillTheItem) {
    const PictureRecord* bubble = Picture("levels/14bubbles/bubble");
    ASSERT_NE(bubble, nullptr);
    int pieces = 0, decorations = 0;
    for (const PictureRecord& p : SampleIndex::In(index_.pictures, "levels/14bubbles")) {
        const char first = LeafOf(p.name)[0];
        if (first != 'e' && first != 'i') continue;
        SCOPED_TRACE(p.name);
        (first == 'i' ? pieces : decorations) += 1;
        EXPECT_GE(p.x, bubble->x);
        EXPECT_GE(p.y, bubble->y);
        EXPECT_LE(p.x + p.w, bubble->x + bubble->w);
        EXPECT_LE(p.y + p.h, bubble->y + bubble->h);
    }
    EXPECT_GT(pieces, 0);
    EXPECT_GT(decorations, 0);

    items_->actionTaskAdd("diver", "scoba14", 3, "", 0);
    auto bubbles = OpenPuzzle("MinigameBubbles", "14bubbles", "scoba14");
    ASSERT_TRUE(bubbles);
    EXPECT_GT(Solve(*bubbles, "MinigameBubbles"), 0);
    EXPECT_TRUE(bubbles->IsSolved());
    EXPECT_EQ(items_->GetItemCount("scoba14"), 3);
    EXPECT_EQ(PuzzleErrorLines(), std::vector<std::string>()) << Lines(PuzzleErrorLines());
}

// The bubbles' help page shows the part as the puzzle draws its parts, in their colour (the page once showed a
// brass hexagon beside the purple octagons the bubbles carry).
TEST_F(SamplePuzzlesTest, TheBubblesHelpPageShowsThePartAsThePuzzleDrawsIt) {
    items_->actionTaskAdd("tengine02", "truba11", 8, "e11", 7);
    auto bubbles = OpenPuzzle("MinigameBubbles", "14bubbles", "e11");
    ASSERT_TRUE(bubbles);
    bubbles->LoadPicturesNow();
    bubbles->helpShown = true;
    const std::vector<std::uint32_t> frame = Draw(*bubbles);
    Keep(frame, "bubbles14_help");
    const PictureRecord& page = Record("help/14bubbles");
    // The part's middle, under its word, where the page's diagram lays it (in the page's upper part).
    const int x = 512 - page.w / 2 + 262, y = 384 - page.h / 2 + 124;
    for (const char* part : {"levels/14bubbles/i1", "levels/14bubbles/i2", "levels/14bubbles/i3"}) {
        SCOPED_TRACE(part);
        const std::uint32_t want = Record(part).colour, got = At(frame, x, y);
        EXPECT_LE(HueApart(got, want), 6.0) << std::hex << got << " for " << want;
    }
}

}  // namespace
}  // namespace sample_test
