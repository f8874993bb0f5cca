#pragma once

#include <cstdint>

namespace TS50 {

// The walk's one time source: milliseconds that move only when Advance is called, a fixed step per frame, so that a
// frame is one game tick however long the machine takes for it. While installed, the engine time (GetEngineTime)
// reads it; the platform points the frame timing and the window timers at it too. Main thread only.
class TWalkClock {
public:
    // Installs the clock as the engine time at a start value other than 0 (zero stands for "never" in places).
    explicit TWalkClock(std::uint32_t stepMs);
    // Puts the previous engine time source back.
    ~TWalkClock();
    TWalkClock(const TWalkClock&) = delete;
    TWalkClock& operator=(const TWalkClock&) = delete;

    static TWalkClock* Current();

    void Advance() {
        mNow += mStepMs;
        ++mTicks;
    }
    std::uint32_t Now() const { return mNow; }
    std::uint32_t GetStepMs() const { return mStepMs; }
    std::uint32_t GetTicks() const { return mTicks; }
    // Game milliseconds since the clock was installed.
    std::uint32_t GetElapsedMs() const { return mNow - kStart; }

    static constexpr std::uint32_t kStart = 100000;

private:
    static std::uint32_t Read();

    const std::uint32_t mStepMs;
    std::uint32_t mNow = kStart;
    std::uint32_t mTicks = 0;
    std::uint32_t (*mPrevious)() = nullptr;
};

// Where a frame at real speed ("pace") starts: on the next refresh of a display showing a frame per step, a grid
// of steps from the walk's start, as the game presenting on the refresh does. A frame that asks after its refresh
// has gone by starts on the first one not before the asking: the refreshes it missed are not made up with frames
// run back to back. The wall time comes from the caller, so that the decision does not hang on the machine.
class TRefreshGrid {
public:
    TRefreshGrid(std::uint64_t startMs, std::uint32_t stepMs) : mLastMs(startMs), mStepMs(stepMs > 0 ? stepMs : 1) {}

    // The refresh the frame asking at nowMs starts on (never before nowMs); it sleeps until then.
    std::uint64_t Next(std::uint64_t nowMs) {
        std::uint64_t due = mLastMs + mStepMs;
        if (due < nowMs) due += (nowMs - due + mStepMs - 1) / mStepMs * mStepMs;
        mLastMs = due;
        return due;
    }

private:
    std::uint64_t mLastMs;
    const std::uint64_t mStepMs;
};

}  // namespace TS50
