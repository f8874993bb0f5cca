/*
 * Shows a sequence of signals that the player must repeat on the sticks, lighting one more lamp
 * for each sequence repeated. Update drives the states: a pause makes a new sequence, showing
 * plays it signal by signal, then waiting leaves the next step to OnPress. A full repetition leads
 * to the next pause, or to the finish at the last lamp; a wrong stick leads through the error
 * state to a pause with one lamp less. The shared timer counts ticks within a state, so a change
 * of state must also leave it at the value the next state starts from.
 */
#include "game/minigames/minigamechain.h"

#include <algorithm>
#include <cstdlib>

#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"
#include "game/minigames/puzzlepoints.h"
#include "game/scene/ani/anianimation.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;

MinigameChain::MinigameChain(const TString& folder, const std::function<int()>& random)
    : MinigameBase(folder), draw(random ? random : [] { return std::rand(); }) {
    // This puzzle takes the pointer before its frame does.
    puzzleFirst = true;
    smallFrame = false;
    showInventory = false;
    bool ok = true;
    for (int s = 0; s < kSignals; ++s) sticks[s] = RequirePicture(*images, TString::Format("stick%d", s + 1), ok);
    for (int i = 0; i < kLamps; ++i) lamps[i] = RequirePicture(*images, TString::Format("progress%d", i + 1), ok);
    lampDone = RequirePicture(*images, "progressdone", ok);
    lampError = RequirePicture(*images, "progresserror", ok);
    if (!ok) {
        // Some stick and lamp pointers may be null from here on, so the other methods test broken
        // before they use them.
        broken = true;
        Fail("the stick or lamp pictures are missing");
        return;
    }
    for (int s = 1; s <= kSignals; ++s) {
        images->LoadAnimation(TString::Format("signal%d", s));
        images->LoadAnimation(TString::Format("stick%don", s));
    }
    for (int s = 1; s <= kSignals; ++s) StartAnimation(TString::Format("stick%don", s));
    watch = images->LookupImage("watch");
    turn = images->LookupImage("turn");
    wrong = images->LookupImage("wrong");
    again = images->LookupImage("again");
    ShowWords();
}

MinigameChain::~MinigameChain() = default;

// Restarts from the beginning even when already running; a name without an animation is passed
// over.
void MinigameChain::StartAnimation(const TString& name) {
    if (AniAnimation* animation = images->FindAnimation(name)) {
        animation->time = 0;
        animation->playing = true;
    }
}

// Takes the signal's number counted from 1, as in the picture names, while lit and sequence count
// from 0.
void MinigameChain::LightSignal(int signal) {
    StartAnimation(TString::Format("signal%d", signal));
    lit[signal - 1] = kSignalTicks;
}

void MinigameChain::DimSignals() {
    // The animations loop: left running, every signal shown so far would stay lit and hide the order.
    for (int s = 0; s < kSignals; ++s) {
        // A count of 0 means already dark. A count of 1 drops to 0 here and stops the animation.
        if (lit[s] == 0 || --lit[s] > 0) continue;
        if (AniAnimation* animation = images->FindAnimation(TString::Format("signal%d", s + 1)))
            animation->playing = false;
    }
}

// missed outlasts the error state through the pause after it, so "wrong" stays up and "watch"
// stays away until the new sequence starts.
void MinigameChain::ShowWords() {
    if (watch) watch->SetShown(!missed && (state == kPause || state == kShowing));
    if (turn) turn->SetShown(state == kWaiting);
    if (wrong) wrong->SetShown(missed);
    if (again) again->SetShown(state == kWaiting);
}

void MinigameChain::NewSequence() {
    const int length = SequenceLength(progress);
    sequence.clear();
    for (int i = 0; i < length; ++i) {
        // The double modulo keeps a negative draw in range: -1 becomes kSignals - 1, not an index
        // before the array.
        const auto next = [&] { return (draw() % kSignals + kSignals) % kSignals; };
        int signal = next();
        // A generator that keeps repeating itself must not hang the game: after a while take the next signal.
        for (int tries = 0; !sequence.empty() && signal == sequence.back(); ++tries)
            signal = tries < 100 ? next() : (sequence.back() + 1) % kSignals;
        sequence.push_back(signal);
    }
}

void MinigameChain::Update() {
    if (broken) {
        images->Update();
        return;
    }
    // Must run before the switch: a shown signal's count then runs out in the very tick that
    // lights the next one, just ahead of it.
    DimSignals();
    for (int i = 0; i < kLamps; ++i) {
        LevelImages::Image* lamp = lamps[i];
        if (i == progress && state == kWaiting) {
            // The lamp being played for blinks, changing every 10 ticks or 200 ms. The timer is 0
            // on entering the wait, so it comes on at the first tick.
            if (timer % 10 == 0) lamp->SetShown(!lamp->visible);
        } else {
            lamp->SetShown(false);
        }
    }
    switch (state) {
        case kPause:
            if (timer >= kSignalTicks) {
                NewSequence();
                state = kShowing;
                index = 0;
                timer = 0;
                missed = false;
            } else {
                // The timer passes 1 once in a pause, so the sound plays once.
                if (timer == 1) PlayGameSound("sfxMgChainStart");
                ++timer;
            }
            break;
        case kShowing:
            if (timer == 0) {
                LightSignal(sequence[static_cast<std::size_t>(index)] + 1);
                PlayGameSound("sfxMgChainSignal");
            }
            if (++timer == kSignalTicks) {
                ++index;
                timer = 0;
            }
            // Tested in the same tick that ends the last signal, before index could be used past
            // the end of the sequence.
            if (index == static_cast<int>(sequence.size())) {
                state = kWaiting;
                index = 0;
                PlayGameSound("sfxMgChainWhait");
            }
            break;
        case kWaiting:
            ++timer;
            break;
        case kFinished:
            // Cycles through 0 to 19, and Draw shows the lamps below 10: ten ticks lit, ten dark.
            if (++timer == 20) timer = 0;
            break;
        case kError:
            if (++timer == kSignalTicks) {
                state = kPause;
                timer = 0;
            }
            break;
    }
    images->Update();
    ShowWords();
}

bool MinigameChain::OnPress(int x, int y) {
    // Replays the same sequence from its start; correct presses made so far are dropped, but no
    // lamp is lost. The timer must be 0, since a signal is lit only at that value.
    if (!broken && state == kWaiting && again && images->HitTestImage("again", x, y, true)) {
        state = kShowing;
        index = 0;
        timer = 0;
        ShowWords();
        return true;
    }
    if (!broken && state == kWaiting) {
        int hit = 0;
        // There is no early exit: where sticks overlap, the highest number counts. GetView relies
        // on this when it looks for points to press.
        for (int s = 1; s <= kSignals; ++s) {
            if (images->HitTestImage(TString::Format("stick%d", s), x, y, false)) {
                StartAnimation(TString::Format("stick%don", s));
                hit = s;
            }
        }
        if (hit != 0 && hit == sequence[static_cast<std::size_t>(index)] + 1) {
            LightSignal(hit);
            ++index;
        } else if (hit != 0) {
            PlayGameSound("sfxMgChainError");
            state = kError;
            // With 2 lamps won, a mistake leaves 1; with none it stays at 0. The index is left as
            // it is, because the pause resets it along with the new sequence.
            progress = std::max(progress - 1, 0);
            timer = 0;
            missed = true;
        }
        // Also reached after a miss or a press beside the sticks, but the index has not moved then
        // and is still short of the end.
        if (index == static_cast<int>(sequence.size())) {
            ++progress;
            index = 0;
            state = kPause;
            timer = 0;
            if (progress == kLamps) {
                state = kFinished;
                SetDone(true);
            }
        }
        ShowWords();
    }
    return true;
}

// Borrows only the lamps' positions, so their own visibility, which Update uses for the blinking,
// does not matter. The count must not exceed kLamps.
void MinigameChain::DrawOnLamps(const LevelImages::Image* look, int count) {
    if (!look->texture) return;
    for (int i = 0; i < count; ++i) look->texture->DrawSprite(lamps[i]->pos.x, lamps[i]->pos.y, 1.0f, 1.0f, 0.0f, 0);
}

void MinigameChain::Draw() {
    images->DrawAll();
    if (!broken) {
        if (state == kError) {
            // Lit for timer 0 to 9, 20 to 29 and 40 to 49, dark in between and afterwards.
            if ((timer / 10) % 2 == 0 && timer < 50) DrawOnLamps(lampError, kLamps);
        } else if (state == kFinished) {
            if (timer < 10) DrawOnLamps(lampDone, kLamps);
        } else {
            DrawOnLamps(lampDone, progress);
        }
    }
    MinigameBase::Draw();
}

MinigameChain::View MinigameChain::GetView() const {
    View view;
    view.progress = progress;
    view.state = state;
    view.timer = timer;
    view.length = SequenceLength(progress);
    if (state == kWaiting) {
        view.shown = sequence;
        view.index = index;
    } else if (state == kShowing) {
        // At timer 0 the signal at index is not lit yet: index 2 gives 2 seen signals at timer 0
        // and 3 at timer 5.
        const int seen = std::min(index + (timer > 0 ? 1 : 0), static_cast<int>(sequence.size()));
        view.shown.assign(sequence.begin(), sequence.begin() + seen);
    }
    if (!broken) {
        std::vector<TString> names;
        for (int s = 1; s <= kSignals; ++s) names.push_back(TString::Format("stick%d", s));
        for (int s = 0; s < kSignals; ++s) {
            // OnPress lets the last stick hit win, so a usable point for one stick must avoid all
            // the later ones; earlier ones may overlap it.
            std::vector<TString> later(names.begin() + s + 1, names.end());
            int x = 0, y = 0;
            view.hittable[s] =
                FindImageHitPointAvoiding(*images, names[static_cast<std::size_t>(s)], later, false, x, y);
            view.sticks[s] = TS50::TVec2(static_cast<float>(x), static_cast<float>(y));
        }
    }
    view.done = done;
    view.broken = broken;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameChain(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigameChain>(dir);
}

}  // namespace Brassmoor
