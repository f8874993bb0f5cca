/*
 * Runs a two-button lock whose order comes from a data file. The constructor reads the file first,
 * since it also decides the frame, and adds the buttons only if the order is usable. OnButton then
 * counts the right presses in a row until both are made.
 */
#include "game/minigames/minigametestlock.h"

#include <memory>
#include <vector>

#include "game/minigames/puzzledatafile.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

using TS50::TString;

namespace {

const char* const kButtonNames[MinigameTestLock::kButtons] = {"b1", "b2"};

}  // namespace

MinigameTestLock::MinigameTestLock(const TString& folder) : MinigameBase(folder) {
    if (!ReadOrder()) {
        Fail(TString::Format("the data file %s/level.lua is missing or damaged", dir));
        return;
    }
    smallFrame = !mBig;
    showInventory = !mBig;
    for (const char* name : kButtonNames) images->AddButton(name, this);
}

bool MinigameTestLock::ReadOrder() {
    int calls = 0;
    const bool ran = RunPuzzleDataFile(dir + "/level.lua", "a", [&](const std::vector<double>& args) {
        ++calls;
        for (int i = 0; i < kButtons; ++i) {
            // A missing argument becomes 0, which the test of the order below refuses.
            mOrder[i] = i < static_cast<int>(args.size()) ? static_cast<int>(args[static_cast<std::size_t>(i)]) : 0;
        }
        mBig = args.size() > kButtons && args[kButtons] == 1.0;
    });
    // With more than one call the last would have overwritten the others, so the count must be
    // exactly 1.
    if (!ran || calls != 1) return false;
    return (mOrder[0] == 1 && mOrder[1] == 2) || (mOrder[0] == 2 && mOrder[1] == 1);
}

void MinigameTestLock::OnButton(TString name) {
    MinigameBase::OnButton(name);
    // Once finished, mNext is 2, and a further press would read past the end of mOrder.
    if (done || failed) return;
    int pressedButton = 0;
    for (int i = 0; i < kButtons; ++i) {
        if (name == kButtonNames[i]) pressedButton = i + 1;
    }
    if (!pressedButton) return;
    if (pressedButton != mOrder[mNext]) {
        // A wrong press that is the first button counts as a new start. With order 2, 1 the
        // presses 2, 2, 1 open the lock.
        mNext = pressedButton == mOrder[0] ? 1 : 0;
        return;
    }
    if (++mNext == kButtons) SetDone(true);
}

void MinigameTestLock::Draw() {
    images->DrawAll();
    MinigameBase::Draw();
}

MinigameTestLock::View MinigameTestLock::GetView() const {
    View view;
    for (int i = 0; i < kButtons; ++i) {
        if (const LevelImages::Image* image = images->LookupImage(kButtonNames[i])) view.buttons[i] = image->pos;
        view.order[i] = mOrder[i];
    }
    view.next = mNext;
    view.done = done;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameTestLock(const TString& folder, const MinigameArgs&) {
    return std::make_unique<MinigameTestLock>(folder);
}

}  // namespace Brassmoor
