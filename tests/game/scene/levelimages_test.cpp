/*
 * Checks what a LevelImages set makes of its description files and how it answers afterwards,
 * without reading any pixels back. Tests register pictures and remembered flags first, because
 * building the set runs images.lua and fx.lua and takes both into account; then they query
 * pictures, sectors and effects, or call Update to move the fades and ropes. Failures in the files
 * or pictures are expected to end in a log line and a usable set, so many tests look at the log
 * too. The last test builds the same content whole and in steps and compares the results.
 */
#include "game/scene/levelimages.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/scene/levelimagestest.h"

namespace game_test {
namespace {

using Brassmoor::LevelImages;
using TS50::TString;

// Copies each TString into a std::string so that a list can be compared with the plain literals in
// the case table.
std::vector<std::string> Names(const std::vector<TString>& names) {
    std::vector<std::string> out;
    for (const TString& name : names) out.emplace_back(name.CStr());
    return out;
}

// The result follows the names, not the order of the addImage lines: "p10" sorts before "p2"
// because the character '1' is less than '2'. "_pdoor" has a leading underscore, which makes it a
// sector, so it turns up under neither 'p' nor '_'.
TEST_F(LevelImagesTest, PicturesAreListedByFirstLetterInNameOrder) {
    for (const char* name : {"p2", "p10", "pa", "sp", "i1", "_pdoor"}) Picture(name, 4, 4);
    auto set = Build(R"(
        addImage("p2", 0, 0, true)
        addImage("sp", 0, 0, true)
        addImage("p10", 0, 0, false)
        addImage("_pdoor", 0, 0, true)
        addImage("pa", 0, 0, true)
        addImage("i1", 0, 0, true)
    )");
    struct Case {
        char letter;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {'p', {"p10", "p2", "pa"}},  // TString order, hidden pictures included
        {'s', {"sp"}},
        {'_', {}},  // sectors are not pictures
        {'x', {}},
    };
    for (const Case& c : cases) {
        // The list starts with an entry of its own to show that ListImagesByFirstChar appends and
        // leaves what is already there.
        std::vector<TString> names{"kept"};
        set->ListImagesByFirstChar(names, c.letter);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Names(names), expected) << "letter " << c.letter;
    }
}

// The stored position is the centre, not the corner given in the file: 10.9 is cut to 10 and half
// of 5 is added, giving 12.5; 20.2 becomes 20 + 1.5 = 21.5. A picture that starts visible has
// alpha 1 at once and does not fade in.
TEST_F(LevelImagesTest, PicturePositionIsItsCentreWithHalvesKept) {
    Picture("lamp", 5, 3);
    auto set = Build(R"(addImage("lamp", 10.9, 20.2, true))");
    const LevelImages::Image* lamp = set->FindImage("lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_FLOAT_EQ(lamp->pos.x, 12.5f) << "x is truncated to 10 before the half width is added";
    EXPECT_FLOAT_EQ(lamp->pos.y, 21.5f);
    EXPECT_TRUE(lamp->visible);
    EXPECT_FLOAT_EQ(lamp->alpha, 1.0f);
}

TEST_F(LevelImagesTest, SectorHitsStrictlyInsideItsRectangleWhileEnabled) {
    Picture("_door", 40, 30);
    // The 40 x 30 picture at (100, 50) spans x 100..140 and y 50..80. With all four edges
    // excluded, the points that hit are x 101..139 and y 51..79.
    auto set = Build(R"(addImage("_door", 100, 50, true))");
    struct Case {
        int x, y;
        bool hit;
    };
    const Case cases[] = {
        {100, 60, false},                                     // left edge excluded
        {101, 51, true},  {139, 79, true}, {140, 60, false},  // x1 excluded
        {120, 80, false},                                     // y1 excluded
        {120, 50, false},                                     // top edge excluded
    };
    for (const Case& c : cases) EXPECT_EQ(set->IsPointInSector(c.x, c.y, "_door"), c.hit) << c.x << "," << c.y;
    EXPECT_FALSE(set->IsPointInSector(120, 60, "_window")) << "an unknown sector";
    EXPECT_FALSE(LogHas("Image not found")) << "sector tests never log";

    // The key is the folder, an underscore and the name, so the sector's own leading underscore
    // makes two in a row. The flag 0 disables the sector although the file says true, and points
    // that hit before now miss.
    SetPref("levels/t__door", 0);
    auto disabled = Build(R"(addImage("_door", 100, 50, true))");
    for (const Case& c : cases) EXPECT_FALSE(disabled->IsPointInSector(c.x, c.y, "_door")) << c.x << "," << c.y;
}

// The picture starts fully transparent, then two pixels get an alpha on either side of the limit.
// With the corner at (10, 10), pixel (1, 1) is the point (11, 11) and pixel (2, 1) is (12, 11).
// Both lie strictly inside the rectangle, which ends at 13, so the difference in the answers comes
// from the mask alone.
TEST_F(LevelImagesTest, SectorMaskTakesAlphaAbove128) {
    auto door = Picture("_door", 3, 3, 0x00000000u);
    SetAlpha(*door, 1, 1, 129);
    SetAlpha(*door, 2, 1, 128);
    auto set = Build(R"(addImage("_door", 10, 10, true))");
    EXPECT_TRUE(set->IsPointInSector(11, 11, "_door")) << "alpha 129";
    EXPECT_FALSE(set->IsPointInSector(12, 11, "_door")) << "alpha 128";
    EXPECT_FALSE(door->locked) << "the picture is unlocked after the mask is taken";
}

TEST_F(LevelImagesTest, PictureHitsOnAlphaAbove32OrADiagonalNeighbour) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> opaque;  // pixels set to the alpha below, the rest 0
        std::uint32_t alpha;
        bool hit;
    };
    // The 5 x 5 picture's centre pixel (2, 2) is the tested point.
    const Case cases[] = {
        {"centre alpha 32", {{2, 2}}, 32, false},
        {"centre alpha 33", {{2, 2}}, 33, true},
        {"upper-left neighbour", {{1, 1}}, 33, true},
        {"upper-right neighbour", {{3, 1}}, 33, true},
        {"lower-right neighbour", {{3, 3}}, 33, true},
        {"lower-left neighbour", {{1, 3}}, 33, true},
        {"orthogonal neighbours only", {{2, 1}, {1, 2}, {3, 2}, {2, 3}}, 255, false},
        {"two pixels away", {{0, 0}, {4, 4}}, 255, false},
    };
    // The picture is registered again and the set rebuilt for each case, so no pixels carry over
    // from the one before. The corner is at (100, 200), which makes the point (102, 202) fall on
    // pixel (2, 2).
    for (const Case& c : cases) {
        auto picture = Picture("piece", 5, 5, 0x00FFFFFFu);
        for (const auto& pixel : c.opaque) SetAlpha(*picture, pixel.first, pixel.second, c.alpha);
        auto set = Build(R"(addImage("piece", 100, 200, true))");
        EXPECT_EQ(set->HitTestImage("piece", 102, 202, true), c.hit) << c.what;
        EXPECT_FALSE(picture->locked) << c.what;
    }
}

// The last argument of HitTestImage limits the test to visible pictures. Two names share one place
// here, one hidden and one shown, so visibility is the only thing that differs between them.
TEST_F(LevelImagesTest, PictureHitTestStaysInsideThePictureAndHonoursVisibility) {
    Picture("key", 4, 4);
    Picture("shown", 4, 4);
    auto set = Build(R"(
        addImage("key", 10, 10, false)
        addImage("shown", 10, 10, true)
    )");
    EXPECT_FALSE(set->HitTestImage("key", 12, 12, true)) << "hidden, visible only";
    EXPECT_TRUE(set->HitTestImage("key", 12, 12, false)) << "hidden pictures answer when asked";
    struct Case {
        int x, y;
        bool hit;
    };
    // Centre (12, 12): dx must lie strictly inside (-2, 2), so only 11..13 are tested, and the diagonal
    // neighbours reach the outer columns.
    const Case cases[] = {{11, 11, true}, {13, 13, true}, {10, 12, false}, {14, 12, false}, {12, 9, false}};
    for (const Case& c : cases) EXPECT_EQ(set->HitTestImage("shown", c.x, c.y, true), c.hit) << c.x << "," << c.y;
    EXPECT_FALSE(set->HitTestImage("nothing", 12, 12, false));
    EXPECT_FALSE(LogHas("Image not found")) << "hit tests of unknown names do not log";
}

// The offset moves what is drawn, but hit tests compare with the positions from the description
// file. A caller that starts from a point on the shifted picture has to take the offset off first.
TEST_F(LevelImagesTest, HitTestsIgnoreTheOffset) {
    Picture("shown", 4, 4);
    Picture("_door", 4, 4);
    auto set = Build(R"(
        addImage("shown", 10, 10, true)
        addImage("_door", 10, 10, true)
    )");
    set->offset = TS50::TVec2(-1024.0f, 0.0f);
    EXPECT_TRUE(set->HitTestImage("shown", 12, 12, true));
    EXPECT_TRUE(set->IsPointInSector(12, 12, "_door"));
}

// A stored flag wins over the file in both directions: 0 hides "lamp", listed as true, and 1 shows
// "key", listed as false. "vase" has no flag and keeps what the file says. Alpha starts at the
// matching bound, so no fade runs when a set is first shown.
TEST_F(LevelImagesTest, RememberedFlagOverridesTheDescription) {
    Picture("lamp", 4, 4);
    Picture("key", 4, 4);
    Picture("vase", 4, 4);
    SetPref("levels/t_lamp", 0);
    SetPref("levels/t_key", 1);
    auto set = Build(R"(
        addImage("lamp", 0, 0, true)
        addImage("key", 0, 0, false)
        addImage("vase", 0, 0, false)
    )");
    struct Case {
        const char* name;
        bool visible;
    };
    for (const Case& c : {Case{"lamp", false}, Case{"key", true}, Case{"vase", false}}) {
        const LevelImages::Image* image = set->FindImage(c.name);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->visible, c.visible) << c.name;
        EXPECT_FLOAT_EQ(image->alpha, c.visible ? 1.0f : 0.0f) << c.name;
    }
    // -1 is what Pref gives for a flag that has not been stored, so neither a 0 nor a 1 was
    // written for "vase".
    EXPECT_EQ(Pref("levels/t_vase"), -1) << "building a set writes no flags";
}

// Each Update moves alpha by 0.05 towards the bound that visible asks for, so a full fade takes
// about 20 calls. SetShown, by contrast, jumps straight to the bound.
TEST_F(LevelImagesTest, UpdateFadesTowardsTheVisibleFlagAndSettlesOnTheBound) {
    Picture("lamp", 4, 4);
    auto set = Build(R"(addImage("lamp", 0, 0, false))");
    LevelImages::Image* lamp = set->FindImage("lamp");
    lamp->visible = true;
    set->Update();
    EXPECT_FLOAT_EQ(lamp->alpha, 0.05f);
    // Twenty additions of 0.05 can end a rounding error away from 1, hence the tolerance here. The
    // two further calls leave room for one more step and for setting the value to the bound, after
    // which exact equality holds.
    for (int i = 0; i < 19; ++i) set->Update();
    EXPECT_NEAR(lamp->alpha, 1.0f, 1e-5f);
    for (int i = 0; i < 2; ++i) set->Update();
    EXPECT_EQ(lamp->alpha, 1.0f) << "an alpha at or past 1 is set to exactly 1";

    lamp->visible = false;
    set->Update();
    EXPECT_FLOAT_EQ(lamp->alpha, 0.95f);
    for (int i = 0; i < 21; ++i) set->Update();
    EXPECT_EQ(lamp->alpha, 0.0f);

    lamp->SetShown(true);
    EXPECT_EQ(lamp->alpha, 1.0f);
    lamp->SetShown(false);
    EXPECT_EQ(lamp->alpha, 0.0f);
}

TEST_F(LevelImagesTest, UpdateStepsTheRopeWorldOnce) {
    auto set = Build("");
    EXPECT_EQ(set->ropes, nullptr) << "no rope world until a rope is added";
    // Update has to cope with a null rope world, which is the normal state of a set without ropes.
    set->Update();
    set->ropes = std::make_unique<Brassmoor::RopeWorld>();
    set->ropes->AddRope(TS50::TVec2(100, 100), TS50::TVec2(200, 100));
    // The rope runs from x 100 to 200, so this segment lies near its middle, where it can sag. The
    // body belongs to the rope world in set->ropes, and the reference is good only as long as that
    // world lives. Larger y is lower on the screen.
    const b2Body& middle = *set->ropes->GetRopes()[0].segments[5];
    const TS50::TVec2 before = Brassmoor::RopeWorld::SegmentPosition(middle);
    set->Update();
    EXPECT_GT(Brassmoor::RopeWorld::SegmentPosition(middle).y, before.y) << "the rope sags under gravity";
}

// Both lines lead to one record under the name, and the second overwrites its position: 100 + 2
// and 50 + 2 for a 4 x 4 picture. The name is still faded once per line, so a single Update adds 2
// * 0.05 = 0.1.
TEST_F(LevelImagesTest, PictureListedTwiceTakesTheLaterPositionAndFadesTwice) {
    Picture("lamp", 4, 4);
    auto set = Build(R"(
        addImage("lamp", 0, 0, false)
        addImage("lamp", 100, 50, false)
    )");
    LevelImages::Image* lamp = set->FindImage("lamp");
    EXPECT_FLOAT_EQ(lamp->pos.x, 102.0f);
    EXPECT_FLOAT_EQ(lamp->pos.y, 52.0f);
    lamp->visible = true;
    set->Update();
    EXPECT_FLOAT_EQ(lamp->alpha, 0.1f);
}

// FindImage is the lookup that reports an unknown name; HitTestImage and IsPointInSector answer
// false for one without logging.
TEST_F(LevelImagesTest, FindImageLogsAMissingName) {
    auto set = Build("");
    EXPECT_EQ(set->FindImage("ghost"), nullptr);
    EXPECT_TRUE(LogHas("LevelImages: Image not found: \"ghost\"")) << LogText();
}

// The second argument of Build is the text of fx.lua. The script path is made from the name as
// "fx/" + name + ".lua". The three functions differ in what they set: addFx is active at once,
// addFlower is waiting and has no name, and addAnimationFx is bound to a layer of an animation.
TEST_F(LevelImagesTest, DescriptionFilesAddEffectEntriesInOrder) {
    auto set = Build("", R"(
        addFx("smoke", 10.5, 20.25)
        addFlower("rose", 30.9, 40.1)
        addAnimationFx("sparks", "door", "hinge")
    )");
    const std::vector<LevelImages::Fx>& fx = set->GetEffects();
    ASSERT_EQ(fx.size(), 3u);
    EXPECT_EQ(std::string(fx[0].script.CStr()), "fx/smoke.lua");
    EXPECT_EQ(std::string(fx[0].name.CStr()), "smoke");
    EXPECT_FLOAT_EQ(fx[0].pos.x, 10.5f);
    EXPECT_FLOAT_EQ(fx[0].pos.y, 20.25f);
    EXPECT_TRUE(fx[0].active);

    EXPECT_EQ(std::string(fx[1].script.CStr()), "fx/rose.lua");
    EXPECT_TRUE(fx[1].name.IsEmpty()) << "flowers have no name";
    EXPECT_FLOAT_EQ(fx[1].pos.x, 30.0f) << "flower positions are whole pixels";
    EXPECT_TRUE(fx[1].waiting);
    EXPECT_FALSE(fx[1].active);

    EXPECT_EQ(std::string(fx[2].name.CStr()), "sparks");
    EXPECT_TRUE(fx[2].bound);
    EXPECT_EQ(std::string(fx[2].animation.CStr()), "door");
    EXPECT_EQ(std::string(fx[2].layer.CStr()), "hinge");
    // The layer is kept by name, and its index is still -1 right after the build.
    EXPECT_EQ(fx[2].layerIndex, -1);
}

// A picture that cannot be found still gets a record, but one without a texture, so hit tests,
// Update and both draw calls have to cope with that. The script carries on after the failure,
// which is why "lamp" comes last in the file.
TEST_F(LevelImagesTest, MissingPictureIsLoggedAndAnswersNothing) {
    Picture("lamp", 4, 4);
    auto set = Build(R"(
        addImage("ghost", 10, 10, true)
        addImage("_nowhere", 10, 10, true)
        addImage("lamp", 0, 0, true)
    )");
    EXPECT_TRUE(LogHas("Texture asset not found: levels/t/ghost")) << LogText();
    EXPECT_TRUE(LogHas("LevelImages: the picture of sector \"_nowhere\" in levels/t cannot be read")) << LogText();
    LevelImages::Image* ghost = set->FindImage("ghost");
    ASSERT_NE(ghost, nullptr) << "the record is kept";
    EXPECT_FALSE(set->HitTestImage("ghost", 10, 10, false));
    EXPECT_FALSE(set->IsPointInSector(11, 11, "_nowhere"));
    set->Update();
    set->DrawImages();
    set->DrawImageList({"ghost", "unknown"});
    EXPECT_NE(set->FindImage("lamp"), nullptr) << "the lines after the missing picture ran";
}

TEST_F(LevelImagesTest, UnreadablePictureGivesNoHitsInsteadOfWaitingForever) {
    // One stub serves as the picture and, under the name with "?slow", as the sector. The point
    // (4, 4) is the middle of the 8 x 8 area at the origin, so the misses below come from the
    // pixels being unreadable and not from the position.
    auto unreadable = std::make_shared<TS50::testing::StubTexture>(8, 8);
    manager_->AddAsset("levels/t/sealed", unreadable, false);
    manager_->AddAsset("levels/t/_sealed?slow", unreadable, false);
    auto set = Build(R"(
        addImage("sealed", 0, 0, true)
        addImage("_sealed", 0, 0, true)
    )");
    EXPECT_FALSE(set->HitTestImage("sealed", 4, 4, false));
    EXPECT_FALSE(set->IsPointInSector(4, 4, "_sealed"));
    EXPECT_TRUE(LogHas("sector \"_sealed\" in levels/t cannot be read")) << LogText();
}

TEST_F(LevelImagesTest, BrokenDescriptionFilesAreLoggedAndKeepWhatRan) {
    struct Case {
        const char* what;
        const char* images;
        bool lampAdded;
    };
    // A syntax error stops the whole file from running, so even its first line has no effect. The
    // other three fail or are cut off while running, and "lamp" stays. No picture is registered
    // for it, which does not matter, as a record is made without one.
    const Case cases[] = {
        {"syntax error", "addImage(\"lamp\", 0, 0, true\naddImage(\"key\", 0, 0, true)", false},
        {"error after a line", "addImage(\"lamp\", 0, 0, true)\nnoSuchFunction()\naddImage(\"key\", 0, 0, true)", true},
        {"wrong argument types", "addImage(\"lamp\", \"left\", {}, 1)", true},
        {"a loop without end", "addImage(\"lamp\", 0, 0, true)\nwhile true do end", true},
    };
    int folder = 0;
    for (const Case& c : cases) {
        // Each case gets a folder of its own, from levels/broken1 on. The endless loop is the
        // fourth case and the log check below names levels/broken4, so that number has to follow
        // if the cases are reordered.
        auto set = Build(c.images, "addFx(\"smoke\", 1, 2)", "levels/broken" + std::to_string(++folder));
        EXPECT_EQ(set->FindImage("lamp") != nullptr, c.lampAdded) << c.what;
        EXPECT_EQ(set->GetEffects().size(), 1u) << c.what << ": fx.lua runs all the same";
    }
    EXPECT_TRUE(LogHas("Lua error")) << LogText();
    EXPECT_TRUE(LogHas("TDataFileScript: levels/broken4/images.lua ran past its budget")) << LogText();
}

// The description files are data: they reach the set's four functions and nothing else, no library to load code
// or reach files with.
TEST_F(LevelImagesTest, DescriptionFilesSeeOnlyTheSetsFunctions) {
    // With no print or other library at hand, a script can report only through the set itself: it
    // adds its entry if the check holds, and a missing entry means that it failed. Both files run
    // the same check, so each of them must see all four functions.
    const std::string bare =
        "local bare = string == nil and os == nil and io == nil and require == nil and dofile == nil and "
        "loadfile == nil and loadstring == nil and print == nil and _G == nil and jit == nil and _ALERT == nil "
        "and addImage ~= nil and addFx ~= nil and addFlower ~= nil and addAnimationFx ~= nil\n";
    Picture("bare", 4, 4);
    auto set =
        Build(bare + "if bare then addImage('bare', 0, 0, true) end", bare + "if bare then addFx('smoke', 1, 2) end");
    EXPECT_NE(set->FindImage("bare"), nullptr);
    EXPECT_EQ(set->GetEffects().size(), 1u);
}

TEST_F(LevelImagesTest, MissingDescriptionIsLogged) {
    auto set = std::make_unique<LevelImages>("levels/empty/");
    EXPECT_EQ(std::string(set->GetDir().CStr()), "levels/empty") << "the trailing slash is dropped";
    EXPECT_TRUE(LogHas("LevelImages: levels/empty/images.lua is missing")) << LogText();
    // The clock exists even though no description file ran.
    ASSERT_TRUE(set->clock);
}

// A set built in steps, as the game window builds the next scene while it draws the current one. The constructor
// makes no entry. Each step makes, in order, the entries whose pictures have loaded, then those due by then,
// waiting for them; an effect only when due. The number of steps depends on the entries alone, not on how far the
// loader has got, so the set is whole at the same step in every run. At the end it is the set built whole: the
// same pictures where they were, shown or not as the player's flags say, a picture listed twice fading twice, the
// same sectors and effect entries, and a missing picture logged once.
TEST_F(LevelImagesTest, ASetBuiltInStepsIsWholeAfterAStepCountOfItsOwnAndEndsAsTheSetBuiltWhole) {
    std::string images;
    constexpr int kPictures = 24;
    for (int i = 0; i < kPictures; ++i) {
        images += "addImage(\"p" + std::to_string(i) + "\", " + std::to_string(30 * i) + ", 7, " +
                  (i % 3 == 0 ? "false" : "true") + ")\n";
    }
    // These lines come after the 24 numbered pictures: a sector, a picture that is not registered,
    // and a second entry for "p1". The later position must win, so "p1", which is 11 x 20, ends up
    // centred at (305.5, 320).
    images += "addImage(\"_door\", 40, 50, true)\naddImage(\"ghost\", 5, 5, true)\naddImage(\"p1\", 300, 310, true)\n";
    std::string fx;
    for (int i = 0; i < 6; ++i) fx += "addFx(\"smoke\", 10.5, 20.25)\naddFlower(\"rose\", 30.9, 40.1)\n";
    fx += "addAnimationFx(\"sparks\", \"door\", \"hinge\")\n";
    // "loaded": the loader has done every picture before the first step; "loading": none yet.
    for (const char* dir : {"levels/whole", "levels/loaded", "levels/loading"}) {
        for (int i = 0; i < kPictures; ++i) {
            // The widths differ from picture to picture, so the centres depend on the right
            // texture being used. Only the folder levels/loaded has its pictures marked as loaded,
            // and not its sector's.
            auto picture = Picture("p" + std::to_string(i), 10 + i, 20, 0xFF808080u, dir);
            if (std::string(dir) == "levels/loaded") picture->SetLoadState(TS50::kAssetLoaded);
        }
        Picture("_door", 8, 8, 0xFF808080u, dir);
        // Both flags contradict the file: p0 is listed as false because 0 % 3 == 0, and p2 is
        // listed as true.
        SetPref(std::string(dir) + "_p0", 1);
        SetPref(std::string(dir) + "_p2", 0);
        Put(std::string(dir) + "/images.lua", images);
        Put(std::string(dir) + "/fx.lua", fx);
    }
    LevelImages whole("levels/whole");
    LevelImages loaded("levels/loaded", LevelImages::Build::kInSteps);
    LevelImages steps("levels/loading", LevelImages::Build::kInSteps);

    // Counts the entries made so far. Both list functions append, so the vector holds picture and
    // sector names together, and the effects are added to that.
    const auto made = [](LevelImages& set) {
        std::vector<TS50::TString> names;
        set.ListImageNames(names);
        set.ListSectorNames(names);
        return names.size() + set.GetEffects().size();
    };
    EXPECT_EQ(made(loaded), 0u) << "the constructor only reads the files";
    EXPECT_FALSE(loaded.BuildStep());
    EXPECT_FALSE(steps.BuildStep());
    // The entries are taken in file order. After p0 to p23 comes "_door", whose picture is still
    // loading, so the first step stops at 24.
    EXPECT_EQ(made(loaded), static_cast<std::size_t>(kPictures)) << "the pictures loaded, up to one still loading";
    EXPECT_EQ(made(steps), 0u) << "the first step waits for no picture";
    // The count starts at 1 for the step already taken above and ends as the total number of
    // steps. The limit of 100 keeps a set that does not become whole from hanging the test; the
    // BuildStep check after the loop is then the one to fail.
    int count = 1;
    std::size_t before = 0;
    for (bool done = false; !done && count < 100; ++count) {
        SCOPED_TRACE(count);
        done = steps.BuildStep();
        EXPECT_EQ(loaded.BuildStep(), done) << "both sets are whole at the same step";
        EXPECT_GE(made(steps), before);
        if (!done) {
            // 13 is 6 * 2 + 1, the number of lines put into fx above, and has to change with them.
            EXPECT_LT(steps.GetEffects().size(), 13u) << "the effects come when due";
        }
        before = made(steps);
    }
    EXPECT_GT(count, 3);
    EXPECT_TRUE(steps.BuildStep()) << "a whole set has no more steps";
    EXPECT_TRUE(whole.BuildStep());

    std::vector<TS50::TString> wholeNames, stepNames;
    whole.ListImageNames(wholeNames);
    steps.ListImageNames(stepNames);
    ASSERT_EQ(stepNames, wholeNames);
    // The sets are compared again after each Update, so that a difference in fading would show as
    // well as one in the starting state. For "ghost" the texture must be null in both sets.
    for (int round = 0; round < 3; ++round) {
        whole.Update();
        steps.Update();
        for (const TS50::TString& name : wholeNames) {
            SCOPED_TRACE(name.CStr());
            const LevelImages::Image* a = whole.LookupImage(name);
            const LevelImages::Image* b = steps.LookupImage(name);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->texture != nullptr, a->texture != nullptr);
            EXPECT_FLOAT_EQ(b->pos.x, a->pos.x);
            EXPECT_FLOAT_EQ(b->pos.y, a->pos.y);
            EXPECT_EQ(b->visible, a->visible);
            EXPECT_FLOAT_EQ(b->alpha, a->alpha);
        }
    }
    EXPECT_TRUE(steps.logicImageVisible("p0")) << "the player's flag shows it";
    EXPECT_FALSE(steps.logicImageVisible("p2")) << "the player's flag hides it";
    std::vector<TS50::TString> wholeSectors, stepSectors;
    whole.ListSectorNames(wholeSectors);
    steps.ListSectorNames(stepSectors);
    EXPECT_EQ(stepSectors, wholeSectors);
    EXPECT_TRUE(steps.IsPointInSector(44, 54, "_door"));
    ASSERT_EQ(steps.GetEffects().size(), whole.GetEffects().size());
    // Entries are compared index by index, so the order of the effects has to match too.
    for (std::size_t i = 0; i < whole.GetEffects().size(); ++i) {
        const LevelImages::Fx& a = whole.GetEffects()[i];
        const LevelImages::Fx& b = steps.GetEffects()[i];
        EXPECT_STREQ(b.script.CStr(), a.script.CStr());
        EXPECT_FLOAT_EQ(b.pos.x, a.pos.x);
        EXPECT_FLOAT_EQ(b.pos.y, a.pos.y);
        EXPECT_EQ(b.waiting, a.waiting);
        EXPECT_EQ(b.bound, a.bound);
    }
    const std::string log = LogText();
    // Counts how often a text occurs in the log, starting each search one character past the last
    // match. The folder is part of the texts searched for below, so messages from the other sets
    // are not counted.
    const auto lines = [&log](const std::string& text) {
        int n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(lines("Texture asset not found: levels/loading/ghost"), 1) << log;
    EXPECT_EQ(lines("Texture asset not found: levels/whole/ghost"), 1) << log;
}

}  // namespace
}  // namespace game_test
