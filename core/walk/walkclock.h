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

    void Advance() { mNow += mStepMs; ++mTicks; }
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

}  // namespace TS50
