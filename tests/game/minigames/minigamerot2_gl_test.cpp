#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/minigames/minigamerot2.h"
#include "game/walk/solver.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/game/minigames/solverloop.h"

namespace sample_test {
namespace {

using Brassmoor::MinigameRot2;
using PuzzleRot2Test = PuzzleSampleTest;

// Per part (in part order): its place in half pixels, its group and its wheel.
using Arrangement = std::vector<std::tuple<int, int, int, int>>;

Arrangement Arrange(const MinigameRot2::Parts& parts) {
    Arrangement arrangement;
    for (const MinigameRot2::Part& part : parts) {
        const TS50::TVec2 at = MinigameRot2::Position(part);
        arrangement.emplace_back(static_cast<int>(std::lround(2.0f * at.x)), static_cast<int>(std::lround(2.0f * at.y)),
                                 part.group, part.wheel);
    }
    return arrangement;
}

bool EachPartOnAHomeOfItsGroup(const MinigameRot2::Parts& parts) {
    for (const MinigameRot2::Part& part : parts) {
        const TS50::TVec2 at = MinigameRot2::Position(part);
        const bool onHome = std::any_of(parts.begin(), parts.end(), [&](const MinigameRot2::Part& other) {
            return other.group == part.group && TS50::Vec2Sub(at, other.home).LengthSquared() <= 1.0f;
        });
        if (!onHome) return false;
    }
    return true;
}

// The arrangement with parts of one group standing in for each other.
Arrangement Sorted(Arrangement arrangement) {
    std::sort(arrangement.begin(), arrangement.end());
    return arrangement;
}

// "34rot": the parts are drawn turned at their places, the map is scrambled at the start, half-way through a turn
// the turning wheel's parts stand between cells, and once solved only the finished map shows.
TEST_F(PuzzleRot2Test, TheMapDrawsItsTurnedPartsThenTheFinishedMap) {
    auto puzzle = Open("MinigameRot2", "34rot");
    ASSERT_NE(puzzle, nullptr);
    auto& map = dynamic_cast<MinigameRot2&>(*puzzle);
    ASSERT_FALSE(map.closeRequested);
    puzzle->LoadPicturesNow();

    // Where part i's key pixel is drawn: its place turned back by what is left of its turn, the key offset turned
    // with the part.
    const auto keyOf = [&](int i, int& x, int& y) {
        const MinigameRot2::Part part = map.GetView().parts[i];
        const PictureRecord& record = Record("levels/34rot/p" + std::to_string(i + 1));
        const float dx = record.keyX - (record.x + record.w / 2.0f), dy = record.keyY - (record.y + record.h / 2.0f);
        const float back = -part.remainder * 3.1415927f / 180.0f,
                    a = (part.angle - part.remainder) * 3.1415927f / 180.0f;
        const TS50::TVec2 c = MinigameRot2::Centre(part.wheel);
        const float ox = part.offset.x * std::cos(back) - part.offset.y * std::sin(back);
        const float oy = part.offset.x * std::sin(back) + part.offset.y * std::cos(back);
        x = static_cast<int>(std::lround(c.x + ox + dx * std::cos(a) - dy * std::sin(a)));
        y = static_cast<int>(std::lround(c.y + oy + dx * std::sin(a) + dy * std::cos(a)));
        return record.name;
    };
    const auto showsParts = [&](const std::vector<std::uint32_t>& frame) {
        for (int i = 0; i < MinigameRot2::kParts; ++i) {
            int x = 0, y = 0;
            const std::string name = keyOf(i, x, y);
            EXPECT_TRUE(Shows(frame, x, y, name)) << "angle " << map.GetView().parts[i].angle;
        }
    };

    Tick(map);
    std::vector<std::uint32_t> frame = Draw(map);
    Keep(frame, "34rot_start");
    showsParts(frame);
    int misplaced = 0;
    for (const MinigameRot2::Part& part : map.GetView().parts)
        misplaced += TS50::Vec2Sub(MinigameRot2::Position(part), part.home).LengthSquared() > 1.0f;
    EXPECT_GE(misplaced, 8) << "scrambled";

    map.OnMouseDown(300, 313);
    map.OnMouseUp(300, 313);
    Tick(map, 9);
    frame = Draw(map);
    Keep(frame, "34rot_turning");
    const MinigameRot2::View half = map.GetView();
    ASSERT_EQ(half.parts[4].wheel, 1);
    ASSERT_EQ(half.parts[4].remainder, 90.0f);
    int x = 0, y = 0;
    keyOf(4, x, y);
    EXPECT_LT(std::abs(x - 515) + std::abs(y - 238), 40) << "p5 half-way from (365, 238.5) to (515, 388.5)";
    showsParts(frame);
    Tick(map, 9);

    auto solver = Brassmoor::MakeSolver("MinigameRot2", SampleClues());
    ASSERT_NE(solver, nullptr);
    EXPECT_GT(game_test::RunSolver(map, *solver, [&] { Tick(map); }), 0);
    EXPECT_TRUE(map.IsDone());
    Tick(map, 25);
    frame = Draw(map);
    Keep(frame, "34rot_solved");
    const PictureRecord& fin = Record("levels/34rot/fin");
    EXPECT_TRUE(Shows(frame, fin.keyX, fin.keyY, fin.name));
    EXPECT_EQ(PuzzleErrors(), std::vector<std::string>{}) << Lines(PuzzleErrors());
}

// Over every arrangement the turns can reach on the generated map: each turn is undone by turning the same wheel
// on (so the finished map stays reachable from all of them), and the groups' summed places match their homes
// only when every part stands on a home of its group.
TEST_F(PuzzleRot2Test, EveryReachableArrangementCanTurnBackAndIsSolvedOnlyWhenWhole) {
    auto puzzle = Open("MinigameRot2", "34rot");
    ASSERT_NE(puzzle, nullptr);
    const MinigameRot2::Parts start = dynamic_cast<MinigameRot2&>(*puzzle).GetView().parts;
    std::set<Arrangement> seen{Sorted(Arrange(start))};
    std::queue<MinigameRot2::Parts> open;
    open.push(start);
    int solved = 0;
    while (!open.empty() && seen.size() < 100000) {
        const MinigameRot2::Parts parts = open.front();
        open.pop();
        EXPECT_EQ(MinigameRot2::GroupsHome(parts), EachPartOnAHomeOfItsGroup(parts));
        solved += MinigameRot2::GroupsHome(parts);
        for (int wheel = 0; wheel < 2; ++wheel) {
            MinigameRot2::Parts next = parts;
            MinigameRot2::TurnWheel(next, wheel);
            MinigameRot2::Parts back = next;
            for (int i = 0; i < (wheel == 0 ? 3 : 1); ++i) MinigameRot2::TurnWheel(back, wheel);
            std::vector<std::tuple<int, int, int>> before, after;
            for (const auto& [x, y, group, w] : Arrange(parts)) before.emplace_back(x, y, group);
            for (const auto& [x, y, group, w] : Arrange(back)) after.emplace_back(x, y, group);
            EXPECT_EQ(before, after);
            if (seen.insert(Sorted(Arrange(next))).second) open.push(next);
        }
    }
    EXPECT_EQ(seen.size(), 2400u) << "the 1200 places of the groups' parts, the shared column on either wheel";
    EXPECT_GE(solved, 1);
}

}  // namespace
}  // namespace sample_test
