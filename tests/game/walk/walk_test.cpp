#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/image/imagecodec.h"
#include "core/image/imagestream.h"
#include "core/walk/walkrunner.h"
#include "tests/game/walk/walkfixture.h"
#include "tests/support/childprocess.h"
#include "tests/support/hiscoreserver.h"
#include "tests/support/testpaths.h"

namespace {

namespace fs = std::filesystem;
using TS50::kWalkExpectationFailed;
using TS50::kWalkPassed;
using TS50::kWalkScriptError;
using TS50::kWalkWaitTimedOut;
using walk_test::Read;
using walk_test::Walk;

TEST_F(Walk, TheDialogWalkPassesAndTwoRunsGiveByteIdenticalTraces) {
    const fs::path walk = fs::path(BRASSMOOR_WALKS) / "dialog.lua";
    ASSERT_NO_FATAL_FAILURE(RunTwice(walk, "&sample=1"));
    const std::string trace = Trace("first");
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

// The screenshots of one run share their capture storage: each still shows its own frame. The gear is at its key
// point in the first and picked up, gone from there, in the second.
TEST_F(Walk, EveryScreenshotOfARunShowsItsOwnFrame) {
    const fs::path walk = WriteWalk("shots.lua",
                                    "Begin { CurLevel = \"12\" } Until(function() return Scene() == \"12\" end, 500, "
                                    "\"scene 12\")\nIdle()\nShot(\"before\")\nClickOn(\"gear1\")\nIdle()\n"
                                    "Shot(\"after\")\nQuit()\n");
    ASSERT_EQ(Run(walk, "home", "&play=1"), kWalkPassed) << stderr_ << Trace();
    // The gear's key point and key colour FF3DC7B7, as the sample's index records them.
    auto gearPoint = [this](const char* shot) {
        const std::string png = Read(Output("home") / shot);
        TS50::TMemoryImageSource source(png.data(), png.size());
        std::uint8_t* pixels = nullptr;
        std::uint32_t width = 0, height = 0;
        std::uint32_t rgb = 0;
        if (TS50::DecodePng(source, "shot", &pixels, &width, &height, nullptr) && width > 204 && height > 552) {
            const std::uint8_t* at = pixels + (552 * width + 204) * 4;
            rgb = std::uint32_t{at[2]} << 16 | std::uint32_t{at[1]} << 8 | at[0];
        }
        std::free(pixels);
        return rgb;
    };
    EXPECT_EQ(gearPoint("1-12-before.png"), 0x3DC7B7u);
    const std::uint32_t after = gearPoint("2-12-after.png");
    EXPECT_NE(after, 0u);
    EXPECT_NE(after, 0x3DC7B7u);
}

// One line of "frames.txt": the frame, its microseconds, the loader waits in it, the pace slept and the walk's work.
struct FrameLine {
    std::uint64_t frame = 0, us = 0, waitUs = 0, waits = 0, paceUs = 0, walkUs = 0;
};

std::vector<FrameLine> ReadFrameLines(const fs::path& file) {
    std::vector<FrameLine> frames;
    std::istringstream lines(Read(file));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        FrameLine f;
        EXPECT_TRUE(fields >> f.frame >> f.us >> f.waitUs >> f.waits >> f.paceUs >> f.walkUs) << line;
        frames.push_back(f);
    }
    return frames;
}

// The lines of "frames.txt" from the frame whose trace line is "<frame> mark" on; empty when either is missing.
std::vector<FrameLine> FrameLinesFrom(const std::string& trace, const std::string& mark, const fs::path& file) {
    const std::size_t at = trace.find(" " + mark + "\n");
    if (at == std::string::npos) return {};
    const std::size_t lineStart = trace.rfind('\n', at) + 1;
    const std::uint64_t marked = std::stoull(trace.substr(lineStart, at - lineStart));
    std::vector<FrameLine> frames = ReadFrameLines(file);
    const auto frame =
        std::find_if(frames.begin(), frames.end(), [&](const FrameLine& f) { return f.frame == marked; });
    frames.erase(frames.begin(), frame);
    return frames;
}

// With "frametimes=1" every frame's line gives the walk's own work in it apart from the frame's time (the sound
// thread's pass the walk makes on the main thread, keeping a screenshot), so a benchmark can leave it out of what a
// player meets: it is within the frame's time, and the frame that kept the shot holds some.
TEST_F(Walk, TheFrameTimesGiveTheWalksOwnWorkApartFromTheFrame) {
    const fs::path walk = WriteWalk("times.lua",
                                    "Begin { CurLevel = \"12\" } Until(function() return Scene() == \"12\" end, 500, "
                                    "\"scene 12\")\nIdle()\nShot(\"still\")\nTicks(5)\nQuit()\n");
    ASSERT_EQ(Run(walk, "home", "&play=1&frametimes=1"), kWalkPassed) << stderr_ << Trace();
    const std::vector<FrameLine> frames = ReadFrameLines(Output("home") / "frames.txt");
    int withWalkWork = 0;
    for (const FrameLine& f : frames) {
        EXPECT_LE(f.walkUs + f.paceUs, f.us) << "frame " << f.frame;
        if (f.walkUs > 0) ++withWalkWork;
    }
    EXPECT_GT(frames.size(), 5u);
    EXPECT_GT(withWalkWork, 0);
}

// The walk's script is its own work too (a puzzle solver's search, its questions): the frame it computes in has its
// line, and the walk's work in it lies within the frame's time. That the script's time goes to the walk in that
// frame, not to the game nor to the next frame, is TFrameTimes' decision, tested on a fake clock.
TEST_F(Walk, TheFrameTheWalksScriptComputesInHasALineWithTheWalksWorkWithinIt) {
    const fs::path walk = WriteWalk("compute.lua", R"(
Begin { CurLevel = "12" }
Until(function() return Scene() == "12" end, 500, "scene 12")
Idle()
Ticks(5)
_Trace("computing")
local sum = 0
for i = 1, 10000000 do sum = sum + i % 7 end
Ticks(3)
Quit()
)");
    ASSERT_EQ(Run(walk, "home", "&play=1&frametimes=1"), kWalkPassed) << stderr_ << Trace();
    const std::vector<FrameLine> from = FrameLinesFrom(Trace(), "computing", Output("home") / "frames.txt");
    ASSERT_FALSE(from.empty()) << "no frame line for the computing frame\n" << Trace();
    const FrameLine& frame = from.front();
    EXPECT_LE(frame.walkUs + frame.paceUs, frame.us);
}

// At real speed a frame starts on the next refresh, as the game presenting on the display's refresh does (where
// each frame starts is TRefreshGrid's decision, tested on a fake clock): a frame that runs long does not stop the
// walk, and every frame after it is run and timed, one game step each.
TEST_F(Walk, AtPaceAFrameThatRunsLongStopsNeitherTheWalkNorTheFramesAfterIt) {
    const fs::path walk = WriteWalk("late.lua", R"(
Begin { CurLevel = "12" }
Until(function() return Scene() == "12" end, 500, "scene 12")
Ticks(2)
_Trace("late")
local sum = 0
for i = 1, 30000000 do sum = sum + i % 7 end
Ticks(6)
Quit()
)");
    ASSERT_EQ(Run(walk, "home", "&play=1&pace=1&frametimes=1"), kWalkPassed) << stderr_ << Trace();
    const std::vector<FrameLine> from = FrameLinesFrom(Trace(), "late", Output("home") / "frames.txt");
    ASSERT_GE(from.size(), 5u) << "no frame lines from the late frame on\n" << Trace();
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(from[i].frame, from[i - 1].frame + 1) << "a frame after the late one was not run";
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
    ASSERT_NO_FATAL_FAILURE(RunTwice(walk, "&play=1"));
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
    ASSERT_NO_FATAL_FAILURE(RunTwice(walk, "&play=1"));
    for (const char* shot : {"1-12-paused.png", "2-12-resumed.png"}) {
        EXPECT_TRUE(fs::exists(Output("first") / shot)) << shot;
    }
}

// The puzzle walk opens the test lock from scene t1, solves it with its solver through the mouse, and the scene
// hears of it once; two runs give the same trace.
TEST_F(Walk, ThePuzzleWalkSolvesTheTestLockThroughTheMouseTheSameTwice) {
    const fs::path walk = fs::path(BRASSMOOR_WALKS) / "puzzle.lua";
    ASSERT_NO_FATAL_FAILURE(RunTwice(walk, "&play=1"));
    const std::string trace = Trace("first");
    EXPECT_NE(trace.find("solved testlock in 2 steps"), std::string::npos) << trace;
    for (const char* shot : {"1-t1-arrival.png", "2-t1-lock.png", "3-t1-help.png", "4-t1-solved.png"}) {
        EXPECT_TRUE(fs::exists(Output("first") / shot)) << shot;
    }
}

// The scene-change walk enters through the mouse the test scene whose start opens the test lock, which opens only
// after the slide and is solved, and the one whose start asks for another change, which is refused while the game
// stays on that scene; nothing faults, and two runs give the same trace.
TEST_F(Walk, TheSceneChangeWalkDefersTheNextScenesPuzzlesAndRefusesItsChangeTheSameTwice) {
    const fs::path walk = fs::path(BRASSMOOR_WALKS) / "scenechange.lua";
    ASSERT_NO_FATAL_FAILURE(RunTwice(walk, "&play=1"));
    const std::string trace = Trace("first");
    EXPECT_NE(trace.find("solved testlock in 2 steps"), std::string::npos) << trace;
    for (const char* shot : {"1-t2-hall.png", "2-t3-lock.png", "3-t4-sliding.png", "4-t4-t4.png", "5-t5-bonus.png"}) {
        EXPECT_TRUE(fs::exists(Output("first") / shot)) << shot;
    }
}

// The menu family from an empty user folder: intro, falling board, first menu, a new player and the first scene,
// back to the menu from the pause dialog and on into the same scene, the same twice; a second process continues the
// player; a finished chapter's bonus runs to its timed end, and the menu lays the chapter's board stage and goes on
// to the next chapter's scene.
TEST_F(Walk, TheMenuWalkStartsANewPlayerContinuesHimAndLaysAFinishedChaptersStage) {
    const fs::path menu = fs::path(BRASSMOOR_WALKS) / "menu.lua";
    ASSERT_NO_FATAL_FAILURE(RunTwice(menu));
    for (const char* shot : {"1-screen-intro.png", "2-screen-falling.png", "3-screen-menu.png", "4-11-scene11.png",
                             "5-screen-menuagain.png", "6-11-continued.png"}) {
        EXPECT_TRUE(fs::exists(Output("first") / shot)) << shot;
    }
    EXPECT_EQ(Run(fs::path(BRASSMOOR_WALKS) / "menu2.lua", "first"), kWalkPassed) << stderr_ << Trace("first");
    EXPECT_EQ(Run(fs::path(BRASSMOOR_WALKS) / "menupiece.lua", "piece"), kWalkPassed) << stderr_ << Trace("piece");
}

// Every screen from the main menu, a picture of each: the high scores paged by mode, page and category, the score
// the game logs when the story is finished sent through the score submission to a local server named beside a copy
// of the program (refused first for its name, then failed by the server's error, then sent), two players each with
// his own progress, the credits scrolled round and the movie played to its end; the sound switched off and the
// effects' volume dragged in the options found kept in a second process on the same user folder.
TEST_F(Walk, TheScreensWalkVisitsEveryScreenSubmitsAScoreAndKeepsAnOptionAcrossARestart) {
    hiscore_test::HiscoreServer server(BRASSMOOR_DATA_KEY);
    ASSERT_NE(server.Port(), 0);
    server.AddCategory("all", "All");
    server.AddCategory("week", "This week");
    // 23 rows beside the one the walk sends: the list's pages are ten rows each.
    for (int i = 1; i <= 23; ++i) {
        hiscore_test::HiscoreServer::Row row;
        row.name = "Player" + std::to_string(i);
        row.guid = "guid" + std::to_string(i);
        row.score = 100 * i;
        server.AddRow("tessary-skeleton_gamemode1", row);
    }
    // The first submission meets a server that answers with an error.
    server.SetNextReply(
        "<?xml version=\"1.0\"?><hiscore><message>The score server is resting; try again later.</message></hiscore>");
    const fs::path program = ProgramWithServer("http://127.0.0.1:" + std::to_string(server.Port()) + "/hiscore");
    ASSERT_EQ(
        Start(program, {"--multiple", WalkOptions(fs::path(BRASSMOOR_WALKS) / "screens.lua", "screens")}, "screens"),
        kWalkPassed)
        << stderr_ << Trace("screens");
    for (const char* shot :
         {"menu", "chooseplayer", "deleteplayer", "newplayer", "options", "extras", "submit", "refused", "failed",
          "submitted", "lastpage", "hiscores", "credits", "movie", "swarm", "swarmpause", "chesspiece"}) {
        bool found = false;
        for (const auto& entry : fs::directory_iterator(Output("screens")))
            found =
                found || entry.path().filename().string().find(std::string("-") + shot + ".png") != std::string::npos;
        EXPECT_TRUE(found) << shot;
    }
    // The score the game logged at the story's end, as the walk's trace saw it reported.
    const std::string trace = Trace("screens");
    const std::string reported = "state LastGameHiScore=";
    const std::size_t at = trace.find(reported);
    ASSERT_NE(at, std::string::npos) << trace;
    const std::string score = trace.substr(at + reported.size(), trace.find('\n', at) - at - reported.size());
    const std::vector<std::string> sent = server.Submissions();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("name=\"Bea\""), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("score=\"" + score + "\""), std::string::npos) << score << "\n" << sent[0];
    // The same program: a copy elsewhere does not find the players this one made.
    EXPECT_EQ(
        Start(program, {"--multiple", WalkOptions(fs::path(BRASSMOOR_WALKS) / "screens2.lua", "screens2")}, "screens"),
        kWalkPassed)
        << stderr_ << Trace("screens2");
}

// A plain http address off this machine beside the program is not taken: the score (of a player who has finished
// the story) goes to the default server, which cannot be reached, and the form shows the failure. (127.0.0.1, [::1]
// and localhost are taken, as above.)
TEST_F(Walk, AScoreForAPlainHttpAddressOffThisMachineIsNotSentThere) {
    hiscore_test::HiscoreServer server(BRASSMOOR_DATA_KEY);
    ASSERT_NE(server.Port(), 0);
    const fs::path program = ProgramWithServer("http://scores.brassmoor.invalid:" + std::to_string(server.Port()));
    const fs::path walk = WriteWalk("offsite.lua", R"lua(
Begin { name = "Cy", CurLevel = "61", NextLevel = "61", menuPuzzle = "5", menuPuzzlePending = "0" }
Until(function() return Window("skip") end, 100, "the intro")
Button("skip")
Until(MenuReady, 1500, "the menu's buttons")
Button("extras")
Until(function() return Window("back") end, 100, "the extras")
Button("hiscores")
Until(function() return Window("submit") end, 100, "the high scores' submit button")
Button("submit")
Until(function() return Window("nameedit") end, 100, "the score submission")
Button("nameedit")
Key("C")
Button("submittoserver")
Until(function() return Window("submiterror") end, 500, "the failure")
Expect(Log("Error creating connection %(HTTPS%)"), "the score went to the default https server")
Quit()
)lua");
    EXPECT_EQ(Start(program, {"--multiple", WalkOptions(walk, "offsite")}, "offsite"), kWalkPassed)
        << stderr_ << Trace("offsite");
    EXPECT_TRUE(server.Requests().empty());
    std::string log;
    for (const auto& entry : fs::recursive_directory_iterator(Home("offsite")))
        if (entry.path().filename() == "logfile.txt") log += Read(entry.path());
    EXPECT_NE(log.find("does not hold an https address"), std::string::npos) << log;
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
    const std::string frame = "dialog.Frame(";
    ASSERT_NE(pause.find(frame), std::string::npos);
    pause.insert(pause.find(frame), "dialog.panel = \"pictures/ui/nosuchpanel.png\"\n");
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
