#pragma once

#include <cstdint>
#include <vector>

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

// One frame's line of the walk's frame times ("frametimes"): its wall microseconds from the start of its update to
// the start of the next frame's, and the parts of them that are no player's frame.
struct TFrameTime {
    std::uint32_t frame = 0;
    std::uint32_t frameUs = 0;
    std::uint32_t waitUs = 0;  // the main thread waiting for the loader
    std::uint32_t waits = 0;
    std::uint32_t paceUs = 0;  // slept to keep real speed ("pace"), not work
    // The walk's own work, which a player's frame never holds: its step (its script, its questions, a puzzle
    // solver's search, its waits for the game's threads) apart from delivering its input, the sound thread's pass
    // made on the main thread so that sounds end by game time, keeping a screenshot.
    std::uint32_t harnessUs = 0;
};

// Divides the walk's frames' wall time between the game, the walk and the pace sleep. The wall times (microseconds)
// come from the caller, so that what goes where does not hang on the machine. A frame runs from one StartFrame to the
// next and everything given meanwhile is its own; what comes before the first frame starts is no frame's, and the
// frame still running is not kept.
class TFrameTimes {
public:
    // Frame `frame` starts at nowUs: the frame before it ends there and is kept.
    void StartFrame(std::uint32_t frame, std::uint64_t nowUs);
    // The walk's step (its script and the input it sends) runs from nowUs until StepEnded.
    void StepStarted(std::uint64_t nowUs) {
        mStepStartUs = nowUs;
        mInputUs = 0;
    }
    // The walk delivered input from startUs to endUs: the game's handling of it is a frame's work, not the walk's.
    void Input(std::uint64_t startUs, std::uint64_t endUs) { mInputUs += endUs - startUs; }
    // The walk's step ends at nowUs: what of it was not delivering input is the walk's.
    void StepEnded(std::uint64_t nowUs);
    // The walk's own work outside its step (the sound pass, a screenshot) from startUs to endUs.
    void WalkWork(std::uint64_t startUs, std::uint64_t endUs) {
        mCurrent.harnessUs += static_cast<std::uint32_t>(endUs - startUs);
    }
    // Slept for pace from startUs to endUs.
    void Paced(std::uint64_t startUs, std::uint64_t endUs) {
        mCurrent.paceUs += static_cast<std::uint32_t>(endUs - startUs);
    }
    // The main thread waited for the loader from startUs to endUs.
    void Waited(std::uint64_t startUs, std::uint64_t endUs) {
        mCurrent.waitUs += static_cast<std::uint32_t>(endUs - startUs);
        ++mCurrent.waits;
    }

    // The frames ended so far, in order.
    const std::vector<TFrameTime>& Frames() const { return mFrames; }

private:
    std::vector<TFrameTime> mFrames;
    TFrameTime mCurrent;
    bool mStarted = false;
    std::uint64_t mFrameStartUs = 0;
    std::uint64_t mStepStartUs = 0;
    std::uint64_t mInputUs = 0;
};

}  // namespace TS50
