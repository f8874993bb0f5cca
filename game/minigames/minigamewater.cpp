/*
 * Simulates water running through a board of turnable pipes. Each click changes one tile's
 * rotation and then Flow works everything out anew: it clears the fill marks and leaks, lets water
 * in at the left, and spreads it in waves through Enqueue, PassOn and Accepts. Accepts both
 * answers whether a tile takes the water and records a leak where it does not. Draw shows the
 * result, with the turning of a tile as mere animation on top of a rotation that already counts.
 */
#include "game/minigames/minigamewater.h"

#include <cstdlib>

#include "core/base/numbers.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "game/effects/fxsprite.h"
#include "game/minigames/puzzledata.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

constexpr float kEdge = 38.0f;  // from a tile's centre to where its open end leaks
constexpr int kVariants[4] = {4, 3, 4, 5};
constexpr const char* kFolder = "qen/mgwater/";

// Rows top to bottom, columns left to right.
constexpr int kLayout[MinigameWater::kRows][MinigameWater::kColumns] = {
    {0, 1, 0, 0, 0, 0, 2, -1}, {0, 1, 3, 0, 1, 1, 0, 0}, {0, 0, 2, 0, 3, 3, 0, 0}, {2, 0, 2, 0, 2, 3, 2, 2},
    {0, 0, 2, 0, 2, 0, 2, 2},  {3, 0, 2, 2, 0, 2, 3, 2}, {0, 1, 0, 0, 1, 0, 0, 0},
};

// The openings of each kind by rotation, in the order water is passed on through them; -1 ends a list.
constexpr int kR = MinigameWater::kRight, kB = MinigameWater::kBottom, kL = MinigameWater::kLeft,
              kT = MinigameWater::kTop;
// Each step of rotation moves the openings a quarter clockwise: the outlet opens at the bottom,
// then left, top and right. The lists below follow the same rule.
constexpr int kOutletOpenings[4][5] = {{kB, -1}, {kL, -1}, {kT, -1}, {kR, -1}};
constexpr int kOpenings[4][4][5] = {
    {{kR, kB, -1}, {kL, kB, -1}, {kL, kT, -1}, {kR, kT, -1}},
    {{kT, kB, -1}, {kL, kR, -1}, {kT, kB, -1}, {kL, kR, -1}},
    {{kR, kT, kB, -1}, {kL, kR, kB, -1}, {kL, kT, kB, -1}, {kL, kR, kT, -1}},
    {{kL, kR, kT, kB, -1}, {kL, kR, kT, kB, -1}, {kL, kR, kT, kB, -1}, {kL, kR, kT, kB, -1}},
};

// The outlet's kind is -1 and cannot index kOpenings, so it has a table of its own. Masking with 3
// keeps the rotation within 0 to 3.
const int* OpeningList(int kind, int rotation) {
    return kind == MinigameWater::kOutlet ? kOutletOpenings[rotation & 3] : kOpenings[kind][rotation & 3];
}

// Column and row steps, indexed by direction: right, bottom, left, top. The opposite of a side is
// (side + 2) % 4.
constexpr int kStepX[4] = {1, 0, -1, 0};
constexpr int kStepY[4] = {0, 1, 0, -1};

}  // namespace

int MinigameWater::LayoutKind(int column, int row) { return kLayout[row][column]; }

// An elbow at rotation 1 opens left and bottom, which gives (1 << 2) | (1 << 1) = 6.
int MinigameWater::Openings(int kind, int rotation) {
    int bits = 0;
    for (const int* side = OpeningList(kind, rotation); *side >= 0; ++side) bits |= 1 << *side;
    return bits;
}

int MinigameWater::TileAt(int x, int y) {
    // The board starts 40 pixels left of and above tile (0, 0)'s centre; points before it belong to no tile, also
    // those that a division truncating toward zero would put into the first column or row.
    const int dx = x - 228 + 40, dy = y - 140 + 40;
    // Column 0 takes x from 188 to 268, and 269 is the first pixel of column 1. At x = 836 dx is
    // 648 and the column 8, which is off the board.
    if (dx < 0 || dy < 0) return -1;
    const int column = dx / 81, row = dy / 81;
    if (column >= kColumns || row >= kRows) return -1;
    return At(column, row);
}

MinigameWater::MinigameWater(const TString& folder, const std::function<int()>& random) : MinigameBase(folder) {
    // This puzzle takes the pointer before its frame does.
    puzzleFirst = true;
    smallFrame = false;
    showInventory = false;
    bool ok = true;
    for (int i = 1; i <= 4; ++i) RequirePicture(*images, TString::Format("water%d", i), ok);
    if (!ok) {
        broken = true;
        Fail("the pictures \"water1\" to \"water4\" are missing");
        return;
    }
    // The names are entered first without textures; the loop further down loads one for each key.
    // Variants count from 1 in the names but from 0 in the tiles, and a final "f" marks the filled
    // look.
    for (const char* outlet : {"t0", "t0f"}) textures[outlet] = nullptr;
    for (int kind = 0; kind < 4; ++kind) {
        for (int variant = 1; variant <= kVariants[kind]; ++variant) {
            textures[TString::Format("t%d_%d", kind + 1, variant)] = nullptr;
            textures[TString::Format("t%d_%df", kind + 1, variant)] = nullptr;
        }
    }
    for (auto& texture : textures)
        texture.second = TS50::TTexture::Get(TString(kFolder) + texture.first, TS50::TAssetNameSource::kData);
    drop = CreateFxSprite(1, "fx/drop.lua");

    const std::function<int()> draw = random ? random : [] { return std::rand(); };
    // The second remainder keeps the result in range for a negative draw too: -1 with a count of 4
    // gives -1, then 3.
    const auto next = [&](int count) { return (draw() % count + count) % count; };
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kRows; ++row) {
            Tile& tile = tiles[static_cast<std::size_t>(At(column, row))];
            tile.kind = kLayout[row][column];
            // Tiles are drawn column by column, rotation before variant, and the outlet draws no
            // variant. A given generator yields the same board only while this order stays.
            tile.rotation = next(4);
            tile.turn = 100;
            tile.variant = tile.kind == kOutlet ? 0 : next(kVariants[tile.kind]);
        }
    }
    // Fills the board before the first click, so that water and leaks show from the start.
    Flow();
}

MinigameWater::~MinigameWater() = default;

TVec2 MinigameWater::Centre(int column, int row) const {
    return TVec2(origin.x + kCell * static_cast<float>(column), origin.y + kCell * static_cast<float>(row));
}

// The side is the one the water enters by, seen from the tile at (column, row), which may lie off
// the board. A leak is put 38 pixels from that tile's centre towards the source: for water refused
// by the left side of tile (1, 0), x = 228.5 + 81 - 38 = 271.5.
bool MinigameWater::Accepts(int column, int row, int side) {
    const TVec2 q = TS50::Vec2Add(
        Centre(column, row), TVec2(kEdge * static_cast<float>(kStepX[side]), kEdge * static_cast<float>(kStepY[side])));
    if (column < 0 || column >= kColumns) {
        // Beside the board, rows 2 to 5 let water out without a leak; rows 0, 1 and 6 leak. Either
        // way no tile takes the water.
        if (row <= 1 || row == 6) leaks.push_back(q);
        return false;
    }
    if (row < 0 || row >= kRows) {
        leaks.push_back(q);
        return false;
    }
    const Tile& tile = tiles[static_cast<std::size_t>(At(column, row))];
    if (Openings(tile.kind, tile.rotation) & (1 << side)) return true;
    leaks.push_back(q);
    return false;
}

void MinigameWater::Enqueue(int column, int row) {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return;
    Tile& tile = tiles[static_cast<std::size_t>(At(column, row))];
    if (tile.visited) return;
    queue.emplace_back(column, row);
    // Marked on entering the queue, not on leaving it, so two neighbours in one wave cannot add
    // the tile twice and loops of pipes come to an end.
    tile.visited = true;
    tile.filled = true;
}

void MinigameWater::PassOn(int column, int row) {
    const Tile& tile = tiles[static_cast<std::size_t>(At(column, row))];
    // Water ends here: the outlet's one opening is the one it came in by.
    if (tile.kind == kOutlet) return;
    for (const int* side = OpeningList(tile.kind, tile.rotation); *side >= 0; ++side) {
        const int nc = column + kStepX[*side], nr = row + kStepY[*side];
        const bool onBoard = nc >= 0 && nc < kColumns && nr >= 0 && nr < kRows;
        // Accepts is asked first, also for tiles already visited, because it records the leaks.
        // Testing visited before it would miss an open end that meets the closed side of a filled
        // tile. The tile indexing is reached only for a place on the board.
        if (Accepts(nc, nr, (*side + 2) % 4) && onBoard && !tiles[static_cast<std::size_t>(At(nc, nr))].visited)
            Enqueue(nc, nr);
    }
}

void MinigameWater::Flow() {
    leaks.clear();
    for (Tile& tile : tiles) tile.filled = tile.visited = false;
    queue.clear();
    for (int row = 2; row <= 5; ++row) {
        const Tile& tile = tiles[static_cast<std::size_t>(At(0, row))];
        // A tile in column 0 that is closed to the left refuses the supply, and the leak shows at
        // its left edge.
        if (Openings(tile.kind, tile.rotation) & (1 << kLeft))
            Enqueue(0, row);
        else
            leaks.push_back(TS50::Vec2Add(Centre(0, row), TVec2(-kEdge, 0.0f)));
    }
    while (!queue.empty()) {
        // The wave is moved to frontier because PassOn appends to queue, which could invalidate a
        // loop running over queue itself.
        frontier.swap(queue);
        queue.clear();
        for (const auto& tile : frontier) PassOn(tile.first, tile.second);
        frontier.clear();
    }
    // A network without leaks that drains off the board's side never reaches the outlet; it is not solved.
    if (leaks.empty() && tiles[static_cast<std::size_t>(At(kOutletColumn, kOutletRow))].filled) {
        // Nothing here resets this flag, and OnPress ignores clicks once it is set, so the solved
        // board stays as it is.
        solved = true;
        if (!done) SetDone(true);
        for (int i = 1; i <= 4; ++i)
            if (LevelImages::Image* water = images->LookupImage(TString::Format("water%d", i))) water->visible = true;
    }
}

bool MinigameWater::OnPress(int x, int y) {
    if (!broken && !solved) {
        const int at = TileAt(x, y);
        if (at >= 0 && tiles[static_cast<std::size_t>(at)].kind != kCross) {
            Tile& tile = tiles[static_cast<std::size_t>(at)];
            tile.rotation = (tile.rotation + 1) % 4;
            // The rotation has already changed, so Flow sees the new position while Draw still
            // starts from the old one.
            tile.turn = 0;
            Flow();
            PlayGameSound("sfxMgWater");
        }
    }
    return true;
}

void MinigameWater::Update() {
    // Steps of 25 bring a turn to its end in four updates.
    for (Tile& tile : tiles)
        if (tile.turn < 100) tile.turn += 25;
    images->Update();
}

// Looks up with find, since the map's index operator would add an empty entry for an unknown name.
std::shared_ptr<TS50::TTexture> MinigameWater::Texture(const TString& name) {
    const auto found = textures.find(name);
    return found == textures.end() ? nullptr : found->second;
}

void MinigameWater::Draw() {
    images->DrawAll();
    if (!broken) {
        if (drop && TS50::GetRendererData()) {
            for (const TVec2& leak : leaks) {
                // One drop effect serves all leaks, so it is moved to each place before it is
                // drawn there.
                drop->spec = TS50::TDrawSpec(leak, 1.0f, 1.0f, 0);
                drop->Draw(TS50::TDrawSpec(TVec2(), 1.0f, 1.0f, 0), -1);
            }
        }
        for (int column = 0; column < kColumns; ++column) {
            for (int row = 0; row < kRows; ++row) {
                const Tile& tile = tiles[static_cast<std::size_t>(At(column, row))];
                // The outlet shows the water as soon as it arrives, also while a leak elsewhere keeps the board
                // unsolved: a dry outlet would say that the pipe open into it does not reach it.
                const TString name = tile.kind == kOutlet ? TString(tile.filled ? "t0f" : "t0")
                                                          : TString::Format("t%d_%d%s", tile.kind + 1, tile.variant + 1,
                                                                            tile.filled ? "f" : "");
                const std::shared_ptr<TS50::TTexture> texture = Texture(name);
                if (!texture) continue;
                float angle = static_cast<float>(tile.rotation) * TS50::kPi / 2.0f;
                // At turn 0 this takes off a full quarter and shows the old position; at 25 it
                // still takes off 67.5 degrees. After rotation 3 wraps to 0 the angle starts at
                // -90 degrees, which looks the same as 270.
                if (tile.turn < 100) angle -= static_cast<float>(100 - tile.turn) * TS50::kPi / 200.0f;
                const TVec2 centre = Centre(column, row);
                texture->DrawSprite(centre.x, centre.y, 1.0f, 1.0f, angle, 0);
            }
        }
    }
    MinigameBase::Draw();
}

MinigameWater::View MinigameWater::GetView() const {
    View view;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        view.kinds[i] = tiles[i].kind;
        view.rotations[i] = tiles[i].rotation;
    }
    view.origin = origin;
    view.leaks = static_cast<int>(leaks.size());
    view.outletFilled = tiles[static_cast<std::size_t>(At(kOutletColumn, kOutletRow))].filled;
    view.done = done;
    view.broken = broken;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameWater(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigameWater>(dir);
}

}  // namespace Brassmoor
