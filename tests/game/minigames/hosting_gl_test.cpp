#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/app/windowtypes.h"
#include "game/gamewindow/game.h"
#include "game/items/flyingitems.h"
#include "game/items/gameitems.h"
#include "game/minigames/minigamebase.h"
#include "game/player/playclock.h"
#include "game/player/playermanager.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/support/game/playerprefs.h"
#include "tests/support/rgbnear.h"

namespace game_test {
namespace {

using TS50::testing::kBlack;
using TS50::testing::kRed;

using Brassmoor::TGame;

constexpr std::uint32_t kFrame = 0xFF00A000u, kBigFrame = 0xFF006060u;
constexpr std::uint32_t kClose = 0xFFFFFF00u, kCloseHover = 0xFFFFA000u, kCloseClick = 0xFFA0A000u;
constexpr std::uint32_t kDone = 0xFF00FFFFu, kDoneHover = 0xFF00A0FFu, kDoneClick = 0xFF00A0A0u;
constexpr std::uint32_t kB1 = 0xFF0000FFu, kB2 = 0xFFFF00FFu, kHelp = 0xFFFFFFFFu, kHostingGlass = 0xFF808080u;
constexpr std::uint32_t kItem = 0xFFC06000u, kStar = 0xFF60C0F0u, kView = 0xFF4000C0u;
constexpr std::uint32_t kGround = 0xFFE0D0B0u;

// The game window on the GL device over scene 12 (a red square 100 x 100 at (100, 100), which a click takes as the
// piece of a puzzle-piece task whose missing piece shows in the panel at (982, 185)), the puzzle frames (small: a
// bar 300 x 20 at (362, 60); big: a bar at (362, 20); both with "bclose" and "bdone" 40 x 40 at (700, 100) in their
// three looks), the test locks "lock" (small frame) and "biglock" (big frame, no panel) with "b1" at (300, 300) and
// "b2" at (500, 300), the help pages of "lock", "spy" and "bonus" (200 x 100, white, centred on the screen), the
// tip glass, the peep view "spy" (a view 300 x 200 at (362, 284)), and the bonus "bonus" whose animation moves the
// scene 100 pixels right in 100 ms while it shows a star.
class HostingGlTest : public PuzzleGlTest {
protected:
    // The small frame's set: the frame, the picture given, and the close and done buttons, close shown.
    static std::string FrameWith(const std::string& picture) {
        std::string images = "addImage('frame', 362, 60, true)\n" + picture;
        for (const char* look : {"bclose", "bclose_hover", "bclose_click", "bdone", "bdone_hover", "bdone_click"}) {
            images += std::string("addImage('") + look + "', 700, 100, " +
                      (std::string(look) == "bclose" ? "true" : "false") + ")\n";
        }
        return images;
    }
    void SetUp() override {
        PuzzleGlTest::SetUp();
        if (HasFatalFailure()) return;
        Square("assets/levels/12/square", 100, 100, kRed);
        Write("assets/levels/12/images.lua", "addImage('square', 100, 100, true)\n");
        Write("assets/levels/12/start.lua", "actionTaskAdd('pazzle', 'p', 1, '', 0)\n");
        Write("assets/levels/12/logic.lua",
              "function timerFinished(name) if name == 'open' then actionMgTestLock('lock') end "
              "actionSetGlobal('timer_' .. name, 1) end\n"
              "if logicImageClick('square') then actionImageToItem('square', 'p') end\n");
        Square("assets/levels/items/pnone", 20, 20, kItem);
        for (const auto& [frame, colour, y] : {std::tuple{"mgmini", kFrame, 60}, std::tuple{"mgbig", kBigFrame, 20}}) {
            const std::string dir = std::string("assets/levels/") + frame;
            Square(dir + "/frame", 300, 20, colour);
            std::string images = "addImage('frame', 362, " + std::to_string(y) + ", true)\n";
            const std::tuple<const char*, std::uint32_t, bool> looks[] = {
                {"bclose", kClose, true}, {"bclose_hover", kCloseHover, false}, {"bclose_click", kCloseClick, false},
                {"bdone", kDone, false},  {"bdone_hover", kDoneHover, false},   {"bdone_click", kDoneClick, false},
            };
            for (const auto& [name, look, shown] : looks) {
                Square(dir + "/" + name, 40, 40, look);
                images += std::string("addImage('") + name + "', 700, 100, " + (shown ? "true" : "false") + ")\n";
            }
            Write(dir + "/images.lua", images);
        }
        for (const auto& [lock, data] : {std::pair{"lock", "a(2, 1)"}, std::pair{"biglock", "a(2, 1, 1)"}}) {
            const std::string dir = std::string("assets/levels/") + lock;
            std::string images;
            for (const auto& [button, look, x] : {std::tuple{"b1", kB1, 300}, std::tuple{"b2", kB2, 500}}) {
                for (const char* suffix : {"", "_hover", "_click"}) {
                    Square(dir + "/" + button + suffix, 40, 40, look);
                    images += std::string("addImage('") + button + suffix + "', " + std::to_string(x) + ", 300, " +
                              (*suffix ? "false" : "true") + ")\n";
                }
            }
            Write(dir + "/images.lua", images);
            Write(dir + "/level.lua", data);
        }
        for (const char* help : {"lock", "spy", "bonus"}) Square(std::string("assets/help/") + help, 200, 100, kHelp);
        Square("assets/levels/spy/view", 300, 200, kView);
        Write("assets/levels/spy/images.lua", "addImage('view', 362, 284, true)\n");
        Write("assets/levels/spy/start.lua", "");
        Write("assets/levels/spy/logic.lua", "");
        Square("assets/qen/tipglass", 20, 20, kHostingGlass);
        Square("assets/levels/bonus/star", 20, 20, kStar);
        Write("assets/levels/bonus/images.lua", "addImage('star', 40, 600, true)\n");
        Write("assets/levels/bonus/b01.ani",
              "addLayer('level', false, 0) addKeyPos(0, 512, 384) addKeyPos(100, 612, 384)\n");
        Mount();
        Brassmoor::RegisterWindowTypes(*manager_, Brassmoor::GameWindowTypes());
        Brassmoor::gPlayClock = TS50::MakeClock();
        Brassmoor::gPlayClock->Start();
        manager_->RunScriptWithWindow(gameWindow_,
                                      "GameWindow{ name = 'game', x = 0, y = 0, w = 1024, h = 768, level = '12' }()");
        game_ = dynamic_cast<TGame*>(gameWindow_->FindChild("game", -1));
        ASSERT_NE(game_, nullptr);
        TickUntilShown(game_);
    }
    void TearDown() override {
        manager_.reset();
        Brassmoor::gPlayClock.reset();
        PuzzleGlTest::TearDown();
    }

    void Square(const std::string& path, std::uint32_t w, std::uint32_t h, std::uint32_t colour) {
        WritePngFile(path + ".png", w, h, std::vector<std::uint32_t>(std::size_t{w} * h, colour));
    }
    bool SceneLua(const char* code) { return game_->GetLogic()->GetScript().DoLuaString(code); }
    void Tick(int ms) {
        Step(ms);
        game_->OnTimer();
    }
    // The scene's opener run, and the ticks of 20 ms that load the puzzle it asks for; true once it is open.
    bool OpenPuzzle(const char* opener) {
        if (!SceneLua(opener)) return false;
        for (int i = 0; i < 100 && game_->GetPuzzlePhase() == Brassmoor::PuzzleHost::Phase::kLoading; ++i) Tick(20);
        return game_->GetMinigame() != nullptr;
    }
    std::vector<std::uint32_t> DrawGame() {
        return Frame([this] { game_->Draw(); });
    }
    void Mouse(int x, int y, int button) {
        game_->OnMouseMove({x, y});
        if (button > 0) game_->OnMouseDown({x, y});
        if (button < 0) game_->OnMouseUp({x, y});
    }
    void Press(int x, int y) {
        Mouse(x, y, 1);
        Mouse(x, y, -1);
    }
    bool Is(const std::vector<std::uint32_t>& pixels, int x, int y, std::uint32_t colour) {
        return TS50::testing::RgbNear(At(pixels, x, y), colour, 8);
    }

    TGame* game_ = nullptr;
};

TEST_F(HostingGlTest, TheSmallFrameLiesOverTheSceneWithItsCloseButtonTheHelpPageAndThenTheDoneButton) {
    std::vector<std::uint32_t> pixels = DrawGame();
    EXPECT_TRUE(Is(pixels, 150, 150, kRed));
    EXPECT_TRUE(Is(pixels, 982, 185, kItem));

    ASSERT_TRUE(OpenPuzzle("actionMgTestLock('lock')"));
    pixels = DrawGame();
    SaveShot(pixels, "puzzle-small.png");
    EXPECT_TRUE(Is(pixels, 150, 150, kRed));    // the scene around the small frame
    EXPECT_TRUE(Is(pixels, 500, 70, kFrame));   // the frame
    EXPECT_TRUE(Is(pixels, 720, 120, kClose));  // its close button
    EXPECT_TRUE(Is(pixels, 320, 320, kB1));     // the puzzle's own pictures
    EXPECT_TRUE(Is(pixels, 520, 320, kB2));
    EXPECT_TRUE(Is(pixels, 982, 185, kItem));          // the panel: the lock shows the inventory
    EXPECT_FALSE(Is(pixels, 983, 40, kHostingGlass));  // a help page to offer: the hint button stays uncovered
    EXPECT_FALSE(Is(pixels, 512, 384, kHelp));

    game_->doTip();
    pixels = DrawGame();
    SaveShot(pixels, "puzzle-help.png");
    EXPECT_TRUE(Is(pixels, 512, 384, kHelp));
    EXPECT_TRUE(Is(pixels, 413, 335, kHelp));
    EXPECT_TRUE(Is(pixels, 983, 40, kHostingGlass));
    Mouse(100, 700, 1);
    Mouse(100, 700, -1);
    pixels = DrawGame();
    EXPECT_FALSE(Is(pixels, 512, 384, kHelp));

    // The release that hid the help was all the puzzle saw: moves reach it only after its first press.
    Mouse(720, 120, 0);
    Tick(20);
    EXPECT_TRUE(Is(DrawGame(), 720, 120, kClose));
    Press(600, 600);
    Mouse(720, 120, 0);
    Tick(20);
    EXPECT_TRUE(Is(DrawGame(), 720, 120, kCloseHover));
    Mouse(720, 120, 1);
    EXPECT_TRUE(Is(DrawGame(), 720, 120, kCloseClick));
    Mouse(600, 600, 0);

    Press(520, 320);
    Press(320, 320);
    ASSERT_TRUE(game_->GetMinigame()->IsDone());
    Mouse(600, 600, 0);
    pixels = DrawGame();
    SaveShot(pixels, "puzzle-done.png");
    EXPECT_TRUE(Is(pixels, 720, 120, kDone));
    Mouse(720, 120, 0);
    EXPECT_TRUE(Is(DrawGame(), 720, 120, kDoneHover));
    Mouse(720, 120, 1);
    EXPECT_TRUE(Is(DrawGame(), 720, 120, kDoneClick));
    Mouse(720, 120, -1);
    Tick(20);
    EXPECT_EQ(game_->GetMinigame(), nullptr);
    pixels = DrawGame();
    EXPECT_FALSE(Is(pixels, 500, 70, kFrame));
    EXPECT_FALSE(Is(pixels, 320, 320, kB1));
}

TEST_F(HostingGlTest, TheBigFrameHidesTheSceneAndAPuzzleWithoutInventoryHidesThePanel) {
    ASSERT_TRUE(OpenPuzzle("actionMgTestLock('biglock')"));
    ASSERT_FALSE(game_->GetMinigame()->smallFrame);
    const std::vector<std::uint32_t> pixels = DrawGame();
    SaveShot(pixels, "puzzle-big.png");
    EXPECT_TRUE(Is(pixels, 150, 150, kBlack));
    EXPECT_TRUE(Is(pixels, 500, 30, kBigFrame));
    EXPECT_FALSE(Is(pixels, 500, 70, kFrame));
    EXPECT_TRUE(Is(pixels, 720, 120, kClose));
    EXPECT_TRUE(Is(pixels, 320, 320, kB1));
    EXPECT_FALSE(Is(pixels, 982, 185, kItem));
    EXPECT_TRUE(Is(pixels, 983, 40, kHostingGlass));  // no help page: the hint button is covered
}

TEST_F(HostingGlTest, TheBonusDrawsItsPicturesWithoutAFrameOverTheSceneItMoves) {
    ASSERT_TRUE(OpenPuzzle("actionMgFinal('bonus', 'b01', 1000)"));
    Tick(20);
    Tick(30);
    std::vector<std::uint32_t> pixels = DrawGame();
    SaveShot(pixels, "bonus.png");
    EXPECT_TRUE(Is(pixels, 50, 610, kStar));
    EXPECT_TRUE(Is(pixels, 245, 150, kRed));  // the square, 50 pixels right
    EXPECT_TRUE(Is(pixels, 120, 150, kBlack));
    EXPECT_FALSE(Is(pixels, 720, 120, kClose));  // no frame
    EXPECT_FALSE(Is(pixels, 500, 70, kFrame));
    Press(720, 120);  // its frame still takes the pointer
    Tick(20);
    EXPECT_EQ(game_->GetMinigame(), nullptr);
    pixels = DrawGame();
    EXPECT_TRUE(Is(pixels, 150, 150, kRed));
    EXPECT_FALSE(Is(pixels, 50, 610, kStar));
}

// The small frame's ground, hidden in its set and reaching over the scene's square, lies under a small-frame puzzle's
// pictures: the scene does not show through it. A peep view and a bonus show the scene round their own pictures
// and get none, and no ground stays once the puzzle is closed.
TEST_F(HostingGlTest, TheSmallFramesGroundHidesTheSceneUnderAPuzzleButNotUnderAPeepViewOrABonus) {
    Square("assets/levels/mgmini/back", 300, 300, kGround);
    const std::string images = FrameWith("addImage('back', 100, 100, false)\n");
    Write("assets/levels/mgmini/images.lua", images);
    Mount();
    const struct {
        const char* opener;
        bool ground;
        int sceneX;  // a point of the scene's square where no picture of the puzzle lies
    } cases[] = {
        {"actionMgTestLock('lock')", true, 150},
        {"actionMgSpy('spy')", false, 150},
        {"actionMgFinal('bonus', 'b01', 1000)", false, 245},  // the bonus moves the scene 50 pixels right
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        ASSERT_TRUE(OpenPuzzle(c.opener));
        Tick(20);
        Tick(30);
        std::vector<std::uint32_t> pixels = DrawGame();
        EXPECT_EQ(Is(pixels, c.sceneX, 150, kGround), c.ground);
        EXPECT_EQ(Is(pixels, c.sceneX, 150, kRed), !c.ground);
        if (c.ground) {
            SaveShot(pixels, "puzzle-ground.png");
            EXPECT_TRUE(Is(pixels, 320, 320, kB1)) << "the puzzle's pictures over the ground";
            EXPECT_TRUE(Is(pixels, 500, 70, kFrame)) << "the frame over it";
            EXPECT_TRUE(Is(pixels, 450, 450, kBlack)) << "only the ground's own picture is drawn";
        }
        game_->GetMinigame()->closeRequested = true;
        Tick(20);
        ASSERT_EQ(game_->GetMinigame(), nullptr);
        Tick(200);
    }
    EXPECT_TRUE(Is(DrawGame(), 150, 150, kRed)) << "no ground without a puzzle";
}

// The small frame's veil, hidden in its set, dims the scene round a small-frame puzzle, so that what lies there (a way
// out of the scene too) reads as out of play; a peep view, which shows the scene round its pictures, gets none, and no
// veil stays once the puzzle is closed.
TEST_F(HostingGlTest, TheSmallFramesVeilDimsTheSceneRoundAPuzzleButNotRoundAPeepView) {
    Square("assets/levels/mgmini/veil", 1024, 768, 0x80000000u);
    const std::string images = FrameWith("addImage('veil', 0, 0, false)\n");
    Write("assets/levels/mgmini/images.lua", images);
    Mount();
    const struct {
        const char* opener;
        bool veiled;
    } cases[] = {{"actionMgTestLock('lock')", true}, {"actionMgSpy('spy')", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        ASSERT_TRUE(OpenPuzzle(c.opener));
        Tick(20);
        std::vector<std::uint32_t> pixels = DrawGame();
        EXPECT_EQ(Is(pixels, 150, 150, 0xFF800000u), c.veiled);
        EXPECT_EQ(Is(pixels, 150, 150, kRed), !c.veiled);
        if (c.veiled) SaveShot(pixels, "puzzle-veil.png");
        game_->GetMinigame()->closeRequested = true;
        Tick(20);
        ASSERT_EQ(game_->GetMinigame(), nullptr);
        Tick(200);
    }
    EXPECT_TRUE(Is(DrawGame(), 150, 150, kRed)) << "no veil without a puzzle";
}

TEST_F(HostingGlTest, ScenesTimersWaitWhileAPuzzleIsOpenAndOneAskedInTheDrawPassLoadsFromTheNextTick) {
    ASSERT_TRUE(SceneLua("actionTimer('open', 100) actionTimer('late', 150)"));
    Step(120);
    DrawGame();  // "open" fires in the draw pass
    EXPECT_EQ(game_->GetMinigame(), nullptr);
    EXPECT_EQ(game_->GetPuzzlePhase(), Brassmoor::PuzzleHost::Phase::kPending);
    game_->OnTimer();
    EXPECT_NE(game_->GetPuzzlePhase(), Brassmoor::PuzzleHost::Phase::kPending);
    ASSERT_TRUE(OpenPuzzle(""));
    EXPECT_TRUE(Is(DrawGame(), 320, 320, kB1));
    Step(200);
    DrawGame();
    EXPECT_EQ(prefs_->GetInt("logicScript_timer_late", 0, TS50::TPrefsDB::kCurrentUser), 0);
    Press(720, 120);
    Tick(20);
    EXPECT_EQ(game_->GetMinigame(), nullptr);
    DrawGame();
    EXPECT_EQ(prefs_->GetInt("logicScript_timer_late", 0, TS50::TPrefsDB::kCurrentUser), 1);
}

// Scene timers wait from the moment a puzzle is asked for, through the ticks that load it, as they did when a
// puzzle opened at once: a timer due meanwhile fires once the puzzle has closed, and the puzzle it asks for ("open"
// asks for the lock) opens then instead of being refused while the first one loads.
TEST_F(HostingGlTest, ATimerDueWhileAnAskedPuzzleLoadsWaitsAndWhatItAsksForOpensAfterThePuzzle) {
    const struct {
        const char* how;
        const char* code;
        int firedBeforeOpen;  // "open"'s flag once the puzzle is open: set by the timer that asked for it, if one did
    } cases[] = {
        {"asked for by the scene at once", "actionMgTestLock('lock') actionTimer('open', 0)", 0},
        {"asked for by a timer in the draw pass", "actionTimer('open', 0) actionTimer('open', 30)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const std::size_t logMark = LogText().size();
        prefs_->SetInt("logicScript_timer_open", 0, TS50::TPrefsDB::kCurrentUser, false);
        ASSERT_TRUE(SceneLua(c.code));
        int drawsWhileLoading = 0;
        for (int i = 0; i < 100 && game_->GetMinigame() == nullptr; ++i) {
            Step(20);  // the frame loop's pass, with the window's tick
            if (game_->GetPuzzlePhase() == Brassmoor::PuzzleHost::Phase::kLoading) ++drawsWhileLoading;
            DrawGame();
        }
        ASSERT_NE(game_->GetMinigame(), nullptr);
        EXPECT_GT(drawsWhileLoading, 0) << "no draw while the puzzle loaded";
        const int firedBefore = prefs_->GetInt("logicScript_timer_open", 0, TS50::TPrefsDB::kCurrentUser);
        EXPECT_EQ(firedBefore, c.firedBeforeOpen);
        prefs_->SetInt("logicScript_timer_open", 0, TS50::TPrefsDB::kCurrentUser, false);
        Step(200);
        DrawGame();
        EXPECT_EQ(prefs_->GetInt("logicScript_timer_open", 0, TS50::TPrefsDB::kCurrentUser), 0);

        game_->GetMinigame()->closeRequested = true;
        Tick(20);
        ASSERT_EQ(game_->GetMinigame(), nullptr);
        DrawGame();  // the waiting timer fires, asking for the lock in the draw pass
        EXPECT_EQ(prefs_->GetInt("logicScript_timer_open", 0, TS50::TPrefsDB::kCurrentUser), 1);
        Tick(20);
        ASSERT_TRUE(OpenPuzzle(""));
        EXPECT_STREQ(game_->GetMinigameName().CStr(), "lock");
        EXPECT_EQ(LogText().find("refused", logMark), std::string::npos) << LogText().substr(logMark);

        game_->GetMinigame()->closeRequested = true;
        Tick(20);
        ASSERT_EQ(game_->GetMinigame(), nullptr);
    }
}

// The hint button is offered only over a puzzle whose help page the player can see: a peep view draws its page over
// its own view, and a bonus, which draws none, offers none, so that a press there neither shows nothing nor takes
// the player's next click.
TEST_F(HostingGlTest, TheHintButtonIsOfferedOnlyWhereTheHelpPageShowsOverThePuzzle) {
    ASSERT_TRUE(OpenPuzzle("actionMgSpy('spy')"));
    EXPECT_NE(game_->GetMinigame()->helpTexture, nullptr) << "the peep view's help page is offered";
    for (int i = 0; i < 25; ++i) Tick(20);  // the view fades in
    std::vector<std::uint32_t> pixels = DrawGame();
    EXPECT_TRUE(Is(pixels, 512, 384, kView));
    game_->doTip();
    pixels = DrawGame();
    SaveShot(pixels, "spy-help.png");
    EXPECT_TRUE(Is(pixels, 512, 384, kHelp)) << "over the view";
    EXPECT_TRUE(Is(pixels, 413, 335, kHelp));
    EXPECT_TRUE(Is(pixels, 380, 300, kView)) << "the view around it";
    Mouse(100, 700, 1);
    Mouse(100, 700, -1);
    EXPECT_TRUE(Is(DrawGame(), 512, 384, kView));
    Press(720, 120);
    Tick(20);
    ASSERT_EQ(game_->GetMinigame(), nullptr);

    ASSERT_TRUE(OpenPuzzle("actionMgFinal('bonus', 'b01', 1000)"));
    Tick(20);
    pixels = DrawGame();
    EXPECT_TRUE(Is(pixels, 983, 40, kHostingGlass)) << "the bonus offers no help page";
    game_->doTip();
    EXPECT_FALSE(Is(DrawGame(), 512, 384, kHelp));
    Press(720, 120);
    Tick(20);
    EXPECT_EQ(game_->GetMinigame(), nullptr) << "the press after the hint request ends the bonus";
}

// A taken piece counts in the same unsaved change that hides its picture, so the minute's commit during its flight
// keeps both for a game started again after a kill; and its flight goes on to the panel over a puzzle opened
// meanwhile, without counting it twice.
TEST_F(HostingGlTest, APieceTakenBeforeACommitIsInTheCommittedCountAndItsFlightLandsOverAPuzzle) {
    const std::string file = UserFolder() + "/prefsdb.dat";
    // What a game started on the player's file after a kill finds: the piece's count and the square's state, each
    // restored as the game restores them.
    const auto afterAKill = [&file] {
        Brassmoor::PlayerManager* running = Brassmoor::gPlayerManager;
        std::pair<int, bool> found;
        {
            PlayerScope restarted(std::make_unique<TS50::TPrefsDB>(false, file.c_str()));
            found.first = Brassmoor::GameItems(*restarted.Prefs()).GetItemCount("p");
            found.second = Brassmoor::LevelImages("levels/12").logicImageVisible("square");
        }
        Brassmoor::gPlayerManager = running;
        return found;
    };
    struct Case {
        const char* what;
        const char* opener;  // run by the scene's logic just after the take; "" for none
    };
    const Case cases[] = {
        {"no puzzle", ""},
        {"a lock opened during the flight", "actionMgTestLock('lock')"},
        {"a peep view opened during the flight", "actionMgSpy('spy')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SceneLua("actionImageShow('square', true)"));
        game_->GetItems()->actionItemSub("p");
        Press(150, 150);
        ASSERT_FALSE(game_->GetImages()->logicImageVisible("square"));
        ASSERT_TRUE(OpenPuzzle(c.opener) || !*c.opener);
        EXPECT_EQ(game_->GetMinigame() != nullptr, *c.opener != '\0');
        Tick(TGame::kCommitMs);
        const Brassmoor::FlyingItems& flying = *game_->GetLogic()->GetFlyingItems();
        ASSERT_EQ(flying.GetFlights().size(), 1u) << "the commit came during the flight";
        EXPECT_EQ(afterAKill(), std::make_pair(1, false));

        for (int i = 0; i < 60 && !flying.GetFlights().empty(); ++i) {
            Tick(20);
            DrawGame();
        }
        EXPECT_TRUE(flying.GetFlights().empty()) << "landed";
        EXPECT_EQ(game_->GetMinigame() != nullptr, *c.opener != '\0') << "the puzzle still open";
        EXPECT_EQ(game_->GetItems()->GetItemCount("p"), 1);
        if (game_->GetMinigame()) {
            Press(720, 120);
            Tick(20);
            ASSERT_EQ(game_->GetMinigame(), nullptr);
        }
        EXPECT_EQ(game_->GetItems()->GetItemCount("p"), 1) << "the puzzle's close adds nothing";
    }
}

}  // namespace
}  // namespace game_test
