/*
 * Turns the engine's millisecond counter into clocks that can be paused. A running clock works out
 * its value from a reference time, a base value and its pauses; a paused one answers a frozen
 * number.
 */
#include "core/base/clock.h"

#include <atomic>

#include "host/os/clock.h"

namespace TS50 {

namespace {

std::atomic<TTimeSource> gTimeSource{&host::GetTimeMs};

// Signed 32-bit sums and differences taken modulo 2^32, so that they survive the wrap of the counter.
int WrapAdd(int a, std::uint32_t b) { return static_cast<int>(static_cast<std::uint32_t>(a) + b); }

}  // namespace

std::uint32_t GetEngineTime() { return gTimeSource.load(std::memory_order_relaxed)(); }

TTimeSource SetEngineTimeSource(TTimeSource source) { return gTimeSource.exchange(source ? source : &host::GetTimeMs); }

TClock::~TClock() = default;

void TClock::Start() {
    if (!mPaused) return;
    mPaused = false;
    if (!mStarted) {
        mStarted = true;
        SetTime(0);
        return;
    }
    // Frozen at 100 with RunningTime now at 350, 250 is added to the pauses, so the clock goes on
    // from 100.
    mPausedTotal =
        WrapAdd(mPausedTotal, static_cast<std::uint32_t>(RunningTime()) - static_cast<std::uint32_t>(mFrozenValue));
}

bool TClock::Pause() {
    if (mPaused) return true;
    mFrozenValue = RunningTime();
    mPaused = true;
    return false;
}

void TClock::Reset() {
    // mStarted stays set; the next Start counts the standstill as pause and runs from 0.
    SetTime(0);
    mPaused = true;
}

int TClock::GetTime() { return mPaused ? mFrozenValue : RunningTime(); }

void TClock::SetTime(int value) {
    mReferenceTime = GetEngineTime();
    mBaseValue = value;
    mFrozenValue = value;
    mPausedTotal = 0;
}

int TClock::RunningTime() const {
    // Unsigned, so right across a wrap: from 0xFFFFFFF0 to 0x10 is 32.
    const std::uint32_t elapsed = GetEngineTime() - mReferenceTime;
    return WrapAdd(mBaseValue, elapsed - static_cast<std::uint32_t>(mPausedTotal));
}

TClockPtr MakeClock() { return TClockPtr(new TClock); }

}  // namespace TS50
