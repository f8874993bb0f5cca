#pragma once

#include <cstdint>
#include <memory>

#include "core/base/rtti.h"

namespace TS50 {

// The engine's millisecond time. It wraps every 49.7 days, so take differences of it as signed 32-bit values.
std::uint32_t GetEngineTime();

// Where GetEngineTime reads its time: the host's monotonic clock unless another source is installed (tests
// install a clock they advance themselves). Null puts the host clock back. Answers the previous source.
using TTimeSource = std::uint32_t (*)();
TTimeSource SetEngineTimeSource(TTimeSource source);

// A millisecond clock that can be paused, so that a whole window or scene freezes with it. Always held by a
// shared pointer: MakeClock is the one way to make one. A new clock reads 0 and stands still until started.
class TClock : public std::enable_shared_from_this<TClock> {
    TS_DECLARE_ROOT_CLASS(TClock)

    virtual ~TClock();

    // Lets the clock run; nothing happens when it runs already. The first start of its life runs from 0, even
    // when SetTime was called before; later starts go on from the value it was paused at.
    virtual void Start();
    // Freezes the clock at its current value. Answers true, changing nothing, when it stood still already.
    virtual bool Pause();
    // Puts the clock back to 0, standing still.
    virtual void Reset();
    // The clock's value in milliseconds.
    virtual int GetTime();
    // Makes the clock read value now; running or standing still stays as it was.
    virtual void SetTime(int value);

protected:
    TClock() = default;

private:
    friend std::shared_ptr<TClock> MakeClock();

    int RunningTime() const;

    bool mPaused = true;
    bool mStarted = false;
    std::uint32_t mReferenceTime = 0;  // engine time at the last SetTime
    int mBaseValue = 0;                // value given to the last SetTime
    int mFrozenValue = 0;
    int mPausedTotal = 0;  // milliseconds spent paused since the last SetTime
};

using TClockPtr = std::shared_ptr<TClock>;

TClockPtr MakeClock();

}  // namespace TS50
