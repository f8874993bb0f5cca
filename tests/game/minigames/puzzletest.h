#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "core/window/window.h"
#include "game/items/gameitems.h"
#include "game/minigames/minigamebase.h"
#include "game/minigames/minigameclasses.h"
#include "game/minigames/minigamezx.h"
#include "game/scene/minigameargs.h"
#include "game/sound/gamesound.h"
#include "game/walk/solver.h"
#include "tests/core/base/fake_time.h"
#include "tests/game/gamewindow/gamewindowtest.h"
#include "tests/game/minigames/solverloop.h"
#include "tests/game/scene/levelimagestest.h"
#include "tests/support/game/gametest.h"
#include "tests/support/game/sampletest.h"
#include "tests/support/rgbnear.h"
#include "tests/support/testpaths.h"

namespace game_test {

// ---- Input straight to a puzzle, as the game window passes it ----

// A press and release at (x, y) after a move there, with a tick after each.
inline void Click(Brassmoor::MinigameBase& puzzle, int x, int y) {
    puzzle.OnMouseMove(x, y);
    puzzle.OnMouseDown(x, y);
    puzzle.Update();
    puzzle.OnMouseUp(x, y);
    puzzle.Update();
}
// A press at the start, a move halfway and one to the end, and the release there, without ticks.
inline void Drag(Brassmoor::MinigameBase& puzzle, int fromX, int fromY, int toX, int toY) {
    puzzle.OnMouseMove(fromX, fromY);
    puzzle.OnMouseDown(fromX, fromY);
    puzzle.OnMouseMove((fromX + toX) / 2, (fromY + toY) / 2);
    puzzle.OnMouseMove(toX, toY);
    puzzle.OnMouseUp(toX, toY);
}
// Ticks of a puzzle that counts frames only (the engine time stands still).
inline void Ticks(Brassmoor::MinigameBase& puzzle, int n) {
    for (int i = 0; i < n; ++i) puzzle.Update();
}

// Draws for a puzzle's random source: each value in turn, then 0 for ever.
inline std::function<int()> Draws(std::vector<int> values) {
    auto next = std::make_shared<std::size_t>(0);
    return [values, next] { return *next < values.size() ? values[(*next)++] : 0; };
}

// The effects the log names as played from *mark on, in order (the sound table is empty, so every effect leaves a
// "not found" line); *mark moves to the log's end.
inline std::vector<std::string> PlayedSince(const std::string& log, std::size_t* mark) {
    const std::string line = "GameSound: Sound not found \"";
    std::vector<std::string> names;
    for (std::size_t at = log.find(line, *mark); at != std::string::npos; at = log.find(line, at + 1)) {
        const std::size_t begin = at + line.size();
        names.push_back(log.substr(begin, log.find('"', begin) - begin));
    }
    *mark = log.size();
    return names;
}

// ---- The screens a puzzle test stands on ----

// Pictures that live in memory (no device), on an engine time that only Step advances.
class InMemoryScreen : public LevelImagesTest {
protected:
    void Step(int ms) { time_.Advance(static_cast<std::uint32_t>(ms)); }

    TS50::TFakeEngineTime time_{50000};
};

// ---- The puzzle fixture ----

// A picture of a puzzle's folder: placed by its top-left corner, one colour.
struct Pic {
    std::string name;
    int x = 0, y = 0, w = 8, h = 8;
    bool visible = true;
};

// A puzzle over one of the screens: its folder's pictures and description files in memory, the frame sets when
// the test asks for them, the game's task list on the current player's values, the game's sound over its table
// (an empty one unless the sample brings its own, so that every effect played leaves the log line that names it:
// Played and Heard read them back), and the puzzle's input and frames: Tick steps 20 ms of engine time and then
// the puzzle, Draw draws and reads back a frame of the GL screens, Solve plays it with its solver.
//   Screen: InMemoryScreen (no device), GameTest (the offscreen GL device at the game's screen size),
//   GameWindowTest (the game window that hosts puzzles) or sample_test::SampleTest (the generated sample on GL).
// The clues the generated sample shows a player, as its index records them: what a solver may read. Only the tests
// on the sample call it.
inline std::shared_ptr<const Brassmoor::PuzzleClues> SampleClues() {
    return Brassmoor::PuzzleClues::FromFile((std::string(BRASSMOOR_SAMPLE_DIR) + "/sample.index").c_str());
}

template <class Screen>
class PuzzleFixture : public Screen {
protected:
    static constexpr bool kInMemory = std::is_base_of_v<LevelImagesTest, Screen>;
    static constexpr bool kOnGl = std::is_base_of_v<GameTest, Screen>;
    static constexpr bool kSample = std::is_base_of_v<sample_test::SampleTest, Screen>;
    using Pic = game_test::Pic;

    void SetUp() override {
        Screen::SetUp();
        if (this->HasFatalFailure()) return;
        items_ = std::make_unique<Brassmoor::GameItems>(*this->prefs_);
        if constexpr (!kSample) this->Put(Brassmoor::GameSound::kTablePath, "");
        Brassmoor::gGameSound = new Brassmoor::GameSound();
        logMark_ = this->LogText().size();
    }
    void TearDown() override {
        delete Brassmoor::gGameSound;
        Brassmoor::gGameSound = nullptr;
        items_.reset();
        Screen::TearDown();
    }

    // ---- Pictures and folders ----

    // A picture of one colour found as path ("dir/name").
    void PutPicture(const std::string& path, std::uint32_t width, std::uint32_t height,
                    std::uint32_t colour = 0xFF808080u) {
        if constexpr (kInMemory) {
            const std::size_t slash = path.rfind('/');
            this->Picture(path.substr(slash + 1), width, height, colour, path.substr(0, slash));
        } else {
            this->Put(path + ".png",
                      GameTest::Png(width, height, std::vector<std::uint32_t>(std::size_t{width} * height, colour)));
        }
    }
    // The folder's pictures and its "images.lua" listing them; sectors are pictures whose names begin with "_".
    void Folder(const std::string& dir, const std::vector<Pic>& pics, std::uint32_t fill = 0xFF808080u) {
        std::string lua;
        for (const Pic& p : pics) {
            PutPicture(dir + "/" + p.name, static_cast<std::uint32_t>(p.w), static_cast<std::uint32_t>(p.h), fill);
            lua += "addImage(\"" + p.name + "\", " + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                   (p.visible ? "true" : "false") + ")\n";
        }
        this->Put(dir + "/images.lua", lua);
    }
    // The frame sets "levels/mgmini" and "levels/mgbig": "bclose" and "bdone" in their three looks, size x size
    // at (x, y), "bclose" shown when closeShown.
    void FrameSets(int x, int y, int size, bool closeShown) {
        for (const char* frame : {Brassmoor::MinigameBase::kSmallFrameDir, Brassmoor::MinigameBase::kBigFrameDir}) {
            std::vector<Pic> pics;
            for (const char* button : {"bclose", "bdone"})
                for (const char* look : {"", "_hover", "_click"})
                    pics.push_back({std::string(button) + look, x, y, size, size,
                                    closeShown && *look == '\0' && std::string(button) == "bclose"});
            Folder(frame, pics);
        }
    }
    // A folder "levels/" + name of the test lock (MinigameTestLock): its buttons b1 and b2, 40 x 40 at (300, 300) and
    // (500, 300), and this data file (none when null).
    void Lock(const std::string& name, const char* data) {
        const std::string dir = "levels/" + name;
        std::vector<Pic> pics;
        for (const auto& [button, x] : {std::pair{"b1", 300}, std::pair{"b2", 500}})
            for (const char* look : {"", "_hover", "_click"})
                pics.push_back({std::string(button) + look, x, 300, 40, 40, *look == '\0'});
        Folder(dir, pics);
        if (data) this->Put(dir + "/level.lua", data);
    }
    // A help picture for the instance, so the base finds one.
    void Help(const std::string& instance, std::uint32_t colour = 0xFF808080u, std::uint32_t width = 64,
              std::uint32_t height = 48) {
        PutPicture("help/" + instance, width, height, colour);
    }
    // A fresh folder name, since compiled description files are cached by name.
    static std::string NewDir(const char* stem) { return "levels/" + std::string(stem) + std::to_string(++sFolder); }

    // ---- Opening ----

    // The puzzle class opened by its class name on "levels/" + args.name, as the game window opens it.
    std::unique_ptr<Brassmoor::MinigameBase> Open(const char* puzzleClass, const Brassmoor::MinigameArgs& args) {
        const Brassmoor::MinigameFactory factory = Brassmoor::FindMinigameClass(puzzleClass);
        EXPECT_NE(factory, nullptr) << puzzleClass;
        if (!factory) return nullptr;
        return factory(TS50::TString("levels/") + args.name, args);
    }
    std::unique_ptr<Brassmoor::MinigameBase> Open(const char* puzzleClass, const std::string& instance, int code = 0) {
        Brassmoor::MinigameArgs args;
        args.name = instance.c_str();
        args.code = code;
        return Open(puzzleClass, args);
    }

    // ---- Time, input and frames ----

    // A tick of the game window: 20 ms of engine time, then the puzzle's update.
    void Tick(Brassmoor::MinigameBase& puzzle, int n = 1) {
        for (int i = 0; i < n; ++i) {
            this->Step(20);
            puzzle.Update();
        }
    }
    // The puzzle's own click; the GL screens' click on the window manager stays reachable.
    static void Click(Brassmoor::MinigameBase& puzzle, int x, int y) { game_test::Click(puzzle, x, y); }
    void Click(int x, int y) {
        static_assert(kOnGl, "only the GL screens click through the window manager");
        if constexpr (kOnGl) GameTest::Click(x, y);
    }
    // One frame of the puzzle's own draw, frame and help included, read back.
    std::vector<std::uint32_t> Draw(Brassmoor::MinigameBase& puzzle) {
        return this->Frame([&] { puzzle.Draw(); });
    }
    // Plays it with its solver through its mouse slots, a Tick after every event (and on the sample a drawn frame
    // after every drawEvery-th tick); the steps taken until the solver reports it finished, -1 when it is stuck or
    // runs out of steps.
    int Solve(Brassmoor::MinigameBase& puzzle, const char* puzzleClass, int drawEvery = 1, int maxSteps = 5000) {
        std::shared_ptr<const Brassmoor::PuzzleClues> clues;
        if constexpr (kSample) clues = game_test::SampleClues();
        auto solver = Brassmoor::MakeSolver(puzzleClass, clues);
        EXPECT_TRUE(solver) << puzzleClass;
        if (!solver) return -1;
        int ticks = 0;
        TS50::TString stuck;
        const int steps = RunSolver(
            puzzle, *solver,
            [&] {
                Tick(puzzle);
                if constexpr (kSample)
                    if (++ticks % drawEvery == 0) this->DrawFrame([&] { puzzle.Draw(); });
            },
            maxSteps, &stuck);
        if (stuck.IsNotEmpty()) ADD_FAILURE() << stuck.CStr();
        return steps;
    }
    // Keeps a read-back frame under the test shots folder, for a person to look at.
    void SaveShot(const std::vector<std::uint32_t>& pixels, const std::string& name) {
        const std::string folder = BRASSMOOR_TEST_SHOTS;
        std::filesystem::create_directories(folder);
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out << GameTest::Png(static_cast<std::uint32_t>(this->screen_.width),
                             static_cast<std::uint32_t>(this->screen_.height), pixels);
        EXPECT_TRUE(out.good()) << folder << "/" << name;
    }

    // ---- What was heard and logged ----

    // The effects played since the last call (or the set-up), in order.
    std::vector<std::string> Played() { return PlayedSince(this->LogText(), &logMark_); }
    // How often the effect has been played so far.
    static int Heard(const std::string& sound) { return LogCount("Sound not found \"" + sound + "\""); }
    // How many times the text stands in the log.
    static int LogCount(const std::string& text) {
        const std::string log = Screen::LogText();
        int count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }
    // The log written since the set-up.
    std::string NewLog() const {
        const std::string log = this->LogText();
        return log.substr(std::min(logMark_, log.size()));
    }

    // The task list as the game window would have it after a reload from the player's values.
    std::unique_ptr<Brassmoor::GameItems> ReloadedItems() {
        return std::make_unique<Brassmoor::GameItems>(*this->prefs_);
    }

    static inline int sFolder = 0;
    std::unique_ptr<Brassmoor::GameItems> items_;
    std::size_t logMark_ = 0;
};

// Puzzles over in-memory pictures, with the frame sets' buttons hidden out of the way at (980, 10).
class PuzzleTest : public PuzzleFixture<InMemoryScreen> {
protected:
    void SetUp() override {
        PuzzleFixture::SetUp();
        FrameSets(980, 10, 30, false);
        logMark_ = LogText().size();
    }
};

// Puzzles on the offscreen GL device at the game's screen size, the pictures PNG files in memory.
using PuzzleGlTest = PuzzleFixture<GameTest>;

// A monitor ship game's folder: the monitor, the countdown pictures and the three buttons (each 60 x 40: "bup"
// from (300, 560), "bdown" from (400, 560), "bfire" from (500, 560)), and its course written from a map, one string
// a line: # wall, . water, a b c sea creatures, k kit, d dock, f finish, 9 a value above the finish.
class ShipGameTest : public PuzzleTest {
protected:
    static constexpr int kUpX = 330, kDownX = 430, kFireX = 530, kButtonY = 580;

    void PutFolder(const std::string& dir) {
        std::vector<Pic> pics = {{"monitor", 189, 75, 640, 440, false},
                                 {"start1", 409, 255, 200, 80, false},
                                 {"start2", 409, 255, 200, 80, false},
                                 {"start3", 409, 255, 200, 80, false}};
        int x = 300;
        for (const char* button : {"bup", "bdown", "bfire"}) {
            for (const char* look : {"", "_hover", "_click"})
                pics.push_back({std::string(button) + look, x, 560, 60, 40, *look == '\0'});
            x += 100;
        }
        Folder(dir, pics);
    }
    static std::vector<int> Cells(const std::vector<std::string>& map) {
        static const std::string kMarks = "#abckdf9";  // cells 2 to 9; anything else is water
        std::vector<int> cells;
        for (const std::string& line : map)
            for (const char c : line) {
                const std::size_t mark = kMarks.find(c);
                cells.push_back(mark == std::string::npos ? 1 : static_cast<int>(mark) + 2);
            }
        return cells;
    }
    // A button pressed and released, a tick after each, as the game window passes a click.
    static void Press(Brassmoor::MinigameBase& game, int x) { Click(game, x, kButtonY); }
    // Ticks until the state is reached (at most limit ticks); false when it is not.
    static bool TicksUntil(Brassmoor::MinigameShipGame& game, int state, int limit = 2000) {
        for (int i = 0; i < limit && game.GetState() != state; ++i) game.Update();
        return game.GetState() == state;
    }
};

// The game window hosting puzzles over in-memory scenes: the frame sets ("bclose" shown, 40 x 40 at (900, 100)),
// the test lock ("levels/lock": "b1" at (300, 300) and "b2" at (500, 300), 40 x 40, to be pressed b2 then b1, help
// page "help/lock") and a "tip" button beside the game window.
class HostingTest : public PuzzleFixture<GameWindowTest> {
protected:
    static constexpr int kClose[2] = {920, 120};
    static constexpr int kB1[2] = {320, 320};
    static constexpr int kB2[2] = {520, 320};
    static constexpr int kLamp[2] = {110, 110};

    void SetUp() override {
        PuzzleFixture::SetUp();
        FrameSets(900, 100, 40, true);
        Lock("lock", "a(2, 1)");
        Help("lock", 0xFF00FF00u, 200, 100);
        tip_ = new TS50::TWindow();
        tip_->SetName("tip");
        dialog_->AddChild(tip_, false);
    }

    // The scene "12": every click run counts into "runs", a click on the lamp opens the puzzle the code names, and
    // minigameFinished counts into "finished", sets "last_" + its name and does what onFinished says.
    void Open12(const std::string& opener, const std::string& onFinished = "") {
        Scene("12",
              ("actionSetGlobal('runs', actionGetGlobal('runs') + 1)\n"
               "if logicImageClick('lamp') then " +
               opener + " end\n")
                  .c_str(),
              ("function minigameFinished(name) actionSetGlobal('finished', actionGetGlobal('finished') + 1) "
               "actionSetGlobal('last_' .. name, 1) " +
               onFinished + " end\n")
                  .c_str());
        prefs_->SetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser, false);
        GameWindowTest::Open("12");
    }

public:
    using GameWindowTest::Close;
    using GameWindowTest::Tick;
    void Press(const int p[2]) { game_->OnMouseDown({p[0], p[1]}); }
    void Release(const int p[2]) { game_->OnMouseUp({p[0], p[1]}); }
    // A click; one that asks for a puzzle is followed by the ticks that load it.
    void Click(const int p[2]) {
        game_->OnMouseMove({p[0], p[1]});
        Press(p);
        Release(p);
        TickUntilThePuzzleOpens();
    }

protected:
    Brassmoor::MinigameBase* Puzzle() { return game_->GetMinigame(); }
    int Finished() { return Pref("logicScript_finished", 0); }
    int Runs() { return Pref("logicScript_runs", 0); }
    bool TipShown() { return (tip_->GetFlags() & TS50::kWindowVisible) != 0; }

    TS50::TWindow* tip_ = nullptr;
};

// A puzzle class opened on its generated folder by its class name, as the game window opens it: drawn on the game
// tests' GL screen and read back, or played by its solver.
class PuzzleSampleTest : public PuzzleFixture<sample_test::SampleTest> {
protected:
    using PictureRecord = sample_test::PictureRecord;

    // The sample's record of the picture; null, failing the test, when it has none.
    const PictureRecord* Picture(const std::string& name) const {
        for (const PictureRecord& p : index_.pictures)
            if (p.name == name) return &p;
        ADD_FAILURE() << "no picture " << name << " in the sample";
        return nullptr;
    }
    const PictureRecord& Record(const std::string& name) const {
        static const PictureRecord none;
        const PictureRecord* found = Picture(name);
        return found ? *found : none;
    }
    static std::shared_ptr<const Brassmoor::PuzzleClues> SampleClues() { return game_test::SampleClues(); }
    // The colour at (x, y) is the key colour of the picture.
    ::testing::AssertionResult Shows(const std::vector<std::uint32_t>& frame, int x, int y,
                                     const std::string& picture) const {
        return TS50::testing::RgbNear(At(frame, x, y), Record(picture).colour, 6)
               << " at (" << x << ", " << y << "), wanted " << picture;
    }
    // The log lines since the start that tell of something missing, leaving out the frame sets, which the puzzle
    // hosting provides.
    static std::vector<std::string> PuzzleErrors() {
        std::vector<std::string> lines;
        for (const std::string& line : ErrorLines()) {
            if (line.find("mgmini") != std::string::npos || line.find("mgbig") != std::string::npos ||
                line.find("\"bclose") != std::string::npos || line.find("\"bdone") != std::string::npos)
                continue;
            lines.push_back(line);
        }
        return lines;
    }
    // PuzzleErrors without the help pages and the hosting's button sounds, which other folders provide too.
    static std::vector<std::string> PuzzleErrorLines() {
        std::vector<std::string> lines = PuzzleErrors();
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& line) {
                                       return line.find("help/") != std::string::npos ||
                                              line.find("sfxMgButton") != std::string::npos ||
                                              line.find("sfxMgDone") != std::string::npos;
                                   }),
                    lines.end());
        return lines;
    }
    // A hand-written file of the game's assets, put where the game reads it (the sample holds only what it makes).
    void PutAsset(const std::string& name) {
        std::ifstream in(std::string(BRASSMOOR_ASSETS) + "/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::ostringstream text;
        text << in.rdbuf();
        Put(name, text.str());
    }
};

}  // namespace game_test

namespace sample_test {
using game_test::PuzzleSampleTest;
}  // namespace sample_test
