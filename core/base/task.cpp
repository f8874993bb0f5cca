#include "core/base/task.h"

#include <iterator>
#include <utility>
#include <vector>

namespace TS50 {

namespace {

// Signed difference of two 32-bit times, right across the wrap of the counter.
int TimeDiff(std::uint32_t later, std::uint32_t earlier) { return static_cast<int>(later - earlier); }

}  // namespace

TTask::~TTask() = default;

bool TTask::Ready(int /*mode*/) { return true; }

TAnimTask::TAnimTask(TClockPtr clock) : mClock(std::move(clock)) { ScheduleAt(GetTime()); }

TAnimTask::~TAnimTask() = default;

// The one time value that reads as "not scheduled" is moved a millisecond earlier, so that a task whose tick
// falls on it is not parked for good.
void TAnimTask::ScheduleAt(std::uint32_t time) { mDueTime = time == kNotScheduled ? kNotScheduled - 1 : time; }

std::uint32_t TAnimTask::GetTime() const {
    return mClock ? static_cast<std::uint32_t>(mClock->GetTime()) : GetEngineTime();
}

TClockPtr TAnimTask::GetClock() const { return mClock; }

void TAnimTask::SetClock(TClockPtr clock) {
    // Tests the schedule itself: a task due in exactly 1 ms also reads -1 past due.
    const bool scheduled = IsScheduled();
    const int pastDue = GetTimePastDue();
    mClock = std::move(clock);
    if (scheduled) ScheduleAt(GetTime() - static_cast<std::uint32_t>(pastDue));
}

void TAnimTask::SetPeriod(int period, int kind) {
    mPeriod = period;
    mFromNow = false;
    mCatchUp = false;
    switch (kind) {
        case kEveryPass:
            mPeriod = 0;
            break;
        case kFromNow:
            mFromNow = true;
            break;
        case kCatchUp:
            mCatchUp = true;
            break;
        default:
            break;
    }
    const std::uint32_t from = mFromNow || !IsScheduled() ? GetTime() : mDueTime;
    ScheduleAt(from + static_cast<std::uint32_t>(mPeriod));
}

void TAnimTask::Stop() {
    mDueTime = kNotScheduled;
    mRunInDrawPass = false;
}

void TAnimTask::SetRunInDrawPass(bool flag) { mRunInDrawPass = flag; }

int TAnimTask::GetTimePastDue() const { return IsScheduled() ? TimeDiff(GetTime(), mDueTime) : -1; }

bool TAnimTask::Ready(int mode) {
    if (mode == 1) return mRunInDrawPass;
    return IsScheduled() && TimeDiff(GetTime(), mDueTime) >= 0;
}

bool TAnimTask::Run() {
    const std::uint32_t now = GetTime();
    if (TimeDiff(now, mDueTime) > 1000) ScheduleAt(GetTime());
    for (;;) {
        ScheduleAt((mFromNow ? now : mDueTime) + static_cast<std::uint32_t>(mPeriod));
        const bool result = Step();
        // Repeat only while a step can move the due time forward, and not once Step has parked the task.
        const bool behind = IsScheduled() && TimeDiff(now, mDueTime) > 0;
        if (!result || !mCatchUp || mPeriod <= 0 || !behind) return result;
    }
}

TTaskList::TTaskList() = default;

TTaskList::~TTaskList() { DeleteAll(); }

void TTaskList::AddTask(TTask* task) {
    if (task) mActive.push_back({task, false, false});
}

bool TTaskList::RemoveTask(TTask* task) {
    for (auto it = mActive.begin(); it != mActive.end(); ++it) {
        if (it->removed || it->task != task) continue;
        if (mPassDepth > 0) {
            it->removed = true;
        } else {
            mActive.erase(it);
        }
        return true;
    }
    return false;
}

void TTaskList::Run(int mode) {
    if (mActive.empty()) return;
    ++mPassDepth;
    // Entries are never erased during a pass, so iterators stay valid whatever the tasks do; the pass ends at
    // the entry that was last when it began, so tasks added meanwhile wait for the next pass.
    const auto last = std::prev(mActive.end());
    for (auto it = mActive.begin();; ++it) {
        TEntry& entry = *it;
        if (!entry.removed && entry.task->Ready(mode) && !entry.task->Run()) {
            TTask* finished = entry.task;
            const bool givenBack = entry.removed && !entry.doomed;
            entry.task = nullptr;
            entry.removed = true;
            entry.doomed = false;
            // A task removed during its own Run belongs to whoever removed it.
            if (!givenBack) delete finished;
        }
        if (it == last) break;
    }
    if (--mPassDepth == 0) EndPass();
}

void TTaskList::EndPass() {
    // Deletes only after the list is tidy: destructors may touch the list.
    std::vector<TTask*> doomed;
    for (auto it = mActive.begin(); it != mActive.end();) {
        if (!it->removed) {
            ++it;
            continue;
        }
        if (it->doomed) doomed.push_back(it->task);
        it = mActive.erase(it);
    }
    for (TTask* task : doomed) delete task;
}

void TTaskList::DeleteAll() {
    if (mPassDepth > 0) {
        for (TEntry& entry : mActive) {
            if (entry.removed) continue;
            entry.removed = true;
            entry.doomed = true;
        }
        return;
    }
    // Destructors may touch the list; they find it already empty.
    while (!mActive.empty()) {
        std::list<TEntry> tasks;
        tasks.swap(mActive);
        for (const TEntry& entry : tasks) {
            if (!entry.removed) delete entry.task;
        }
    }
}

}  // namespace TS50
