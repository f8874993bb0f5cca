#pragma once

#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "core/base/vec.h"

namespace TS50 {
class TTexture;
}

namespace Brassmoor {

class GameItems;

// Pictures of picked-up items flying from the scene into their inventory panel slot. An item is counted when its
// flight starts, in the same unsaved change as the scene's hiding of its picture, so that a commit during the
// flight followed by a crash loses neither; the flight only shows it, and its arrival pulses the slot. Each flight
// follows an eased path with a 50-pixel hop and lasts 51 steps. The scene logic holds one; a bubble minigame holds
// its own. Main thread only.
class FlyingItems {
public:
    struct Flight {
        std::shared_ptr<TS50::TTexture> texture;  // may be empty: the flight is then unseen
        TS50::TVec2 from;
        TS50::TVec2 to;
        TS50::TVec2 current;    // where it is drawn; (0, 0) until the first step
        float progress = 0.0f;  // +0.02 per step; arrived at 1 or more (the 51st step)
        TS50::TString name;     // the item, counted at the start

        void Step();
    };

    // The items count the flights; they outlive this.
    explicit FlyingItems(GameItems& items) : mItems(items) {}
    FlyingItems(const FlyingItems&) = delete;
    FlyingItems& operator=(const FlyingItems&) = delete;

    // Counts the item (GameItems::TakeItem) and starts a flight from the point to its panel slot
    // (GameItems::GetItemPos), or, for the name "final", a hop in place.
    void Add(const TS50::TString& name, const std::shared_ptr<TS50::TTexture>& texture, TS50::TVec2 from);
    // One step of every flight; once per owner update.
    void Update();
    // Draws the flights in order of start; each that has arrived is drawn once more, shown arriving
    // (GameItems::ShowArrival) and removed.
    void Draw();
    // Removes every flight still under way, unshown: their items were counted when they started.
    void FinishAll();

    const std::vector<Flight>& GetFlights() const { return mFlights; }

private:
    GameItems& mItems;
    std::vector<Flight> mFlights;  // in order of start
};

}  // namespace Brassmoor
