#pragma once

#include <cstdint>
#include <list>

#include "core/base/clock.h"

namespace TS50 {

// Work that a task list runs in passes: mode 0 is the update pass, mode 1 the draw pass.
class TTask {
public:
    virtual ~TTask();
    // Whether the task wants to run in a pass of this mode. The base wants every pass.
    virtual bool Ready(int mode);
    // Runs the task once. False means finished: the list holding the task deletes it.
    virtual bool Run() = 0;
};

// A task with a due time and a period in milliseconds, read from its clock or, without one, from the engine
// time. A new task is due at once; SetPeriod schedules it and Stop parks it.
class TAnimTask : public TTask {
public:
    // Task kinds for SetPeriod. Any kind other than these four acts as kFixedRate.
    enum {
        kEveryPass = 0,  // period forced to 0: ticks in every update pass
        kFromNow = 1,    // next due = start of the tick + period: never more than one tick per pass
        kFixedRate = 2,  // next due = previous due + period
        kCatchUp = 3,    // fixed rate, and a late task repeats its tick until it has caught up
    };
    static constexpr std::uint32_t kNotScheduled = 0xFFFFFFFF;

    explicit TAnimTask(TClockPtr clock = nullptr);
    ~TAnimTask() override;

    // Mode 1: whether the task runs in the draw pass. Other modes: whether it is scheduled and due.
    bool Ready(int mode) override;
    // Ticks once (several times for a late catch-up task); answers the result of the last Step. Lateness
    // beyond a second is dropped, never caught up.
    bool Run() override;
    // The work of one tick; false ends the task.
    virtual bool Step() = 0;

    // The task's time base: its clock's time, or the engine time without a clock.
    std::uint32_t GetTime() const;
    TClockPtr GetClock() const;
    // Changes the time base, keeping how far the task is from its due time.
    void SetClock(TClockPtr clock);
    // Sets the period and kind, and schedules the next tick a period from now (kFromNow or a stopped task) or a
    // period after the current due time.
    void SetPeriod(int period, int kind);
    // Parks the task in its list: never due in the update pass, off the draw pass, until SetPeriod.
    void Stop();
    void SetRunInDrawPass(bool flag);
    // Milliseconds since the due time (negative while it lies ahead); -1 when the task is not scheduled.
    int GetTimePastDue() const;

private:
    bool IsScheduled() const { return mDueTime != kNotScheduled; }
    void ScheduleAt(std::uint32_t time);

    bool mRunInDrawPass = false;
    std::uint32_t mDueTime = kNotScheduled;
    int mPeriod = 0;
    bool mFromNow = false;
    bool mCatchUp = false;
    TClockPtr mClock;
};

// Runs its tasks in passes, in the order they were added, and owns them: a task whose Run answers false is
// deleted, and so is every task still held by DeleteAll and the destructor. Tasks may add and remove tasks
// (themselves included) while a pass runs: a task removed during a pass is not run again in it and is never
// deleted by the list; a task added during a pass first runs in the next pass. A task must not delete itself
// while the list holds it: it answers false from Run, or removes itself first.
class TTaskList {
public:
    TTaskList();
    ~TTaskList();
    TTaskList(const TTaskList&) = delete;
    TTaskList& operator=(const TTaskList&) = delete;

    // Appends the task and takes ownership of it. Null is ignored.
    void AddTask(TTask* task);
    // Gives the task back to the caller without deleting it; false when the list does not hold it.
    bool RemoveTask(TTask* task);
    // One pass: runs every task that is Ready in this mode.
    void Run(int mode);
    // Deletes every task; during a pass the tasks are skipped at once and deleted when the pass ends.
    void DeleteAll();

private:
    struct TEntry {
        TTask* task;
        bool removed;  // skipped and erased when the pass ends
        bool doomed;   // removed by DeleteAll: deleted when the pass ends
    };

    void EndPass();

    int mPassDepth = 0;
    std::list<TEntry> mActive;
};

}  // namespace TS50
