/*
 * Answers engine time reads from the clock built last, and closes a frame's time record when the
 * next frame starts.
 */
#include "core/walk/walkclock.h"

#include "core/base/clock.h"

namespace TS50 {

namespace {
TWalkClock* gClock = nullptr;
}  // namespace

// A step of 0 becomes 1, so that Advance moves the time.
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

void TFrameTimes::StartFrame(std::uint32_t frame, std::uint64_t nowUs) {
    if (mStarted) {
        mCurrent.frameUs = static_cast<std::uint32_t>(nowUs - mFrameStartUs);
        mFrames.push_back(mCurrent);
    }
    mStarted = true;
    mCurrent = TFrameTime();
    mCurrent.frame = frame;
    mFrameStartUs = nowUs;
}

void TFrameTimes::StepEnded(std::uint64_t nowUs) {
    const std::uint64_t spent = nowUs - mStepStartUs;
    // A step of 900 us with 300 us of input adds 600; the test keeps the unsigned difference from
    // wrapping.
    if (spent > mInputUs) mCurrent.harnessUs += static_cast<std::uint32_t>(spent - mInputUs);
}

}  // namespace TS50
