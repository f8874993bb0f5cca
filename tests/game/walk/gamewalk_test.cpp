#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/image/imagecodec.h"
#include "core/image/imagestream.h"
#include "core/walk/walkrunner.h"
#include "tests/game/minigames/puzzleclassnames.h"
#include "tests/game/walk/walkfixture.h"
#include "tests/support/testpaths.h"

namespace {

namespace fs = std::filesystem;
using TS50::kWalkPassed;
using walk_test::Read;

bool IsDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The rest of a trace line after its frame number and this word and a space, or false.
bool After(const std::string& line, const std::string& word, std::string* rest) {
    const std::size_t space = line.find(' ');
    if (space == std::string::npos || !IsDigits(line.substr(0, space))) return false;
    if (line.compare(space + 1, word.size() + 1, word + " ") != 0) return false;
    *rest = line.substr(space + word.size() + 2);
    return true;
}

// The whole game is walked in parts, one test each, side by side in CI. Each part keeps its screenshots, traces and
// a contact sheet in the build folder ("walks/<part>") for a person to look through, and for the coverage check
// that runs after every part.
class GameWalk : public walk_test::Walk {
protected:
    static fs::path Kept(const std::string& part) { return fs::path(BRASSMOOR_WALK_KEEP) / part; }

    // Plays a part's two walk files on two fresh players, "first" and "second": the first file with these options
    // (none: from the main menu), the second in a new process going straight into the player's scene, as the
    // menu's "continue" does, and so the third when there is one (a player who left and came back). Each file's
    // trace ("trace1.txt" for the first, "trace3.txt" for the third) is the same for both players and tells of no
    // Lua error. The first player's runs check what the player sees at every step ("checks.txt", read by
    // GameWalkChecks); the same traces show that the check changes nothing.
    void PlayTwice(const char* file, const char* rest, const std::string& options, const char* again = nullptr) {
        for (const char* home : {"first", "second"}) {
            const std::string checks = std::string(home) == "first" ? "&checks=1" : "";
            ASSERT_EQ(Run(fs::path(BRASSMOOR_WALKS) / file, home, options + checks), kWalkPassed)
                << stderr_ << Trace(home);
            fs::rename(Output(home) / "trace.txt", Output(home) / "trace1.txt");
            ASSERT_EQ(Run(fs::path(BRASSMOOR_WALKS) / rest, home, "&play=1" + checks), kWalkPassed)
                << stderr_ << Trace(home);
            if (!again) continue;
            fs::rename(Output(home) / "trace.txt", Output(home) / "trace2.txt");
            ASSERT_EQ(Run(fs::path(BRASSMOOR_WALKS) / again, home, "&play=1" + checks), kWalkPassed)
                << stderr_ << Trace(home);
            fs::rename(Output(home) / "trace.txt", Output(home) / "trace3.txt");
            fs::rename(Output(home) / "trace2.txt", Output(home) / "trace.txt");
        }
        ExpectSameTraces("trace1.txt");
        ExpectSameTraces("trace.txt");
        if (again) ExpectSameTraces("trace3.txt");
    }

    // Draws the run's contact sheet and replaces the part's kept output by the run's.
    void Keep(const std::string& home, const std::string& part) {
        DrawContactSheet(Output(home));
        const fs::path kept = Kept(part);
        fs::remove_all(kept);
        fs::create_directories(kept.parent_path());
        fs::copy(Output(home), kept, fs::copy_options::recursive);
    }

    // "sheet.png": the part's screenshots in the order they were taken, a quarter of their size, six to a row.
    static void DrawContactSheet(const fs::path& folder) {
        std::vector<std::pair<int, fs::path>> shots;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".png" && IsDigits(name.substr(0, name.find('-'))))
                shots.emplace_back(std::stoi(name), entry.path());
        }
        // Later parts of a walk number their shots afresh: the file's time keeps them in the order taken.
        std::stable_sort(shots.begin(), shots.end(), [](const auto& a, const auto& b) {
            return fs::last_write_time(a.second) < fs::last_write_time(b.second);
        });
        if (shots.empty()) return;
        constexpr std::uint32_t kThumbWidth = 256, kThumbHeight = 192, kColumns = 6;
        const std::uint32_t rows = static_cast<std::uint32_t>((shots.size() + kColumns - 1) / kColumns);
        const std::uint32_t width = kThumbWidth * kColumns, height = kThumbHeight * rows;
        std::vector<std::uint8_t> sheet(static_cast<std::size_t>(width) * height * 4, 0);
        for (std::size_t i = 0; i < shots.size(); ++i) {
            const std::string png = Read(shots[i].second);
            TS50::TMemoryImageSource source(png.data(), png.size());
            std::uint8_t* pixels = nullptr;
            std::uint32_t w = 0, h = 0;
            if (!TS50::DecodePng(source, "shot", &pixels, &w, &h, nullptr)) continue;
            const std::uint32_t left = static_cast<std::uint32_t>(i % kColumns) * kThumbWidth;
            const std::uint32_t top = static_cast<std::uint32_t>(i / kColumns) * kThumbHeight;
            for (std::uint32_t y = 0; y < kThumbHeight; ++y) {
                for (std::uint32_t x = 0; x < kThumbWidth; ++x) {
                    const std::uint32_t sx = x * w / kThumbWidth, sy = y * h / kThumbHeight;
                    std::copy_n(pixels + (static_cast<std::size_t>(sy) * w + sx) * 4, 4,
                                sheet.data() + (static_cast<std::size_t>(top + y) * width + left + x) * 4);
                }
            }
            std::free(pixels);
        }
        TS50::TMemoryImageSink sink;
        ASSERT_TRUE(TS50::EncodePng(sink, "sheet", width, height, width * 4, sheet.data()));
        std::ofstream(folder / "sheet.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(sink.Bytes().data()),
                   static_cast<std::streamsize>(sink.Bytes().size()));
    }
};

// Chapter 1 from a new player: scenes 11 to 14 and the chapter's six puzzles solved through the mouse by their
// solvers (the lamp puzzle before the diving gear's third piece is taken from its box), up to the bonus that names
// "23" as the next scene. The program ends in the middle and a second process
// goes on from the stored player; each half run on two fresh players gives the same trace. The player leaves through
// the pause dialog while the closing bonus plays and a third process builds scene 11 again, finished, whose replayed
// bonus hands the chapter on.
TEST_F(GameWalk, TheChapterOneWalkPlaysScenesElevenToFourteenAndEveryPuzzleToTheNextChapterTheSameTwice) {
    ASSERT_NO_FATAL_FAILURE(PlayTwice("chapter1.lua", "chapter1b.lua", "&play=1", "chapter1c.lua"));
    const std::string trace = Trace("first");
    for (const char* solved : {"solved 11spy", "solved 13photo", "solved 14bubbles", "solved 11lamp", "solved 11train"})
        EXPECT_NE(trace.find(solved), std::string::npos) << solved;
    EXPECT_NE(Read(Output("first") / "trace1.txt").find("solved 11code"), std::string::npos);
    ExpectChained("first", "chapter2");
    for (const char* shot :
         {"1-11-arrival.png", "3-11-code.png", "6-12-scene12.png", "3-13-jigsaw.png", "5-11-lamp.png", "7-11-spy.png",
          "8-14-bubbles.png", "11-11-trainpicture.png", "1-11-reentered.png"}) {
        EXPECT_TRUE(fs::exists(Output("first") / shot)) << shot;
    }
    Keep("first", "chapter1");
}

// Chapter 2 from the end of chapter 1: the menu lays chapter 1's stage and the player goes on into scene 23, plays
// scenes 21 to 24 and the chapter's eight puzzles through the mouse with their solvers (the pouring vessels opened
// by scene 24's jugs), and the ship game ends the chapter with "31" as the next scene. The program ends in the
// middle and a second process goes on from the stored player; each half run on two fresh players gives the same
// trace.
TEST_F(GameWalk, TheChapterTwoWalkPlaysScenesTwentyOneToTwentyFourAndEveryPuzzleIntoSceneThirtyOneTheSameTwice) {
    ASSERT_NO_FATAL_FAILURE(PlayTwice("chapter2.lua", "chapter2b.lua", ""));
    const std::string first = Read(Output("first") / "trace1.txt");
    for (const char* played :
         {"solved 23circle", "solved 24photo", "played and closed 41box", "solved 22pair", "solved 22samo"})
        EXPECT_NE(first.find(played), std::string::npos) << played;
    const std::string second = Trace("first");
    for (const char* solved : {"solved 22ads", "solved 21chain", "solved 21water", "solved 21zx"})
        EXPECT_NE(second.find(solved), std::string::npos) << solved;
    ExpectChained("first", "chapter3");
    for (const char* shot :
         {"2-23-arrival.png", "3-23-rings.png", "5-24-tiles.png", "6-24-vessels.png", "8-22-cards.png",
          "10-22-pieces.png", "2-22-indicators.png", "4-21-signals.png", "5-21-pipes.png", "6-21-ship.png"}) {
        EXPECT_TRUE(fs::exists(Output("first") / shot)) << shot;
    }
    Keep("first", "chapter2");
}

// Chapter 3 from chapter 2's end state: the menu lays the stage and continues into the hall, scenes 31 to 34 and
// the chapter's six puzzles solved through the mouse by their solvers, up to the bonus that names "41" as the next
// scene. The program ends in the middle and a second process goes on from the stored player; each half run on two
// fresh players gives the same trace, and the end state is chapter 4's start state. The player leaves through the
// pause dialog during the closing bonus, and a third process builds scene 33 again, finished, whose replayed bonus
// hands the chapter on.
TEST_F(GameWalk, TheChapterThreeWalkPlaysScenesThirtyOneToThirtyFourAndEveryPuzzleToTheNextChapterTheSameTwice) {
    ASSERT_NO_FATAL_FAILURE(PlayTwice("chapter3.lua", "chapter3b.lua", "", "chapter3c.lua"));
    const std::string first = Read(Output("first") / "trace1.txt");
    for (const char* solved : {"solved 31spy", "solved 32photo", "solved 34rot"})
        EXPECT_NE(first.find(solved), std::string::npos) << solved;
    const std::string trace = Trace("first");
    for (const char* solved : {"solved 34astro", "solved 34table", "solved 34code", "solved 34zx", "solved 31spy"})
        EXPECT_NE(trace.find(solved), std::string::npos) << solved;
    ExpectChained("first", "chapter4");
    for (const char* shot : {"1-31-opening.png", "3-34-scene34.png", "4-31-spy.png", "6-32-photo.png", "9-33-map.png",
                             "2-34-astro.png", "3-34-table.png", "4-34-code.png", "5-34-ship.png", "6-32-coin.png",
                             "8-33-delivered.png", "9-33-bonus.png", "1-33-reentered.png"}) {
        EXPECT_TRUE(fs::exists(Output("first") / shot)) << shot;
    }
    Keep("first", "chapter3");
}

// Chapter 4 from the state chapter 3 leaves: scenes 41 to 44, their five puzzles and two peep views solved through
// the mouse by their solvers, up to the bonus that names "51" as the next scene. The program ends in the middle and
// a second process goes on; two fresh players give the same traces. The player leaves through the pause dialog
// during the closing bonus, and a third process builds scene 43 again, finished, whose replayed bonus hands the
// chapter on.
TEST_F(GameWalk, TheChapterFourWalkPlaysScenesFortyOneToFortyFourAndEveryPuzzleToTheNextChapterTheSameTwice) {
    ASSERT_NO_FATAL_FAILURE(PlayTwice("chapter4.lua", "chapter4b.lua", "", "chapter4c.lua"));
    const std::string first = Read(Output("first") / "trace1.txt");
    for (const char* solved : {"solved 41spy", "solved 41wt", "solved 42romb", "solved 43photo"})
        EXPECT_NE(first.find(solved), std::string::npos) << solved;
    const std::string trace = Trace("first");
    for (const char* solved : {"solved 43spy", "solved 44pento", "solved 43path"})
        EXPECT_NE(trace.find(solved), std::string::npos) << solved;
    ExpectChained("first", "chapter5");
    for (const char* shot : {"1-41-opening.png", "3-41-spy.png", "4-41-balance.png", "6-42-scene42.png",
                             "7-43-scene43.png", "8-42-romb.png", "10-43-jigsaw.png", "1-43-continued.png",
                             "2-44-scene44.png", "5-44-shapes.png", "6-44-links.png", "1-43-reentered.png"}) {
        EXPECT_TRUE(fs::exists(Output("first") / shot)) << shot;
    }
    Keep("first", "chapter4");
}

// Chapter 5 from the end of chapter 4: the menu lays chapter 4's stage and the player goes on into scene 51, whose
// opening bonus plays; scenes 51 to 54, both peep views, the tile walk, the valves and the lever lock through the
// mouse with their solvers, the clock made whole, and the last piece of scene 53 ends the chapter with "61" as the
// next scene, also for a player who leaves through the pause dialog before its timer runs out (so scene 53 is never
// entered again). The program ends in the middle and a second process goes on; the same twice on two fresh players.
TEST_F(GameWalk, TheChapterFiveWalkPlaysScenesFiftyOneToFiftyFourAndEveryPuzzleToTheFinaleTheSameTwice) {
    ASSERT_NO_FATAL_FAILURE(PlayTwice("chapter5.lua", "chapter5b.lua", ""));
    const std::string first = Read(Output("first") / "trace1.txt");
    for (const char* solved : {"solved 52spy", "solved 52plitka"})
        EXPECT_NE(first.find(solved), std::string::npos) << solved;
    const std::string second = Trace("first");
    for (const char* solved : {"solved 51kran", "solved 53code", "solved 54spy"})
        EXPECT_NE(second.find(solved), std::string::npos) << solved;
    ExpectChained("first", "finale");
    for (const char* shot : {"2-51-opening.png", "3-51-arrival.png", "6-52-spy.png", "7-52-tiles.png",
                             "2-51-valves.png", "6-53-lock.png", "10-53-end.png"}) {
        EXPECT_TRUE(fs::exists(Output("first") / shot)) << shot;
    }
    Keep("first", "chapter5");
}

// The finale from the committed state at the end of chapter 5: scene 61's radio through the five chapter tunes,
// the gallery of scene 62 with each of its twenty buttons' puzzles replayed and solved through the mouse (the
// bubbles' free play closed), and back to scene 61 at the game's end. The program ends in the middle and a second
// process goes on in the gallery; each half run on two fresh players gives the same trace.
TEST_F(GameWalk, TheFinaleWalkPlaysTheRadioAndEveryGalleryReplayToTheGamesEndTheSameTwice) {
    ASSERT_NO_FATAL_FAILURE(PlayTwice("finale.lua", "finaleb.lua", ""));
    const std::string first = Read(Output("first") / "trace1.txt");
    for (const char* solved : {"21chain", "32photo", "21zx", "52plitka"})
        EXPECT_NE(first.find(std::string("solved ") + solved + " in"), std::string::npos) << solved;
    EXPECT_EQ(first.find("solved 14bubbles"), std::string::npos) << "free play has no end";
    const std::string second = Trace("first");
    for (const char* solved : {"24photo", "22samo", "42romb", "41wt", "43photo", "43path", "11train", "34zx", "11lamp",
                               "51kran", "21water", "23circle", "34rot", "44pento", "13photo"})
        EXPECT_NE(second.find(std::string("solved ") + solved + " in"), std::string::npos) << solved;
    ExpectChained("first", "end");
    for (const char* shot : {"1-61-arrival.png", "2-61-radio.png", "3-62-gallery.png", "4-62-21chain.png",
                             "6-62-14bubbles.png", "1-62-continued.png", "16-62-13photo.png", "18-61-end.png"}) {
        EXPECT_TRUE(fs::exists(Output("first") / shot)) << shot;
    }
    Keep("first", "finale");
}

// What the walks entered and solved, read from the traces every part kept: scene names from "scene <name>" lines,
// puzzle classes from a "call Solve <instance> <class> ..." line that a "solved <instance>" line closes ("played and
// closed" for a puzzle without a goal, the pouring vessels).
struct Covered {
    std::set<std::string> scenes;
    std::set<std::string> classes;
};

Covered ReadCoverage(const fs::path& kept) {
    Covered covered;
    if (!fs::exists(kept)) return covered;
    for (const auto& entry : fs::recursive_directory_iterator(kept)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("trace", 0) != 0 || entry.path().extension() != ".txt") continue;
        std::istringstream lines(Read(entry.path()));
        std::map<std::string, std::string> solving;  // instance -> class
        for (std::string line, rest; std::getline(lines, line);) {
            if (After(line, "scene", &rest)) {
                covered.scenes.insert(rest);
            } else if (After(line, "call Solve", &rest)) {
                std::istringstream words(rest);
                std::string instance, puzzleClass;
                words >> instance >> puzzleClass;
                solving[instance] = puzzleClass;
            } else if (After(line, "solved", &rest) || After(line, "played and closed", &rest)) {
                const auto it = solving.find(rest.substr(0, rest.find(' ')));
                if (it != solving.end()) covered.classes.insert(it->second);
            }
        }
    }
    return covered;
}

// The game's scenes: every two-digit folder of the sample, generated or written by hand.
std::set<std::string> GameScenes() {
    std::set<std::string> scenes;
    const fs::path archive = fs::canonical(fs::path(BRASSMOOR_EXECUTABLE).parent_path() / "assets/sample.vtp");
    std::istringstream index(Read(archive.parent_path() / "sample.index"));
    const std::string folder = "folder levels/";
    for (std::string line; std::getline(index, line);) {
        if (line.rfind(folder, 0) != 0) continue;
        const std::string name = line.substr(folder.size(), line.find(' ', folder.size()) - folder.size());
        if (name.size() == 2 && IsDigits(name)) scenes.insert(name);
    }
    for (const auto& entry : fs::directory_iterator(fs::path(BRASSMOOR_ASSETS) / "levels")) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name.size() == 2 && IsDigits(name)) scenes.insert(name);
    }
    return scenes;
}

// Every committed start state seeds a player with a name, as the new-player dialog makes one: a menu started from it
// welcomes that player by name.
TEST(GameWalkStates, EveryStartStateNamesItsPlayer) {
    int states = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(BRASSMOOR_WALKS) / "states")) {
        if (entry.path().extension() != ".txt") continue;
        ++states;
        std::istringstream lines(Read(entry.path()));
        std::string name;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("name=", 0) == 0) name = line.substr(5);
        EXPECT_FALSE(name.empty()) << entry.path();
    }
    EXPECT_GT(states, 0);
}

// Runs after every part of the game's walk (CTest's fixture): together they entered every scene of the sample and
// solved (or, without a goal, played) every puzzle class of the class list.
TEST(GameWalkCoverage, TheWalksEnteredEverySceneAndSolvedEveryPuzzleClass) {
    const Covered covered = ReadCoverage(fs::path(BRASSMOOR_WALK_KEEP));
    const std::set<std::string> scenes = GameScenes();
    ASSERT_FALSE(scenes.empty());
    for (const std::string& scene : scenes) EXPECT_EQ(covered.scenes.count(scene), 1u) << "no walk entered " << scene;

    // Every puzzle class of the class list but the bonus sequence (played, never solved) and the engine's test lock.
    const std::vector<std::string> classes = game_test::PuzzleClassNames(game_test::PuzzleClasses::kSolvable);
    ASSERT_FALSE(classes.empty());
    for (const std::string& name : classes)
        EXPECT_EQ(covered.classes.count(name), 1u) << "no walk solved a puzzle of class " << name;
}

// Runs after every part of the game's walk (CTest's fixture), over what the first player's runs checked in each
// chapter's start state and after every step: a click on every labelled picture or sector a player can see and
// reach takes it, opens something or shows words, and the hint points somewhere. Each finding names the scene, the
// thing and the walk's line after which it was met.
TEST(GameWalkChecks, EveryLabelledThingAnswersAClickAndTheHintPointsSomewhereAtEveryStep) {
    const fs::path kept(BRASSMOOR_WALK_KEEP);
    int parts = 0;
    for (const char* part : {"chapter1", "chapter2", "chapter3", "chapter4", "chapter5", "finale"}) {
        if (!fs::exists(kept / part / "trace.txt")) continue;
        ++parts;
        std::istringstream lines(Read(kept / part / "checks.txt"));
        for (std::string line; std::getline(lines, line);) ADD_FAILURE() << part << ": " << line;
    }
    EXPECT_GT(parts, 0) << "no walk kept its part in " << kept;
}

}  // namespace
