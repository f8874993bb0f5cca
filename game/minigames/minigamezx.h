#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace TS50 {
class TTexture;
}

namespace Brassmoor {

// The small arcade game on a monitor that two puzzles show: a ship travels through a scrolling course of water,
// walls, sea creatures, kits and docks, steered with the set's buttons "bup" and "bdown". After a countdown of the
// pictures "start1" to "start3" the course scrolls at a constant speed; touching an obstacle crashes the ship, and
// after a short crash the run starts again from the beginning. Reaching the end of the course solves it. Big frame,
// no inventory panel.
//
// The course is a flat list of cells cut into lines (a screen column for the horizontal game, a screen row for the
// vertical one): 0 empty, 1 water, 2 wall, 3-5 sea creatures, 6 kit, 7 dock, 8 finish, -7 a dock being cleared,
// -8 a cleared dock, other negatives water. Cells are drawn from the textures "water", "wall", "marine0" to
// "marine2", "kit", "dock" and "fin" of the class's texture folder, the ship from "ship" and "shipcrash", under the
// picture "monitor" (drawn over the course).
//
// What the course cannot be trusted to keep, the game keeps: the ship stays inside its line (a press toward the
// edge is refused), cells above 8 count as walls, and a course with fewer lines than the screen shows is refused
// (logged, closed unsolved), as is a set without its pictures. Each is logged once.
class MinigameShipGame : public MinigameBase {
public:
    static constexpr int kCountdown = -1, kRunning = 0, kCrashed = 1, kFinished = 2;
    static constexpr int kWall = 2, kKit = 6, kDock = 7, kFinish = 8, kClearing = -7, kCleared = -8;

    // The shape of one game.
    struct Layout {
        int cellsPerLine;
        int linesOnScreen;
        int shipLine;          // the ship's screen line
        int shipStart;         // its position in the line at every start
        float speed;           // lines per tick
        int upStep;            // what "bup" adds to the position ("bdown" the opposite)
        bool vertical;         // lines are screen rows
        const char* textures;  // "qen/mgzx/"
    };

    // What a player sees, for the solver: the course, how far it has scrolled, the ship, and where the buttons are.
    struct View {
        const std::vector<int>* course = nullptr;
        Layout layout{};
        int lineCount = 0;
        float scroll = 0.0f;
        int first = 0;  // the first line on the screen
        int state = kCountdown;
        int shipPosition = 0;
        bool canFire = false;
        TS50::TVec2 up, down, fire;  // points that hit the buttons
        bool done = false;
        bool broken = false;
    };

    MinigameShipGame(const TS50::TString& dir, const Layout& layout);
    ~MinigameShipGame() override;

    void OnButton(TS50::TString name) override;
    void Draw() override;
    void Update() override;
    bool IsSolved() override;

    View GetView() const;
    const std::vector<int>& GetCourse() const { return course; }
    int GetState() const { return state; }
    float GetScroll() const { return scroll; }
    int GetShipPosition() const { return shipPosition; }
    bool IsShipShown() const { return shipShown; }

protected:
    // Reads the course into values; false when there is none to read.
    virtual bool ReadCourse(std::vector<int>& values) = 0;
    // The course as read, checked: cut into whole lines, cells above 8 made walls. False (logged) when it is
    // shorter than the screen.
    bool LoadCourse();
    // The rest of the construction, once the subclass can read its course: the course, the monitor's animation and
    // the buttons; a course that cannot be played fails the puzzle.
    void Begin();
    virtual bool CanFire() const { return false; }
    virtual void Fire() {}
    // Start of a tick, before anything else (the vertical game's kits).
    virtual void BeginTick() {}
    // One running tick, before the scroll moves.
    virtual void RunningTick() {}
    // The run starts again after a crash; the course is put back first.
    virtual void Restart() {}
    // Whether a kit cell is drawn as water.
    virtual bool HideKit() const { return false; }
    // The line of the ship's cell.
    virtual int ShipCellLine() const { return First() + layout.shipLine; }
    int First() const;
    int Limit() const { return lineCount - layout.linesOnScreen; }
    int& Cell(int line, int position) {
        return course[static_cast<std::size_t>(line) * static_cast<std::size_t>(layout.cellsPerLine) +
                      static_cast<std::size_t>(position)];
    }
    // A log line the first time only.
    void LogOnce(bool& logged, const TS50::TString& what);

    const Layout layout;
    int state = kCountdown;
    std::array<std::shared_ptr<TS50::TTexture>, 9> cellTextures;
    std::shared_ptr<TS50::TTexture> shipTexture, crashTexture;
    LevelImages::Image* monitor = nullptr;
    int countdown = 0;
    int flash = 0;
    std::vector<int> course;
    int lineCount = 0;
    float scroll = 0.0f;
    int crashTicks = 0;
    int shipPosition = 0;
    bool shipShown = false;
    bool broken = false;

private:
    // Shows (with the start sound) or hides a countdown picture at once.
    void ShowStart(const char* name, bool shown);
    TS50::TVec2 CellPlace(int line, int position) const;

    bool loggedEdge = false;
};

// The horizontal game of scene 21: its course comes from the folder's "level.lua" (calls a(c1, ..., c5), two per
// line of ten cells), and "bfire" clears the docks on the screen.
class MinigameZX : public MinigameShipGame {
public:
    explicit MinigameZX(const TS50::TString& dir);

protected:
    bool ReadCourse(std::vector<int>& values) override;
    bool CanFire() const override { return true; }
    void Fire() override;
};

std::unique_ptr<MinigameBase> NewMinigameZX(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
