/*
 * Steers a ship through a scrolling grid of cells, and supplies the horizontal game's course and
 * dock clearing. A subclass constructor calls Begin, which checks the pictures, loads the course
 * and adds the buttons. Update then drives the states from countdown to running, and on to
 * finished, or to crashed and back to the countdown. Collision, drawing and firing share scroll,
 * which First turns into the first visible line; when it reaches Limit the puzzle is solved. Once
 * broken is set, Update and Draw leave the course alone.
 */
#include "game/minigames/minigamezx.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/base/debuglog.h"
#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"
#include "game/minigames/puzzledatafile.h"
#include "game/minigames/puzzlepoints.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

// Indexed by cell value; 0 has no texture because empty cells are not drawn.
const char* const kCellNames[9] = {nullptr, "water", "wall", "marine0", "marine1", "marine2", "kit", "dock", "fin"};
constexpr int kCrashTicks = 20;  // the crash timer rises 0.05 a tick to 1
constexpr int kRunTick = 200;    // the countdown's length

// The countdown's pictures: each shown with the start sound, then hidden.
struct StartCue {
    int tick;
    const char* picture;
    bool shown;
};
constexpr StartCue kStartCues[] = {{50, "start1", true},   {95, "start1", false}, {100, "start2", true},
                                   {145, "start2", false}, {150, "start3", true}, {195, "start3", false}};

// At 0.025 lines a tick, one line takes 40 ticks. Positions grow down the screen here, so upStep
// is -1: "bup" takes the ship from 4 to 3.
const MinigameShipGame::Layout kHorizontal = {10, 15, 1, 4, 0.025f, -1, false, "qen/mgzx/"};

}  // namespace

MinigameShipGame::MinigameShipGame(const TString& folder, const Layout& shape) : MinigameBase(folder), layout(shape) {
    smallFrame = false;
    showInventory = false;
    for (int v = 1; v <= 8; ++v)
        cellTextures[static_cast<std::size_t>(v)] =
            TS50::TTexture::Get(TString(layout.textures) + kCellNames[v], TS50::TAssetNameSource::kData);
    shipTexture = TS50::TTexture::Get(TString(layout.textures) + "ship", TS50::TAssetNameSource::kData);
    crashTexture = TS50::TTexture::Get(TString(layout.textures) + "shipcrash", TS50::TAssetNameSource::kData);
    shipPosition = layout.shipStart;
}

MinigameShipGame::~MinigameShipGame() = default;

void MinigameShipGame::Begin() {
    bool ok = true;
    monitor = RequirePicture(*images, "monitor", ok);
    for (const char* name : {"start1", "start2", "start3"}) RequirePicture(*images, name, ok);
    if (!ok) {
        broken = true;
        Fail("the pictures \"monitor\" and \"start1\" to \"start3\" are missing");
        return;
    }
    // Reaches the pure virtual ReadCourse, so Begin has to be called from the subclass's
    // constructor; while the base constructor runs there is no override to call.
    if (!LoadCourse()) {
        broken = true;
        return;
    }
    images->actionAnimationAdd("monitor");
    for (const char* button : {"bup", "bdown", "bfire"}) images->AddButton(button, this);
}

bool MinigameShipGame::LoadCourse() {
    course.clear();
    if (!ReadCourse(course) || course.empty()) {
        Fail("the course is missing or damaged");
        return false;
    }
    const std::size_t cells = static_cast<std::size_t>(layout.cellsPerLine);
    if (course.size() % cells != 0) {
        TS50::DebugOut(TString::Format("Minigame %s: the course ends in a part line of %d cells, left out", dir,
                                       static_cast<int>(course.size() % cells)));
        // With ten cells a line, 153 cells become 150, which is 15 lines. Cell relies on whole
        // lines.
        course.resize(course.size() - course.size() % cells);
    }
    lineCount = static_cast<int>(course.size() / cells);
    // Keeps Limit from going negative, so First plus the screen's lines stays inside the course.
    if (lineCount < layout.linesOnScreen) {
        Fail(TString::Format("the course has %d lines, fewer than the %d on the screen", lineCount,
                             layout.linesOnScreen));
        return false;
    }
    int walls = 0;
    // Draw uses the value as an index into the nine cellTextures, so nothing above 8 may remain.
    // Negative values stay, and Draw maps them itself.
    for (int& cell : course) {
        if (cell > kFinish) {
            cell = kWall;
            ++walls;
        }
    }
    if (walls)
        TS50::DebugOut(TString::Format("Minigame %s: %d course cells above %d count as walls", dir, walls, kFinish));
    return true;
}

void MinigameShipGame::LogOnce(bool& logged, const TString& what) {
    if (logged) return;
    logged = true;
    TS50::DebugOut(TString::Format("Minigame %s: %s", dir, what));
}

int MinigameShipGame::First() const { return std::max(0, std::min(static_cast<int>(scroll), Limit())); }

void MinigameShipGame::OnButton(TString name) {
    MinigameBase::OnButton(name);
    if (broken || state != kRunning || static_cast<int>(scroll) >= Limit()) return;
    const bool up = name == "bup";
    if (up || name == "bdown") {
        const int next = shipPosition + (up ? layout.upStep : -layout.upStep);
        // The cells lie in one flat list, so a position of -1 or cellsPerLine would reach into a
        // neighbouring line.
        if (next < 0 || next >= layout.cellsPerLine) {
            LogOnce(loggedEdge, "the ship stays inside its line where the course leaves the edge open");
            return;
        }
        shipPosition = next;
        PlayGameSound("sfxMgZxBut");
    } else if (name == "bfire" && CanFire()) {
        Fire();
    }
}

void MinigameShipGame::ShowStart(const char* name, bool shown) {
    if (LevelImages::Image* picture = images->LookupImage(name)) picture->SetShown(shown);
    if (shown) PlayGameSound("sfxMgZxStart");
}

void MinigameShipGame::Update() {
    if (broken) {
        images->Update();
        return;
    }
    // Kits move before the collision test, so one that moves onto the ship crashes it in the same
    // tick.
    BeginTick();
    // After a shot that hit, flash counts from -50 up to 0, where the blinking docks become
    // kCleared.
    if (flash < 0) ++flash;
    if (flash == 0) std::replace(course.begin(), course.end(), kClearing, kCleared);
    // Once the end is reached the run is over: the ship's cell no longer matters.
    if (state != kCrashed && state != kFinished) {
        const int value = Cell(ShipCellLine(), shipPosition);
        // Values of 1 and below can be passed, so a dock marked kClearing stops blocking from the
        // moment of the shot.
        if (value > 1 && value != kFinish) {
            PlayGameSound("sfxMgZxCrash");
            state = kCrashed;
        }
    }
    ++countdown;
    for (const StartCue& cue : kStartCues)
        if (countdown == cue.tick) ShowStart(cue.picture, cue.shown);
    if (countdown == kRunTick && state == kCountdown) state = kRunning;
    if (state == kRunning) {
        RunningTick();
        scroll += layout.speed;
        const float frac = scroll - std::floor(scroll);
        if (frac <= 0.05f) PlayGameSound("sfxMgZxMove");
        if (static_cast<int>(scroll) < Limit()) {
            // The ship is hidden for the last fifth of each line; where HideKit is true, the kits
            // blink along with it.
            shipShown = frac <= 0.8f;
        } else {
            shipShown = true;
            state = kFinished;
            SetDone(true);
        }
    } else if (state == kCrashed) {
        shipShown = !shipShown;
        if (++crashTicks >= kCrashTicks) {
            state = kCountdown;
            crashTicks = 0;
            countdown = 0;
            scroll = 0.0f;
            shipPosition = layout.shipStart;
            Restart();
            // Restart may reload the course, so it comes first. kCleared is kept apart from plain
            // water so that this step can tell former docks.
            std::replace(course.begin(), course.end(), kCleared, kDock);
        }
    }
    images->Update();
}

bool MinigameShipGame::IsSolved() { return !broken && static_cast<int>(scroll) >= Limit(); }

TVec2 MinigameShipGame::CellPlace(int line, int position) const {
    const int across = layout.vertical ? position : line, down = layout.vertical ? line : position;
    return TVec2(static_cast<float>(229 + 40 * across), static_cast<float>(115 + 40 * down));
}

void MinigameShipGame::Draw() {
    images->DrawImages();
    if (!broken && state != kCountdown) {
        TVec2 shake;
        if (state == kCrashed) {
            // One offset of -2 to 2 on each axis serves the whole frame, so the course shakes as
            // one block while the ship is drawn without it.
            const float a = static_cast<float>(std::rand() % 5 - 2), b = static_cast<float>(std::rand() % 5 - 2);
            shake = layout.vertical ? TVec2(b, a) : TVec2(a, b);
        }
        const int first = First();
        for (int l = 0; l < layout.linesOnScreen; ++l) {
            for (int k = 0; k < layout.cellsPerLine; ++k) {
                const int v = Cell(first + l, k);
                int look = v;
                if (v == kKit && HideKit() && !shipShown) look = 1;
                // The remainder of a negative number is zero or negative: a flash of -47 gives -7
                // and shows the dock, -43 gives -3 and shows water. The dock thus blinks, five
                // ticks each way.
                if (v < 0) look = v == kClearing && flash % 10 <= -5 ? kDock : 1;
                if (look <= 0) continue;
                const std::shared_ptr<TS50::TTexture>& texture = cellTextures[static_cast<std::size_t>(look)];
                const TVec2 at = TS50::Vec2Add(CellPlace(l, k), shake);
                if (texture) texture->DrawSprite(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
            }
        }
    }
    if (!broken && shipShown && state != kCountdown) {
        const std::shared_ptr<TS50::TTexture>& texture = state == kCrashed ? crashTexture : shipTexture;
        const TVec2 at = CellPlace(layout.shipLine, shipPosition);
        if (texture) texture->DrawSprite(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
    }
    if (monitor && monitor->texture) monitor->texture->DrawSprite(monitor->pos.x, monitor->pos.y, 1.0f, 1.0f, 0.0f, 0);
    images->DrawAnimations();
    MinigameBase::Draw();
}

MinigameShipGame::View MinigameShipGame::GetView() const {
    View view;
    // Points at the live course, so the view must not outlive the game and shows later changes to
    // the cells.
    view.course = &course;
    view.layout = layout;
    view.lineCount = lineCount;
    view.scroll = scroll;
    view.first = broken ? 0 : First();
    view.state = state;
    view.shipPosition = shipPosition;
    view.canFire = CanFire();
    const struct {
        const char* name;
        TVec2* point;
    } buttons[] = {{"bup", &view.up}, {"bdown", &view.down}, {"bfire", &view.fire}};
    for (const auto& button : buttons) {
        int x = 0, y = 0;
        if (FindImageHitPoint(*images, button.name, false, x, y))
            *button.point = TVec2(static_cast<float>(x), static_cast<float>(y));
    }
    view.done = done;
    view.broken = broken;
    return view;
}

MinigameZX::MinigameZX(const TString& folder) : MinigameShipGame(folder, kHorizontal) { Begin(); }

bool MinigameZX::ReadCourse(std::vector<int>& values) {
    return RunPuzzleDataFile(dir + "/level.lua", "a", [&](const std::vector<double>& args) {
        for (std::size_t i = 0; i < 5; ++i) {
            // Each call adds exactly five cells: a(1, 2) gives 1, 2, 0, 0, 0, and arguments past
            // the fifth are ignored, so the lines stay aligned.
            const double arg = i < args.size() ? args[i] : 0.0;
            // Truncated toward zero; far-out numbers are kept in a range that cannot overflow and still reads as
            // what they are (a wall or water).
            values.push_back(std::isnan(arg) ? 0 : static_cast<int>(std::max(-1000.0, std::min(1000.0, arg))));
        }
    });
}

void MinigameZX::Fire() {
    PlayGameSound("sfxMgZxDock");
    const int first = First();
    bool cleared = false;
    for (int line = first; line < first + layout.linesOnScreen; ++line) {
        for (int k = 0; k < layout.cellsPerLine; ++k) {
            int& cell = Cell(line, k);
            if (cell == kDock) {
                cell = kClearing;
                cleared = true;
            }
        }
    }
    // A shot that finds no dock on the screen leaves a blink already under way as it is.
    if (cleared) flash = -50;
}

std::unique_ptr<MinigameBase> NewMinigameZX(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigameZX>(dir);
}

}  // namespace Brassmoor
