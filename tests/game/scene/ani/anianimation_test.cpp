/*
 * Checks how a Lua script of addLayer, addKey... and addFlag calls is turned into an AniAnimation,
 * and how that animation answers for its layers at a given time. Each test passes script text to
 * the fixture or names a missing file, then reads the layers and their key maps directly, or sets
 * the animation's time and asks for a layer's position and alpha. In a script, keys and flags
 * belong to the layer added last, so the order of calls decides where they land. The later tests
 * feed in broken, endless or oversized scripts and check both what was kept and the log line that
 * tells why loading or smoothing stopped.
 */
#include "game/scene/ani/anianimation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/game/gamedatatest.h"

namespace {

using Brassmoor::AniAnimation;
using Brassmoor::AniLayer;
using TS50::TColor;
using TS50::TString;
using TS50::TVec2;

// The expected log lines below spell this path out, so a change here has to be made in those
// strings too.
constexpr const char* kPath = "levels/11/door.ani";

class AniAnimationTest : public game_test::GameDataTest {
protected:
    // The caller owns the animation, and references or pointers to its layers hold only while it
    // lives. Every script goes to the same path, so a test that loads in a loop puts its next
    // script in place of the last.
    std::unique_ptr<AniAnimation> Load(const std::string& lua) {
        Put(kPath, lua);
        return std::make_unique<AniAnimation>(kPath);
    }
};

// A std::map iterates in ascending key order, so the times come out sorted whatever order the
// script added them in.
template <class V>
std::vector<int> Times(const std::map<int, V>& track) {
    std::vector<int> times;
    for (const auto& key : track) times.push_back(key.first);
    return times;
}

TEST_F(AniAnimationTest, ReadsLayersAndTheirTracks) {
    auto ani = Load(R"(
        addLayer("door", true, 1)
        addKeyImage(0, "door_a")
        addKeyImage(500, "door_b")
        addKeyPos(0, 10, 20)
        addKeyPos(500, 30, 40.5)
        addKeyRot(250, 45)
        addKeyScale(0, 1.5, 2)
        addKeyColor(1000, 1, 0.5, 0.25, 0)
        addLayer("glow", false, 0)
        addKeyPos(100.9, 1, 2)
    )");
    EXPECT_EQ(ani->time, 0);
    EXPECT_FALSE(ani->playing);
    EXPECT_FALSE(ani->backwards);
    // An ASSERT, not an EXPECT: the indexing below would run past the vector if a layer were
    // missing.
    ASSERT_EQ(ani->layers.size(), 2u);

    const AniLayer& door = ani->layers[0];
    EXPECT_EQ(door.name, TString("door"));
    EXPECT_TRUE(door.loop);
    EXPECT_EQ(door.blend, 1);
    EXPECT_EQ(door.subdiv, 0);
    // The last key of any track sets the length: images and positions end at 500 and the rotation
    // at 250, but the colour key lies at 1000.
    EXPECT_EQ(door.length, 1000);
    EXPECT_EQ(door.imageKeys, (std::map<int, TString>{{0, "door_a"}, {500, "door_b"}}));
    ASSERT_EQ(Times(door.posKeys), (std::vector<int>{0, 500}));
    EXPECT_FLOAT_EQ(door.posKeys.at(500).x, 30.0f);
    EXPECT_FLOAT_EQ(door.posKeys.at(500).y, 40.5f);
    EXPECT_EQ(door.rotKeys, (std::map<int, float>{{250, 45.0f}}));
    ASSERT_EQ(Times(door.scaleKeys), (std::vector<int>{0}));
    EXPECT_FLOAT_EQ(door.scaleKeys.at(0).y, 2.0f);
    ASSERT_EQ(Times(door.colourKeys), (std::vector<int>{1000}));
    // Exact comparison works here because 1, 0.5, 0.25 and 0 have exact float values.
    EXPECT_EQ(door.colourKeys.at(1000), TColor(1.0f, 0.5f, 0.25f, 0.0f));

    const AniLayer& glow = ani->layers[1];
    EXPECT_EQ(glow.name, TString("glow"));
    EXPECT_FALSE(glow.loop);
    EXPECT_EQ(glow.blend, 0);
    EXPECT_EQ(Times(glow.posKeys), (std::vector<int>{100}));  // times are truncated to milliseconds
    EXPECT_EQ(glow.length, 100);

    // The current layer is the one added last, compared by address: a pointer into the animation's
    // own array, not a copy.
    EXPECT_EQ(ani->GetCurrentLayer(), &ani->layers[1]);
    EXPECT_EQ(ani->FindLayer("glow"), 1);
    EXPECT_EQ(ani->FindLayer("missing"), -1);
}

// Values run linearly between two keys and hold at the last one. At time 400 of 1000 the position
// is 0.4 of the way to (100, 50), which is (40, 20), and alpha is 0.4; at 3000 both stay as they
// were at 1000.
TEST_F(AniAnimationTest, LayerPositionAndAlphaFollowTheAnimationTime) {
    auto ani = Load(R"(
        addLayer("a", false, 0)
        addKeyPos(0, 0, 0)
        addKeyPos(1000, 100, 50)
        addKeyColor(0, 1, 1, 1, 0)
        addKeyColor(1000, 1, 1, 1, 1)
    )");
    const struct {
        int time;
        TVec2 position;
        float alpha;
    } cases[] = {{0, {0, 0}, 0.0f}, {400, {40, 20}, 0.4f}, {1000, {100, 50}, 1.0f}, {3000, {100, 50}, 1.0f}};
    for (const auto& c : cases) {
        ani->time = c.time;
        EXPECT_FLOAT_EQ(ani->LayerPosition(0).x, c.position.x) << c.time;
        EXPECT_FLOAT_EQ(ani->LayerPosition(0).y, c.position.y) << c.time;
        EXPECT_FLOAT_EQ(ani->LayerAlpha(0), c.alpha) << c.time;
    }
}

// A layer-bound effect asks for the layer FindLayer found; "not found" (-1) once read before the layer array.
TEST_F(AniAnimationTest, ALayerIndexThatNamesNoLayerGivesTheDefaults) {
    // The layer's only keys give (5, 5) and alpha 0, unlike the defaults (0, 0) and 1, so an
    // answer taken from the real layer would show.
    auto ani = Load("addLayer('a') addKeyPos(0, 5, 5) addKeyColor(0, 1, 1, 1, 0)");
    ani->time = 10;
    // The indices are -1, the first one past the single layer, and one far beyond it.
    for (int index : {ani->FindLayer("missing"), 1, 1000}) {
        EXPECT_FLOAT_EQ(ani->LayerPosition(index).x, 0.0f) << index;
        EXPECT_FLOAT_EQ(ani->LayerPosition(index).y, 0.0f) << index;
        EXPECT_FLOAT_EQ(ani->LayerAlpha(index), 1.0f) << index;
    }
}

TEST_F(AniAnimationTest, LengthIsTheGreatestKeyTimeOfAnyTrack) {
    auto ani = Load(R"(
        addLayer("a", false, 0)
        addKeyPos(0, 0, 0) addKeyRot(500, 1) addKeyImage(1000, "x")
        addLayer("b", false, 0)
        addKeyPos(0, 0, 0) addKeyRot(500, 1) addKeyImage(1000, "x") addKeyColor(1200, 1, 1, 1, 1)
        addLayer("c", false, 0)
        addKeyPos(-300, 0, 0)
    )");
    ASSERT_EQ(ani->layers.size(), 3u);
    EXPECT_EQ(ani->layers[0].length, 1000);
    EXPECT_EQ(ani->layers[1].length, 1200);
    // A track with only a negative key time does not make the length negative; it stays at 0.
    EXPECT_EQ(ani->layers[2].length, 0);
}

TEST_F(AniAnimationTest, AKeyAtTheSameTimeReplacesTheFirst) {
    auto ani = Load("addLayer('a') addKeyPos(100, 1, 1) addKeyPos(100, 7, 9)");
    ASSERT_EQ(ani->layers[0].posKeys.size(), 1u);
    EXPECT_FLOAT_EQ(ani->layers[0].posKeys.at(100).x, 7.0f);
    EXPECT_FLOAT_EQ(ani->layers[0].posKeys.at(100).y, 9.0f);
}

// A pass puts a key into each gap, so n keys become 2n - 1: with subdiv 2, three keys become 5 and
// then 9. Image and colour tracks keep their three. The flag stands before the keys in the script
// and still applies to them.
TEST_F(AniAnimationTest, SubdivSmoothsPositionScaleAndRotationOnly) {
    auto ani = Load(R"(
        addLayer("a", false, 0)
        addFlag("subdiv", 2)
        addFlag("smooth", 5)
        for i = 0, 2 do
            addKeyPos(i * 1000, i, i)
            addKeyScale(i * 1000, 1, 1)
            addKeyRot(i * 1000, i * 10)
            addKeyImage(i * 1000, "p")
            addKeyColor(i * 1000, 1, 1, 1, 1)
        end
        addLayer("b", false, 0)
        addFlag("subdiv", 3)
        addKeyPos(0, 0, 0) addKeyPos(1000, 1, 1)
    )");
    const AniLayer& a = ani->layers[0];
    EXPECT_EQ(a.subdiv, 2);  // the flag of another name changed nothing
    EXPECT_EQ(a.posKeys.size(), 9u);
    EXPECT_EQ(a.scaleKeys.size(), 9u);
    EXPECT_EQ(a.rotKeys.size(), 9u);
    EXPECT_EQ(a.imageKeys.size(), 3u);
    EXPECT_EQ(a.colourKeys.size(), 3u);
    EXPECT_EQ(ani->layers[1].posKeys.size(), 2u);  // two keys are never smoothed
}

TEST_F(AniAnimationTest, ASecondLayerOfTheSameNameIsFoundSecond) {
    auto ani = Load("addLayer('x', false, 0) addLayer('y') addLayer('x', true, 1)");
    ASSERT_EQ(ani->layers.size(), 3u);
    // A search by name gives the first match, so the later "x" can be reached only by its index or
    // as the current layer.
    EXPECT_EQ(ani->FindLayer("x"), 0);
    EXPECT_EQ(ani->GetCurrentLayer(), &ani->layers[2]);
}

TEST_F(AniAnimationTest, MissingArgumentsReadAsZeroFalseAndEmpty) {
    // Values of the wrong type count as missing: the string 'x' gives time 0, and the table, the
    // nil and the two absent arguments give a colour of all zeros, alpha included.
    auto ani = Load("addLayer() addKeyPos(5) addKeyImage(6) addKeyColor('x', {}, nil)");
    ASSERT_EQ(ani->layers.size(), 1u);
    const AniLayer& layer = ani->layers[0];
    EXPECT_EQ(layer.name, TString(""));
    EXPECT_FALSE(layer.loop);
    EXPECT_EQ(layer.blend, 0);
    EXPECT_FLOAT_EQ(layer.posKeys.at(5).x, 0.0f);
    EXPECT_EQ(layer.imageKeys.at(6), TString(""));
    EXPECT_EQ(layer.colourKeys.at(0), TColor(0, 0, 0, 0));
}

TEST_F(AniAnimationTest, AMissingFileGivesAnEmptyAnimation) {
    AniAnimation ani("levels/11/missing.ani");
    EXPECT_TRUE(ani.layers.empty());
    EXPECT_EQ(ani.GetCurrentLayer(), nullptr);
    // An empty name matches nothing here, though an addLayer call without arguments does make a
    // layer named "".
    EXPECT_EQ(ani.FindLayer(""), -1);
    EXPECT_FLOAT_EQ(ani.LayerAlpha(0), 1.0f);
}

// Broken files: each is refused or cut short with a log line naming the file, and keeps what was read before the
// break.
TEST_F(AniAnimationTest, CorruptFilesAreLoggedAndKeepWhatCameBefore) {
    // How much survives depends on when the break is met. A syntax error stops the text from
    // compiling, so even the addLayer on its first line never runs; a call to an unknown function
    // fails while running, so the key before it stays and the one after it is not added. A bad
    // subdiv or a key without a layer does not stop the script.
    const struct {
        const char* name;
        // A std::string and not a char pointer, since the binary case holds a zero byte; its
        // length of 6 is given so that the text is not cut there.
        std::string lua;
        std::size_t layers;
        std::size_t posKeys;  // of the first layer
        std::string log;
    } cases[] = {
        {"text ends mid-token", "addLayer('a', true, 1)\naddKeyPos(0, 1", 0, 0,
         "Lua error: levels/11/door.ani:2: ')' expected near '<eof>'"},
        {"unknown key type", "addLayer('a')\naddKeyPos(0, 1, 2)\naddKeyWobble(0, 1)\naddKeyPos(100, 3, 4)", 1, 1,
         "attempt to call global 'addKeyWobble'"},
        {"negative subdiv",
         "addLayer('a')\naddFlag('subdiv', -3)\naddKeyPos(0, 0, 0) addKeyPos(1, 1, 1) addKeyPos(2, 2, 2)", 1, 3,
         "AniAnimation: \"levels/11/door.ani\" layer \"a\": subdiv -3 is out of range 0..8; 0 passes made"},
        {"keys before the first layer", "addKeyPos(0, 1, 2) addKeyRot(0, 1) addFlag('subdiv', 1) addLayer('a')", 1, 0,
         "AniAnimation: \"levels/11/door.ani\": addKeyPos before the first addLayer; keys without a layer are dropped"},
        {"precompiled or binary chunk", std::string("\x1bLJ\x02\x00\x01", 6), 0, 0,
         "Lua error: levels/11/door.ani: precompiled chunks are not loaded, only Lua source"},
    };
    for (const auto& c : cases) {
        auto ani = Load(c.lua);
        ASSERT_EQ(ani->layers.size(), c.layers) << c.name;
        // The first layer may be read only when there is one; two of the cases leave none.
        if (c.layers > 0) {
            EXPECT_EQ(ani->layers[0].posKeys.size(), c.posKeys) << c.name;
        }
        EXPECT_TRUE(LogHas(c.log)) << c.name << "\n" << LogText();
    }
    EXPECT_EQ(LogText().find("addKeyRot before"), std::string::npos);  // one line per file, not per call
}

// A corrupt smoothing count once ran pass after pass, each nearly doubling the track; the passes now stop at the
// limit, with a log line.
TEST_F(AniAnimationTest, ASubdivBeyondTheLimitMakesOnlyTheLimitOfPasses) {
    // The first count fits an int, the second is the largest int, and the third is far beyond what
    // an int can hold.
    for (const char* count : {"1e9", "2147483647", "1e300"}) {
        auto ani = Load(std::string("addLayer('a')\naddFlag('subdiv', ") + count +
                        ")\naddKeyPos(0, 0, 0) addKeyPos(100000, 1, 1) addKeyPos(200000, 2, 2)");
        ASSERT_EQ(ani->layers.size(), 1u);
        // Each pass doubles the gaps: 2 gaps times 2^8 plus 1 gives 513 keys. Key times are whole
        // milliseconds, and gaps of 100000 are still about 390 wide after eight halvings, so no
        // two keys fall on the same time.
        EXPECT_EQ(ani->layers[0].posKeys.size(), (3u - 1u) * (1u << AniAnimation::kMaxSubdiv) + 1u) << count;
    }
    EXPECT_TRUE(
        LogHas("AniAnimation: \"levels/11/door.ani\" layer \"a\": subdiv 2147483647 is out of range 0..8; 8 "
               "passes made"));
}

// The file is data: it reaches the loader's functions and nothing else, no library to load code or reach files
// with.
TEST_F(AniAnimationTest, TheFileSeesOnlyTheLoadersFunctions) {
    // The script has no way to print or return a result, so it reports through the layer it adds:
    // the name tells whether all the listed globals are nil, the loop flag whether two loader
    // functions are there.
    auto ani = Load(R"(
        local bare = string == nil and table == nil and os == nil and io == nil and package == nil and
            require == nil and dofile == nil and loadfile == nil and loadstring == nil and load == nil and
            print == nil and _G == nil and jit == nil and debug == nil and coroutine == nil and math == nil and
            pcall == nil and getmetatable == nil and DebugOut == nil and _SCRIPT == nil and _ALERT == nil
        addLayer(bare and "bare" or "not bare", addKeyColor ~= nil and addFlag ~= nil, 0)
    )");
    ASSERT_EQ(ani->layers.size(), 1u);
    EXPECT_EQ(ani->layers[0].name, TString("bare"));
    EXPECT_TRUE(ani->layers[0].loop);
}

// A file of a few bytes once made 15 million keys (1.7 GB), and one without end hung the game. Each is stopped
// with a log line; what it added before stays.
TEST_F(AniAnimationTest, AFileRunsOnABudgetOfInstructionsAndMemory) {
    // The third script is stopped by memory, not by instructions: the string starts at 2 bytes and
    // doubles each turn, so 25 turns bring it to 2^26 bytes, the whole 65536 KB.
    const struct {
        const char* lua;
        const char* logged;
    } cases[] = {
        {"addLayer('a') for i = 1, 15000000 do addKeyPos(i, i, 0) end",
         "TDataFileScript: levels/11/door.ani ran past its budget of 4000000 Lua instructions; it was stopped"},
        {"addLayer('a') addKeyPos(0, 1, 2) while true do end", "ran past its budget"},
        {"addLayer('a') addKeyPos(0, 1, 2) local s = 'xx' while true do s = s .. s end",
         "TDataFileScript: levels/11/door.ani needed more than its budget of 65536 KB of Lua memory; it was stopped"},
    };
    for (const auto& c : cases) {
        auto ani = Load(c.lua);
        ASSERT_EQ(ani->layers.size(), 1u) << c.lua;
        EXPECT_GE(ani->layers[0].posKeys.size(), 1u) << c.lua;
        // The first script asks for 15 million keys; since each turn of its loop costs several
        // instructions, the budget ends it well below a million.
        EXPECT_LT(ani->layers[0].posKeys.size(), 1000000u) << c.lua;
        EXPECT_TRUE(LogHas(c.logged)) << c.lua << "\n" << LogText();
    }
}

// Each smoothing pass nearly doubles a track: widely spaced keys would grow to millions in a few passes. No pass
// starts on a track that it could take past the limit.
TEST_F(AniAnimationTest, SmoothingStopsBeforeATrackGrowsPastItsLimit) {
    auto ani = Load("addLayer('a') addFlag('subdiv', 8) for i = 0, 9999 do addKeyPos(i * 100000, i, 0) end");
    ASSERT_EQ(ani->layers.size(), 1u);
    // Two passes of 2n - 1 make 4n - 3. A third would give 79993 keys, so it is not started.
    EXPECT_EQ(ani->layers[0].posKeys.size(), 4u * 10000u - 3u) << "two passes: 10000, 19999, 39997 keys";
    EXPECT_LE(ani->layers[0].posKeys.size(), AniAnimation::kMaxSmoothedKeys);
    EXPECT_TRUE(
        LogHas("AniAnimation: \"levels/11/door.ani\" layer \"a\": smoothing stopped after 2 of 8 passes, at a track "
               "of 39997 keys"))
        << LogText();
}

// The limit holds for the animation's tracks together: many layers of a few hundred keys each, each layer short of
// it, do not grow to millions of keys between them.
TEST_F(AniAnimationTest, SmoothingStopsBeforeTheAnimationsTracksTogetherGrowPastTheLimit) {
    auto ani = Load(
        "for l = 1, 60 do addLayer('l' .. l) addFlag('subdiv', 8) for i = 0, 199 do addKeyPos(i * 100000, i, 0) end "
        "end");
    ASSERT_EQ(ani->layers.size(), 60u);
    // The scripts add position keys only, so this sum covers every track of the animation.
    std::size_t keys = 0;
    for (const AniLayer& layer : ani->layers) keys += layer.posKeys.size();
    EXPECT_LE(keys, AniAnimation::kMaxSmoothedKeys);
    // 199 gaps times 256 plus 1 is 50945 keys. Layers are smoothed in order and draw on one shared
    // limit, so "l2" stops after three passes at 199 * 8 + 1 = 1593 keys, far fewer than the first
    // layer was allowed.
    EXPECT_EQ(ani->layers[0].posKeys.size(), 200u * 256u - 255u) << "the first layer smoothed whole";
    EXPECT_TRUE(LogHas("layer \"l2\": smoothing stopped after 3 of 8 passes")) << LogText();
}

}  // namespace
