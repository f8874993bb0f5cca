#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/image/imagecodec.h"
#include "core/image/imagestream.h"
#include "core/walk/walkrunner.h"
#include "tests/support/childprocess.h"

namespace {

namespace fs = std::filesystem;
using TS50::kWalkExpectationFailed;
using TS50::kWalkPassed;
using TS50::kWalkScriptError;
using TS50::kWalkWaitTimedOut;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The shipped game run headless on a walkthrough, each run in a temporary folder with a home of its own, as the
// walks run side by side in CI.
class Walk : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::current_path() / "walk-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path Home(const std::string& name) const { return root_ / name; }
    fs::path Output(const std::string& name) const { return root_ / (name + "-out"); }

    fs::path WriteWalk(const std::string& name, const std::string& text) const {
        const fs::path path = root_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Runs the program with these arguments and extra environment "NAME=value" entries; its exit code, or -1
    // when a signal ended it or it hung.
    int Start(const fs::path& program, const std::vector<std::string>& arguments, const std::string& home,
              const std::vector<std::string>& environment = {}) {
        const std::string err = (root_ / (home + "-stderr.txt")).string();
        std::vector<std::string> settings{"HOME=" + Home(home).string(),
                                          "XDG_DATA_HOME=" + (Home(home) / "data").string(),
                                          "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
        settings.insert(settings.end(), environment.begin(), environment.end());
        const int code =
            test_support::RunChild(program.string(), arguments, settings, {"BRASSMOOR_HARNESS_OPTIONS"}, err, 300);
        stderr_ = Read(err);
        return code;
    }

    // Runs the walk in the home of that name (made on first use); the output goes to "<home>-out". More options
    // ("&key=value") may follow.
    int Run(const fs::path& walk, const std::string& home = "home", const std::string& more = "") {
        const std::string options =
            "options=playthrough=" + walk.string() + "&playthroughdir=" + Output(home).string() + more;
        return Start(BRASSMOOR_EXECUTABLE, {"--multiple", options}, home);
    }

    std::string Trace(const std::string& home = "home") const { return Read(Output(home) / "trace.txt"); }

    // The chain between chapters: the state a walk saved with SaveState(state) is the next chapter's committed
    // start state, which that chapter's walk reads with BeginFrom(state).
    void ExpectChained(const std::string& home, const std::string& state) const {
        const fs::path committed = fs::path(BRASSMOOR_WALKS) / "states" / (state + ".txt");
        const fs::path saved = Output(home) / (state + ".txt");
        ASSERT_TRUE(fs::exists(saved)) << saved;
        EXPECT_EQ(Read(saved), Read(committed))
            << "the end state differs from " << committed << " (scripts/walk-states.sh regenerates the start states)";
    }

    // A link to the shipped program in a folder of its own whose assets are the staged ones but for one script of
    // "scripts/", which has this text.
    fs::path ProgramWithScript(const std::string& script, const std::string& text) const {
        const fs::path program = root_ / "program/brassmoor";
        const fs::path assets = program.parent_path() / "assets";
        fs::create_directories(assets / "scripts");
        std::error_code linked;
        fs::create_hard_link(BRASSMOOR_EXECUTABLE, program, linked);
        if (linked) fs::copy_file(BRASSMOOR_EXECUTABLE, program);
        const fs::path staged = fs::canonical(fs::path(BRASSMOOR_EXECUTABLE).parent_path() / "assets");
        for (const auto& entry : fs::directory_iterator(staged))
            if (entry.path().filename() != "scripts")
                fs::create_symlink(fs::canonical(entry.path()), assets / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(staged / "scripts"))
            if (entry.path().filename() != script)
                fs::create_symlink(fs::canonical(entry.path()), assets / "scripts" / entry.path().filename());
        std::ofstream(assets / "scripts" / script, std::ios::binary) << text;
        return program;
    }

    fs::path root_;
    std::string stderr_;
};

TEST_F(Walk, TheDialogWalkPassesAndTwoRunsGiveByteIdenticalTraces) {
    const fs::path walk = fs::path(BRASSMOOR_WALKS) / "dialog.lua";
    ASSERT_EQ(Run(walk, "first", "&sample=1"), kWalkPassed) << stderr_ << Trace("first");
    ASSERT_EQ(Run(walk, "second", "&sample=1"), kWalkPassed) << stderr_ << Trace("second");
    const std::string trace = Trace("first");
    EXPECT_EQ(trace, Trace("second"));
    EXPECT_NE(trace.find("state sampledialog=ok"), std::string::npos) << trace;
    EXPECT_NE(trace.find("end passed"), std::string::npos) << trace;
    EXPECT_NE(Read(Output("first") / "statistics.txt").find("frames drawn 1\n"), std::string::npos);

    // The screenshot is the frame read back from the device: the dialog's title bar in its colour.
    const std::string png = Read(Output("first") / "1-screen-dialog.png");
    TS50::TMemoryImageSource source(png.data(), png.size());
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(TS50::DecodePng(source, "shot", &pixels, &width, &height, nullptr));
    ASSERT_EQ(width, 1024u);
    ASSERT_EQ(height, 768u);
    const std::uint8_t* title = pixels + (170 * width + 250) * 4;
    EXPECT_NEAR(title[2], 120, 3);
    EXPECT_NEAR(title[1], 92, 3);
    EXPECT_NEAR(title[0], 52, 3);
    std::free(pixels);
}

TEST_F(Walk, AKeyEntersWhereTheMainWindowsMessagesEnter) {
    const fs::path walk = WriteWalk("escape.lua", R"(
Until(function() return Window("ok") end, 500, "the sample dialog")
Key("Escape")
Until(function() return State("sampledialog") ~= "" end, 50, "the dialog's result")
Expect(State("sampledialog") == "close", "Escape closes the dialog as its close box does")
Quit()
)");
    EXPECT_EQ(Run(walk, "home", "&sample=1"), kWalkPassed) << stderr_ << Trace();
}

TEST_F(Walk, ValuesOneWalkLeavesAreFoundByAWalkInTheNextProcess) {
    const fs::path first = WriteWalk("first.lua", R"(
Begin { score = "7", chapter = "2" }
Ticks(3)
Expect(Value("score") == "7", "the value was seeded")
Quit()
)");
    const fs::path second = WriteWalk("second.lua", R"(
Ticks(3)
Expect(Value("score") == "7", "score is " .. tostring(Value("score")))
Expect(Value("chapter") == "2", "chapter is " .. tostring(Value("chapter")))
Expect(Value("nosuchvalue") == nil, "a value never written reads as nil")
Quit()
)");
    ASSERT_EQ(Run(first), kWalkPassed) << stderr_ << Trace();
    EXPECT_NE(Trace().find("value 0 score=7"), std::string::npos) << Trace();
    EXPECT_EQ(Run(second), kWalkPassed) << stderr_ << Trace();
}

// Chapter 1's first walk plays scenes 12, 13 and 12 with the scene calls; two runs give the same trace.
TEST_F(Walk, TheFirstScenesWalkPlaysTwelveThirteenTwelveTheSameTwice) {
    const fs::path walk = fs::path(BRASSMOOR_WALKS) / "first.lua";
    ASSERT_EQ(Run(walk, "first", "&play=1"), kWalkPassed) << stderr_ << Trace("first");
    ASSERT_EQ(Run(walk, "second", "&play=1"), kWalkPassed) << stderr_ << Trace("second");
    const std::string trace = Trace("first");
    EXPECT_EQ(trace, Trace("second"));
    EXPECT_EQ(trace.find("Lua error"), std::string::npos) << trace;
    for (const char* shot : {"1-12-arrival.png", "4-13-sliding.png", "5-13-scene13.png", "6-12-back.png"}) {
        EXPECT_TRUE(fs::exists(Output("first") / shot)) << shot;
    }
}

// Escape in the shipped program, with the main loop waiting for the game window's dialog: the pause dialog opens
// and stays, Escape and "continue" go back to the scene, "menu" ends the scene; the same twice. A suite of its own,
// so that it runs beside the other walks.
class PauseWalk : public Walk {};

TEST_F(PauseWalk, ThePauseWalkOpensThePauseDialogWithEscapeResumesAndEndsTheSceneForTheMenu) {
    const fs::path walk = fs::path(BRASSMOOR_WALKS) / "pause.lua";
    ASSERT_EQ(Run(walk, "first", "&play=1"), kWalkPassed) << stderr_ << Trace("first");
    ASSERT_EQ(Run(walk, "second", "&play=1"), kWalkPassed) << stderr_ << Trace("second");
    const std::string trace = Trace("first");
    EXPECT_EQ(trace, Trace("second"));
    EXPECT_EQ(trace.find("Lua error"), std::string::npos) << trace;
    for (const char* shot : {"1-12-paused.png", "2-12-resumed.png"}) {
        EXPECT_TRUE(fs::exists(Output("first") / shot)) << shot;
    }
}

// The puzzle walk opens the test lock from scene t1, solves it with its solver through the mouse, and the scene
// hears of it once; two runs give the same trace.
TEST_F(Walk, ThePuzzleWalkSolvesTheTestLockThroughTheMouseTheSameTwice) {
    const fs::path walk = fs::path(BRASSMOOR_WALKS) / "puzzle.lua";
    ASSERT_EQ(Run(walk, "first", "&play=1"), kWalkPassed) << stderr_ << Trace("first");
    ASSERT_EQ(Run(walk, "second", "&play=1"), kWalkPassed) << stderr_ << Trace("second");
    const std::string trace = Trace("first");
    EXPECT_EQ(trace, Trace("second"));
    EXPECT_NE(trace.find("solved testlock in 2 steps"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("Lua error"), std::string::npos) << trace;
    for (const char* shot : {"1-t1-arrival.png", "2-t1-lock.png", "3-t1-help.png", "4-t1-solved.png"}) {
        EXPECT_TRUE(fs::exists(Output("first") / shot)) << shot;
    }
}

// Chapter 1 from a new player: scenes 11 to 14 and the chapter's six puzzles solved through the mouse by their
// solvers, up to the bonus that names "23" as the next scene. The program ends in the middle and a second process
// goes on from the stored player; each half run on two fresh players gives the same trace. A suite of its own, so
// that the longest walk runs beside the others.
class ChapterWalk : public Walk {};

TEST_F(ChapterWalk, TheChapterOneWalkPlaysScenesElevenToFourteenAndEveryPuzzleToTheNextChapterTheSameTwice) {
    const fs::path walk = fs::path(BRASSMOOR_WALKS) / "chapter1.lua";
    const fs::path rest = fs::path(BRASSMOOR_WALKS) / "chapter1b.lua";
    for (const char* home : {"first", "second"}) {
        ASSERT_EQ(Run(walk, home, "&play=1"), kWalkPassed) << stderr_ << Trace(home);
        fs::rename(Output(home) / "trace.txt", Output(home) / "trace1.txt");
        ASSERT_EQ(Run(rest, home, "&play=1"), kWalkPassed) << stderr_ << Trace(home);
    }
    for (const char* part : {"trace1.txt", "trace.txt"}) {
        const std::string trace = Read(Output("first") / part);
        EXPECT_EQ(trace, Read(Output("second") / part)) << part;
        EXPECT_EQ(trace.find("Lua error"), std::string::npos) << trace;
    }
    const std::string trace = Trace("first");
    for (const char* solved : {"solved 11spy", "solved 13photo", "solved 14bubbles", "solved 11lamp", "solved 11train"})
        EXPECT_NE(trace.find(solved), std::string::npos) << solved;
    EXPECT_NE(Read(Output("first") / "trace1.txt").find("solved 11code"), std::string::npos);
    ExpectChained("first", "chapter2");
    for (const char* shot : {"1-11-arrival.png", "3-11-code.png", "6-12-scene12.png", "3-11-spy.png", "5-13-jigsaw.png",
                             "7-14-bubbles.png", "9-11-lamp.png", "11-11-trainpicture.png"}) {
        EXPECT_TRUE(fs::exists(Output("first") / shot)) << shot;
    }
}

// Chapter 3 from chapter 2's end state: the menu lays the stage and continues into the hall, scenes 31 to 34 and
// the chapter's six puzzles solved through the mouse by their solvers, up to the bonus that names "41" as the next
// scene. The program ends in the middle and a second process goes on from the stored player; each half run on two
// fresh players gives the same trace, and the end state is chapter 4's start state.
TEST_F(ChapterWalk, TheChapterThreeWalkPlaysScenesThirtyOneToThirtyFourAndEveryPuzzleToTheNextChapterTheSameTwice) {
    const fs::path walk = fs::path(BRASSMOOR_WALKS) / "chapter3.lua";
    const fs::path rest = fs::path(BRASSMOOR_WALKS) / "chapter3b.lua";
    for (const char* home : {"first", "second"}) {
        ASSERT_EQ(Run(walk, home), kWalkPassed) << stderr_ << Trace(home);
        fs::rename(Output(home) / "trace.txt", Output(home) / "trace1.txt");
        ASSERT_EQ(Run(rest, home, "&play=1"), kWalkPassed) << stderr_ << Trace(home);
    }
    for (const char* part : {"trace1.txt", "trace.txt"}) {
        const std::string trace = Read(Output("first") / part);
        EXPECT_EQ(trace, Read(Output("second") / part)) << part;
        EXPECT_EQ(trace.find("Lua error"), std::string::npos) << trace;
    }
    const std::string first = Read(Output("first") / "trace1.txt");
    for (const char* solved : {"solved 31spy", "solved 32photo", "solved 34rot"})
        EXPECT_NE(first.find(solved), std::string::npos) << solved;
    const std::string trace = Trace("first");
    for (const char* solved : {"solved 34astro", "solved 34table", "solved 34code", "solved 34zx", "solved 31spy"})
        EXPECT_NE(trace.find(solved), std::string::npos) << solved;
    ExpectChained("first", "chapter4");
    for (const char* shot : {"1-31-opening.png", "3-34-scene34.png", "4-31-spy.png", "6-32-photo.png", "9-33-map.png",
                             "2-34-astro.png", "3-34-table.png", "4-34-code.png", "5-34-ship.png", "6-32-coin.png",
                             "8-33-delivered.png", "9-33-bonus.png"}) {
        EXPECT_TRUE(fs::exists(Output("first") / shot)) << shot;
    }
}

// The menu family from an empty user folder: intro, falling board, first menu, a new player and the first scene,
// back to the menu from the pause dialog and on into the same scene, the same twice; a second process continues the player; a finished chapter from a committed start state lays its
// board stage and goes on to the next scene.
TEST_F(Walk, TheMenuWalkStartsANewPlayerContinuesHimAndLaysAFinishedChaptersStage) {
    const fs::path menu = fs::path(BRASSMOOR_WALKS) / "menu.lua";
    ASSERT_EQ(Run(menu, "first"), kWalkPassed) << stderr_ << Trace("first");
    ASSERT_EQ(Run(menu, "second"), kWalkPassed) << stderr_ << Trace("second");
    const std::string trace = Trace("first");
    EXPECT_EQ(trace, Trace("second"));
    EXPECT_EQ(trace.find("Lua error"), std::string::npos) << trace;
    for (const char* shot : {"1-screen-intro.png", "2-screen-falling.png", "3-screen-menu.png", "4-11-scene11.png",
                             "5-screen-menuagain.png", "6-11-continued.png"}) {
        EXPECT_TRUE(fs::exists(Output("first") / shot)) << shot;
    }
    EXPECT_EQ(Run(fs::path(BRASSMOOR_WALKS) / "menu2.lua", "first"), kWalkPassed) << stderr_ << Trace("first");
    EXPECT_EQ(Run(fs::path(BRASSMOOR_WALKS) / "menupiece.lua", "piece"), kWalkPassed) << stderr_ << Trace("piece");
}

// Every screen from the main menu, a picture of each, and the sound switched off in the options found off again in
// a second process on the same user folder.
TEST_F(Walk, TheScreensWalkVisitsEveryScreenAndKeepsAnOptionAcrossARestart) {
    ASSERT_EQ(Run(fs::path(BRASSMOOR_WALKS) / "screens.lua", "screens"), kWalkPassed) << stderr_ << Trace("screens");
    for (const char* shot : {"menu", "chooseplayer", "newplayer", "options", "extras", "hiscores", "credits", "movie",
                             "swarm", "chesspiece"}) {
        bool found = false;
        for (const auto& entry : fs::directory_iterator(Output("screens")))
            found =
                found || entry.path().filename().string().find(std::string("-") + shot + ".png") != std::string::npos;
        EXPECT_TRUE(found) << shot;
    }
    EXPECT_EQ(Run(fs::path(BRASSMOOR_WALKS) / "screens2.lua", "screens"), kWalkPassed) << stderr_ << Trace("screens");
}

// A chapter's start state seeds a fresh player before the first frame, and the state saved at its end reads back
// the same, escapes included; a state that is missing or misnamed fails the walk as a script error.
TEST_F(Walk, AStartStateSeedsThePlayerAndASavedStateReadsBackTheSame) {
    fs::create_directories(root_ / "states");
    const std::string start = "CurLevel=12\nlines=one\\ntwo \\\\ back\nname=Ada\n";
    std::ofstream(root_ / "states" / "start.txt", std::ios::binary) << start;
    const fs::path walk = WriteWalk("chain.lua", R"(
BeginFrom("start")
Until(function() return Scene() == "12" end, 500, "scene 12")
Expect(Value("lines") == "one\ntwo \\ back", "the escapes are read: " .. tostring(Value("lines")))
SaveState("end")
Quit()
)");
    ASSERT_EQ(Run(walk, "chain", "&play=1"), kWalkPassed) << stderr_ << Trace("chain");
    const std::string saved = Read(Output("chain") / "end.txt");
    for (const char* line : {"CurLevel=12\n", "lines=one\\ntwo \\\\ back\n", "name=Ada\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << " in " << saved;

    for (const char* steps : {"BeginFrom(\"nosuch\")\nQuit()\n", "BeginFrom(\"../states/start\")\nQuit()\n",
                              "Ticks(1)\nBeginFrom(\"start\")\nQuit()\n", "Ticks(1)\nSaveState(\"a/b\")\nQuit()\n"}) {
        EXPECT_EQ(Run(WriteWalk("bad.lua", steps), "bad"), kWalkScriptError) << steps << Trace("bad");
    }
}

// The program ended during the intro of a first start leaves no player behind: the next start is a first start
// again.
TEST_F(Walk, AQuitDuringTheIntroLeavesNoPlayer) {
    const fs::path quit = WriteWalk("quit.lua", R"(
Until(function() return Window("intro") end, 100, "the intro")
Ticks(20)
Quit()
)");
    const fs::path again = WriteWalk("again.lua", R"(
Until(function() return Window("skip") end, 100, "the intro")
Button("skip")
Until(function() return Window("menu") end, 100, "the menu")
Expect(Value("name") == nil, "no player was made")
Expect(not MenuReady(), "the first start's opening plays again")
Quit()
)");
    ASSERT_EQ(Run(quit, "early"), kWalkPassed) << stderr_ << Trace("early");
    EXPECT_EQ(Run(again, "early"), kWalkPassed) << stderr_ << Trace("early");
}

// A quit in the middle of a slide: the next process starts in the new scene with the tasks as they were.
TEST_F(Walk, AQuitDuringASlideResumesInTheNewSceneWithTheTasksIntact) {
    const fs::path slide = WriteWalk("slide.lua", R"(
Begin { CurLevel = "12" }
Until(function() return Scene() == "12" end, 500, "scene 12")
Idle()
ClickOn("gear1")
ClickOn("key")
Idle()
UseItem("key", "_hatch")
Until(function() return Visible("doordone") end, 200, "the door")
ClickOn("_door")
Ticks(20)
Quit()
)");
    const fs::path resume = WriteWalk("resume.lua", R"(
Until(function() return Scene() ~= "" end, 500, "a scene")
Expect(Scene() == "13", "resumed in " .. Scene())
Idle()
Expect(HasTask("boiler") and Count("gear") == 1, "the boiler task holds its gear")
Expect(not HasTask("hatch"), "the hatch task stays done")
Quit()
)");
    ASSERT_EQ(Run(slide, "player", "&play=1"), kWalkPassed) << stderr_ << Trace("player");
    EXPECT_EQ(Run(resume, "player", "&play=1"), kWalkPassed) << stderr_ << Trace("player");
}

// A missing picture fails the walk at the step that caused it unless that step declares the line; a declared line
// that never comes fails the step too.
TEST_F(Walk, AFaultInTheLogFailsTheWalkUnlessTheStepDeclaresIt) {
    std::string pause = Read(fs::path(BRASSMOOR_EXECUTABLE).parent_path() / "assets/scripts/pause.lua");
    const std::string field = "field.png";
    ASSERT_NE(pause.find(field), std::string::npos);
    pause.replace(pause.find(field), field.size(), "nosuchpanel.png");
    const fs::path program = ProgramWithScript("pause.lua", pause);
    const std::string toScene =
        "Begin { CurLevel = \"12\" } Until(function() return Scene() == \"12\" end, 500, \"scene 12\")\nIdle()\n";
    struct Case {
        const char* what;
        std::string steps;
        int exitCode;
        const char* said;
    } cases[] = {
        {"undeclared", "Key(\"Escape\")\nTicks(10)\nQuit()\n", kWalkExpectationFailed,
         "case.lua:3: the log tells of a fault no step declared: Texture file not found: pictures/ui/nosuchpanel.png"},
        {"declared", "ExpectLog(\"nosuchpanel.png\", function() Key(\"Escape\") end)\nTicks(10)\nQuit()\n", kWalkPassed,
         "end passed"},
        {"declared but absent", "ExpectLog(\"nosuchsound.ogg\", function() Ticks(2) end)\nQuit()\n",
         kWalkExpectationFailed, "case.lua:3: the step expected the log line \"nosuchsound.ogg\""},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string home = "case" + std::to_string(++number);
        const fs::path walk = WriteWalk("case.lua", toScene + c.steps);
        const std::string options =
            "options=play=1&playthrough=" + walk.string() + "&playthroughdir=" + Output(home).string();
        EXPECT_EQ(Start(program, {"--multiple", options}, home), c.exitCode) << stderr_ << Trace(home);
        EXPECT_NE(Trace(home).find(c.said), std::string::npos) << Trace(home);
    }
}

// Probe draws the frame and reads the key point of a shown picture back: it holds against the sample's own index
// and fails, naming the colours, against an index that records another colour.
TEST_F(Walk, ProbeComparesAPicturesKeyColourWithTheDrawnFrame) {
    const fs::path archive = fs::canonical(fs::path(BRASSMOOR_EXECUTABLE).parent_path() / "assets/sample.vtp");
    std::string index = Read(archive.parent_path() / "sample.index");
    const std::string gear = "picture levels/12/gear1 180 520 48 48 204 552 FF3DC7B7 shown";
    ASSERT_NE(index.find(gear), std::string::npos) << "the sample's gear1 has moved; this test names its key";
    index.replace(index.find(gear), gear.size(), "picture levels/12/gear1 180 520 48 48 204 552 FF3DC7D7 shown");
    const fs::path altered = WriteWalk("altered.index", index);
    struct Case {
        const char* what;
        std::string probe, more;
        int exitCode;
        const char* said;
    } cases[] = {
        {"the sample's index", "Probe(\"gear1\")\nProbe(\"door\")", "&play=1", kWalkPassed, "end passed"},
        {"another colour", "Probe(\"gear1\")", "&play=1&sampleindex=" + altered.string(), kWalkExpectationFailed,
         "case.lua:3: Probe gear1: the frame shows 3DC7B7 at (204, 552), not the key colour 3DC7D7"},
        {"a hidden picture", "Probe(\"doordone\")", "&play=1", kWalkExpectationFailed,
         "case.lua:3: Probe doordone in scene 12: the picture is not shown"},
        {"no index", "Probe(\"gear1\")", "&play=1&sampleindex=" + (root_ / "none.index").string(),
         kWalkExpectationFailed, "has no key colour for it"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string home = "case" + std::to_string(++number);
        const fs::path walk = WriteWalk(
            "case.lua",
            "Begin { CurLevel = \"12\" } Until(function() return Scene() == \"12\" end, 500, \"scene 12\")\nIdle()\n" +
                c.probe + "\nQuit()\n");
        EXPECT_EQ(Run(walk, home, c.more), c.exitCode) << stderr_ << Trace(home);
        EXPECT_NE(Trace(home).find(c.said), std::string::npos) << Trace(home);
    }
}

TEST_F(Walk, EachWayAWalkFailsHasItsExitCodeAndNamesTheWalksLine) {
    struct Case {
        const char* what;
        const char* script;
        int exitCode;
        const char* said;
    } cases[] = {
        {"a wait that never ends", "Ticks(2)\nUntil(function() return false end, 30, \"nothing\")\n", kWalkWaitTimedOut,
         "case.lua:2: waited 30 frames for nothing"},
        {"a failed expectation", "Ticks(1)\n\nExpect(Setting(\"gamename\") == \"Other\", \"the name\")\n",
         kWalkExpectationFailed, "case.lua:3: the name"},
        {"a Lua error", "Ticks(2)\nlocal t = nil\nt.field = 1\n", kWalkScriptError, "case.lua:3: attempt to index"},
        {"a syntax error", "Ticks(2)\nif then\n", kWalkScriptError, "case.lua:2:"},
        {"Begin after the first frame", "Ticks(1)\nBegin { a = 1 }\n", kWalkScriptError,
         "case.lua:2: Begin must come before"},
        {"a missing button", "Ticks(1)\nButton(\"nosuchbutton\")\n", kWalkExpectationFailed,
         "case.lua:2: no shown window named nosuchbutton"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string home = "case" + std::to_string(++number);
        const fs::path walk = WriteWalk("case.lua", c.script);
        EXPECT_EQ(Run(walk, home, "&sample=1"), c.exitCode) << stderr_;
        EXPECT_NE(stderr_.find(c.said), std::string::npos) << stderr_;
        EXPECT_NE(Trace(home).find(c.said), std::string::npos) << Trace(home);
    }
    // The wait stopped at its limit: 2 frames before it, 30 waited.
    EXPECT_NE(Trace("case1").find("32 end timed out"), std::string::npos) << Trace("case1");
    // A failing step leaves the picture of where it failed.
    EXPECT_TRUE(fs::exists(Output("case2") / "1-screen-failed.png"));
}

// The harness module beside a link to the shipped program switches the walk on; without its variable the program
// starts as a player's would.
TEST_F(Walk, TheHarnessModuleAddsTheWalksOptions) {
    const fs::path program = root_ / "program/brassmoor";
    fs::create_directories(program.parent_path());
    std::error_code linked;
    fs::create_hard_link(BRASSMOOR_EXECUTABLE, program, linked);
    if (linked) fs::copy_file(BRASSMOOR_EXECUTABLE, program);
    fs::copy_file(BRASSMOOR_HARNESS, program.parent_path() / "vtHarness.so");
    fs::create_directory_symlink(fs::canonical(fs::path(BRASSMOOR_EXECUTABLE).parent_path() / "assets"),
                                 program.parent_path() / "assets");
    const fs::path walk = WriteWalk("limit.lua", "Until(function() return false end, 5, \"the harness\")\n");
    const std::string options =
        "BRASSMOOR_HARNESS_OPTIONS=playthrough=" + walk.string() + "&playthroughdir=" + Output("home").string();
    EXPECT_EQ(Start(program, {"--multiple"}, "home", {options}), kWalkWaitTimedOut) << stderr_;
    EXPECT_NE(Trace().find("5 end timed out"), std::string::npos) << Trace();

    // Pairs given on the line stay: the harness's come first.
    EXPECT_EQ(Start(program, {"--multiple", "options=fixedstep=40"}, "home", {options}), kWalkWaitTimedOut);
    // Five frames of waiting and the one that keeps the failure's picture, 40 ms each.
    EXPECT_NE(Read(Output("home") / "statistics.txt").find("game time 240 ms"), std::string::npos)
        << Read(Output("home") / "statistics.txt");

    fs::remove_all(Output("home"));
    EXPECT_EQ(Start(program, {"--multiple", "options=headlessseconds=0.05"}, "plain"), 0) << stderr_;
    EXPECT_FALSE(fs::exists(Output("home")));
}

}  // namespace
