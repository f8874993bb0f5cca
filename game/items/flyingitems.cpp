/*
 * Carries each flight through three stages: Add counts the item and fixes both end points, Update
 * advances the progress, and Draw retires what has arrived. Update removes nothing, so an arrived
 * flight stays in the list until it is drawn or FinishAll clears it.
 */
#include "game/items/flyingitems.h"

#include <cmath>

#include "core/base/debuglog.h"
#include "core/base/numbers.h"
#include "core/render/texture.h"
#include "game/items/gameitems.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

constexpr float kStep = 0.02f;
constexpr float kHop = 50.0f;

}  // namespace

void FlyingItems::Flight::Step() {
    progress += kStep;
    // Squaring makes the start slow. At progress 0.5, q is 0.25: the hop is already 25 pixels
    // while w is about 0.0005, so the picture rises before it travels.
    const float q = progress * progress;
    const float hop = kHop - kHop * (std::cos(2.0f * TS50::kPi * q) + 1.0f) * 0.5f;
    const float c = (std::cos(TS50::kPi * (1.0f - q)) + 1.0f) * 0.5f;
    const float w = c * c * c * c;
    current = TVec2(from.x + (to.x - from.x) * w, from.y + (to.y - from.y) * w);
    // A start near the top edge dips below it instead of arcing off the screen.
    current.y += from.y < 100.0f ? hop : -hop;
}

void FlyingItems::Add(const TString& name, const std::shared_ptr<TS50::TTexture>& texture, TVec2 from) {
    if (!texture) {
        TS50::DebugOut(TString::Format("FlyingItems: \"%s\" has no picture; it flies unseen and is counted", name));
    }
    mItems.TakeItem(name);
    Flight flight;
    flight.texture = texture;
    flight.from = from;
    // The slot point is read once, so the flight does not follow a panel that slides meanwhile.
    flight.to = name == "final" ? from : mItems.GetItemPos(name);
    flight.name = name;
    mFlights.push_back(std::move(flight));
}

void FlyingItems::Update() {
    for (Flight& flight : mFlights) flight.Step();
}

void FlyingItems::Draw() {
    for (std::size_t i = 0; i < mFlights.size();) {
        const Flight& flight = mFlights[i];
        if (flight.texture) flight.texture->DrawSprite(flight.current.x, flight.current.y, 1.0f, 1.0f, 0.0f, 0);
        if (flight.progress >= 1.0f) {
            // Copied because the erase ends the element that flight refers to; i then already
            // names the next flight.
            const TString name = flight.name;
            mFlights.erase(mFlights.begin() + static_cast<std::ptrdiff_t>(i));
            mItems.ShowArrival(name);
        } else {
            ++i;
        }
    }
}

void FlyingItems::FinishAll() { mFlights.clear(); }

}  // namespace Brassmoor
