#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/minigames/minigamezx.h"
#include "tests/game/minigames/minigametest.h"

namespace game_test {

// A monitor ship game's folder in memory: the monitor, the countdown pictures and the three buttons (each 60 x 40:
// "bup" from (300, 560), "bdown" from (400, 560), "bfire" from (500, 560)), and its course written from a map, one
// string a line: # wall, . water, a b c sea creatures, k kit, d dock, f finish, 9 a value above the finish.
class ShipGameTest : public MinigameTest {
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
        std::vector<int> cells;
        for (const std::string& line : map) {
            for (const char c : line) {
                switch (c) {
                    case '#':
                        cells.push_back(2);
                        break;
                    case 'a':
                        cells.push_back(3);
                        break;
                    case 'b':
                        cells.push_back(4);
                        break;
                    case 'c':
                        cells.push_back(5);
                        break;
                    case 'k':
                        cells.push_back(6);
                        break;
                    case 'd':
                        cells.push_back(7);
                        break;
                    case 'f':
                        cells.push_back(8);
                        break;
                    case '9':
                        cells.push_back(9);
                        break;
                    default:
                        cells.push_back(1);
                        break;
                }
            }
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

}  // namespace game_test
