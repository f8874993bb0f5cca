#pragma once

#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "game/minigames/minigamezx.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// The vertical ship game of scene 34: its course comes from the folder's "level.pdt" (15 cells a line), the ship
// sits near the top and the kits on the screen move one line towards it every 20 running ticks (the first time
// after 50). A crash reads the course again, so moved kits go back. "bfire" does nothing. A kit in the course's
// first line has no line to move to and stays.
class MinigameZX2 : public MinigameShipGame {
public:
    explicit MinigameZX2(const TS50::TString& dir);

    int GetKitTimer() const { return kitTimer; }

protected:
    bool ReadCourse(std::vector<int>& values) override;
    void BeginTick() override;
    void RunningTick() override { ++kitTimer; }
    void Restart() override;
    bool HideKit() const override { return true; }

private:
    int kitTimer = -50;
    bool loggedFirstLine = false;
};

std::unique_ptr<MinigameBase> NewMinigameZX2(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
