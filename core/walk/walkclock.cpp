#include "core/walk/walkclock.h"

#include "core/base/clock.h"

namespace TS50 {

namespace {
TWalkClock* gClock = nullptr;
}  // namespace

TWalkClock::TWalkClock(std::uint32_t stepMs) : mStepMs(stepMs ? stepMs : 1) {
    gClock = this;
    mPrevious = SetEngineTimeSource(&TWalkClock::Read);
}

TWalkClock::~TWalkClock() {
    SetEngineTimeSource(mPrevious);
    if (gClock == this) gClock = nullptr;
}

TWalkClock* TWalkClock::Current() { return gClock; }

std::uint32_t TWalkClock::Read() { return gClock ? gClock->mNow : 0; }

}  // namespace TS50
