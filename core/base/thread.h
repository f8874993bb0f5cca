#pragma once

#include <atomic>

namespace TS50 {

class TThreadData;

// Base of an engine worker thread. A subclass supplies Run, the body, which polls the stop flag it is given and
// returns once the flag reads true. The started thread takes the next engine thread number before anything else.
// Not copyable.
//
// The base destructor stops the thread, but by then the subclass is already gone: a subclass whose body uses its
// own members (or whose RequestStop wakes the body) calls Stop in its own destructor.
class TThread {
public:
    TThread();
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // The body; loops until *stopFlag reads true, then returns. The flag is atomic because another thread sets it.
    virtual void Run(const std::atomic<bool>* stopFlag) = 0;
    // Sets the stop flag and returns at once. Subclasses extend it to wake their body.
    virtual void RequestStop();

    // Starts a new system thread running the body. THREAD_PRIORITY_ABOVE_NORMAL and _BELOW_NORMAL are applied as
    // given, _LOWEST as idle; every other value leaves the thread at normal priority.
    void Start(int priority);
    // Asks the body to stop, waits (polling every 20 ms) until the thread has ended, then clears the stop flag so
    // that the object can be started again.
    void Stop();
    // True between RequestStop and the end of Stop.
    bool IsStopRequested() const;

private:
    TThreadData* mData;
};

}  // namespace TS50
