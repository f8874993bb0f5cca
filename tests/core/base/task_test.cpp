/*
 * Checks timed tasks and the list that runs them. The first tests move a fake engine time by hand
 * and watch when a TAnimTask is ready, how often one Run ticks and when the next tick is due, also
 * across the wrap of the 32-bit millisecond counter. The later ones drive a TTaskList with tasks
 * that log their runs and deletions. The list owns what is added to it and deletes a task whose
 * Run returns false, while RemoveTask hands the task back to the caller, even during a pass.
 */
#include "core/base/task.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/core/base/fake_time.h"

namespace TS50 {
namespace {

// A timed task that counts its ticks; onStep, when set, decides the result of a tick.
class TCountingTask : public TAnimTask {
public:
    using TAnimTask::TAnimTask;
    bool Step() override {
        ++steps;
        return onStep ? onStep(*this) : true;
    }
    int steps = 0;
    std::function<bool(TCountingTask&)> onStep;
};

TEST(AnimTask, NewTaskIsDueAtOnceOnlyInTheUpdatePass) {
    TFakeEngineTime time(1000);
    TCountingTask task;
    EXPECT_TRUE(task.Ready(0));
    EXPECT_TRUE(task.Ready(2));
    EXPECT_FALSE(task.Ready(1));
    EXPECT_EQ(task.GetTimePastDue(), 0);
    EXPECT_EQ(task.GetClock(), nullptr);

    task.SetRunInDrawPass(true);
    EXPECT_TRUE(task.Ready(1));
}

struct TKindCase {
    const char* name;
    int kind;
    int period;
    std::uint32_t late;  // how far past the due time the pass comes
    int ticks;           // ticks of one Run
    int pastDueAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TKindCase; without it a failure would print raw bytes.
void PrintTo(const TKindCase& c, std::ostream* os) { *os << c.name; }

class AnimTaskKindTest : public ::testing::TestWithParam<std::tuple<TKindCase, std::uint32_t>> {};

TEST_P(AnimTaskKindTest, OneRunTicksAndSchedulesAsItsKindSays) {
    const auto& [c, start] = GetParam();
    TFakeEngineTime time(start);
    TCountingTask task;
    task.SetPeriod(c.period, c.kind);

    // A negative period works here through unsigned wrap. For -5, wait is 0xFFFFFFFB: the first
    // advance moves the time back by 6 ms, just before the due time, and the next millisecond
    // reaches it at start - 5. With 45 ms of lateness and one tick the due time becomes start - 10
    // while the time is start + 40, hence 50 past due.
    const std::uint32_t wait = c.kind == TAnimTask::kEveryPass ? 0 : static_cast<std::uint32_t>(c.period);
    if (wait > 0) {
        time.Advance(wait - 1);
        EXPECT_FALSE(task.Ready(0));
        time.Advance(1);
    }
    EXPECT_TRUE(task.Ready(0));

    time.Advance(c.late);
    EXPECT_TRUE(task.Run());
    EXPECT_EQ(task.steps, c.ticks);
    EXPECT_EQ(task.GetTimePastDue(), c.pastDueAfter);
}

// Worked from a start of 0: with period 20 and 35 ms late, Run comes at 55. From-now sets the next
// due time to 55 + 20, so -20; fixed rate sets it to 20 + 20, so 15. Catch-up with period 10 and
// 45 ms late also runs at 55 and ticks for 10, 20, 30, 40 and 50, which leaves 60 as due, so -5.
// More than a second late, both kinds tick once and count from now.
const TKindCase kKindCases[] = {
    {"FromNowTicksOnceAndIsDueAPeriodAfterTheTick", TAnimTask::kFromNow, 20, 35, 1, -20},
    {"FixedRateTicksOnceAndKeepsItsRate", TAnimTask::kFixedRate, 20, 35, 1, 15},
    {"UnknownKindActsAsFixedRate", 7, 20, 35, 1, 15},
    {"EveryPassForcesThePeriodToZero", TAnimTask::kEveryPass, 50, 35, 1, 35},
    {"CatchUpRepeatsUntilDuePassesNow", TAnimTask::kCatchUp, 10, 45, 5, -5},
    {"CatchUpDropsLatenessBeyondASecond", TAnimTask::kCatchUp, 10, 1500, 1, -10},
    {"FixedRateDropsLatenessBeyondASecond", TAnimTask::kFixedRate, 20, 1500, 1, -20},
    {"CatchUpWithPeriodZeroTicksOnce", TAnimTask::kCatchUp, 0, 45, 1, 45},
    {"CatchUpWithNegativePeriodTicksOnce", TAnimTask::kCatchUp, -5, 45, 1, 50},
};

// The second start lies 32 ms before the counter wraps, and each case ends at least 35 ms after
// its start, so each one crosses zero with the same expected numbers.
INSTANTIATE_TEST_SUITE_P(Kinds, AnimTaskKindTest,
                         ::testing::Combine(::testing::ValuesIn(kKindCases), ::testing::Values(1000u, 0xFFFFFFE0u)),
                         [](const auto& info) {
                             // Test names must be unique, so the suffix tells the two starts of a
                             // case apart.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) > 1000u ? "AcrossTheWrap" : "");
                         });

TEST(AnimTask, StoppedTaskIsNeverDueUntilScheduledAgain) {
    TFakeEngineTime time(1000);
    TCountingTask task;
    task.SetRunInDrawPass(true);
    task.Stop();
    EXPECT_EQ(task.GetTimePastDue(), -1);
    EXPECT_FALSE(task.Ready(1));
    // The times lie on both sides of the sign bit, so a stopped task must not come due through
    // wrapping or signed comparison.
    for (std::uint32_t step : {1u, 1000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu}) {
        time.Set(step);
        EXPECT_FALSE(task.Ready(0)) << step;
    }

    time.Set(5000);
    // SetPeriod counts from the present time and puts a stopped task back on schedule.
    task.SetPeriod(30, TAnimTask::kFixedRate);
    EXPECT_EQ(task.GetTimePastDue(), -30);
}

TEST(AnimTask, ATickFallingOnTheLastMillisecondOfTheCounterStillComes) {
    TFakeEngineTime time(0xFFFFFFFF);
    TCountingTask task;
    EXPECT_TRUE(task.Ready(0));

    time.Set(0xFFFFFFF0);
    task.SetPeriod(15, TAnimTask::kFromNow);
    // The bound is one-sided: the due time may fall a little before 0xFFFFFFFF, but not later.
    EXPECT_GE(task.GetTimePastDue(), -15);
    time.Advance(15);
    EXPECT_TRUE(task.Ready(0));
}

TEST(AnimTask, CatchUpTaskThatStopsItselfTicksOnce) {
    TFakeEngineTime time(1000);
    TCountingTask task;
    task.SetPeriod(10, TAnimTask::kCatchUp);
    // At 1100, with due times from 1010 on, ten ticks are waiting. The catch-up has to notice the
    // Stop after the first one and must not schedule the task again, although Step returned true.
    task.onStep = [](TCountingTask& self) {
        self.Stop();
        return true;
    };
    time.Advance(100);
    EXPECT_TRUE(task.Run());
    EXPECT_EQ(task.steps, 1);
    EXPECT_EQ(task.GetTimePastDue(), -1);
}

TEST(AnimTask, StepResultEndsTheRunAndTheCatchUp) {
    TFakeEngineTime time(1000);
    TCountingTask task;
    task.SetPeriod(10, TAnimTask::kCatchUp);
    // The third tick returns false, which ends the catch-up with ticks still waiting and becomes
    // the result of Run.
    task.onStep = [](TCountingTask& self) { return self.steps < 3; };
    time.Advance(100);
    EXPECT_FALSE(task.Run());
    EXPECT_EQ(task.steps, 3);
}

TEST(AnimTask, FollowsItsClockAndKeepsItsTimePastDueWhenTheClockChanges) {
    TFakeEngineTime time(0xFFFFFF00);
    const TClockPtr clock = MakeClock();
    clock->Start();
    TCountingTask task(clock);
    EXPECT_EQ(clock.use_count(), 2);
    task.SetPeriod(100, TAnimTask::kFromNow);

    clock->Pause();
    // The engine time moves on by a second, but the paused clock stands still, so the full 100 ms
    // are still to wait once it starts again.
    time.Advance(1000);
    EXPECT_FALSE(task.Ready(0));
    clock->Start();
    time.Advance(100);
    EXPECT_TRUE(task.Ready(0));

    // 30 ms past due on the clock, then on the engine time, then back on a clock that reads elsewhere.
    time.Advance(30);
    EXPECT_EQ(task.GetTimePastDue(), 30);
    task.SetClock(nullptr);
    EXPECT_EQ(task.GetTimePastDue(), 30);
    const TClockPtr other = MakeClock();
    // With this clock at -400, the due time has to be moved to -430 for the task to stay 30 ms
    // past due.
    other->SetTime(-400);
    task.SetClock(other);
    EXPECT_EQ(task.GetClock(), other);
    EXPECT_EQ(task.GetTimePastDue(), 30);
    // The task has let go of its first clock, leaving the test's own reference.
    EXPECT_EQ(clock.use_count(), 1);

    // A task due in exactly 1 ms reads -1 past due, yet it is scheduled and must stay so.
    task.SetPeriod(1, TAnimTask::kFromNow);
    task.SetClock(clock);
    EXPECT_EQ(task.GetTimePastDue(), -1);
    time.Advance(1);
    EXPECT_TRUE(task.Ready(0));

    // A stopped task stays stopped on its new clock.
    task.Stop();
    task.SetClock(other);
    EXPECT_EQ(task.GetTimePastDue(), -1);
    EXPECT_FALSE(task.Ready(0));
}

// A task for the list: logs its runs and its deletion, asks its own ready rule, and its action gives the result.
class TLogTask : public TTask {
public:
    TLogTask(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}
    ~TLogTask() override { mLog.push_back("~" + mName); }
    bool Ready(int mode) override { return ready ? ready(mode) : TTask::Ready(mode); }
    bool Run() override {
        // Logged before the action runs, because the action may delete this task.
        mLog.push_back(mName);
        return action ? action() : true;
    }
    std::function<bool(int)> ready;
    std::function<bool()> action;

private:
    std::string mName;
    std::vector<std::string>& mLog;
};

class TaskListTest : public ::testing::Test {
protected:
    // The list owns the new task; the returned pointer is good only until the list deletes it.
    TLogTask* Add(const std::string& name) {
        auto* task = new TLogTask(name, mLog);
        mList.AddTask(task);
        return task;
    }
    std::vector<std::string> Pass(int mode = 0) {
        mLog.clear();
        mList.Run(mode);
        return mLog;
    }
    using Log = std::vector<std::string>;

    // Declared before mList so that it is destroyed after it: the list's destructor deletes the
    // remaining tasks, and their destructors still write to this log.
    Log mLog;
    TTaskList mList;
};

TEST_F(TaskListTest, RunsReadyTasksInOrderAndDeletesFinishedOnes) {
    Add("a");
    TLogTask* b = Add("b");
    Add("c")->ready = [](int mode) { return mode == 1; };
    b->action = [] { return false; };

    EXPECT_EQ(Pass(0), (Log{"a", "b", "~b"}));
    EXPECT_EQ(Pass(0), (Log{"a"}));
    EXPECT_EQ(Pass(1), (Log{"a", "c"}));
}

TEST_F(TaskListTest, AnimTasksRunInTheDrawPassOnlyWhenAsked) {
    TFakeEngineTime time(1000);
    auto* task = new TCountingTask;
    mList.AddTask(task);
    mList.Run(1);
    EXPECT_EQ(task->steps, 0);
    mList.Run(0);
    EXPECT_EQ(task->steps, 1);
    task->SetRunInDrawPass(true);
    // No time has passed since the last run, yet the task ticks again, since a new task is due on
    // each pass.
    mList.Run(1);
    EXPECT_EQ(task->steps, 2);
}

TEST_F(TaskListTest, RemoveGivesTheTaskBackWithoutDeletingIt) {
    TLogTask* a = Add("a");
    Add("b");
    TLogTask stranger("stranger", mLog);
    EXPECT_FALSE(mList.RemoveTask(&stranger));
    EXPECT_FALSE(mList.RemoveTask(nullptr));

    EXPECT_TRUE(mList.RemoveTask(a));
    // A second removal finds nothing and returns false. From the first one on the test owns a,
    // hence the delete below.
    EXPECT_FALSE(mList.RemoveTask(a));
    EXPECT_EQ(Pass(), (Log{"b"}));
    delete a;
}

TEST_F(TaskListTest, TaskRemovedDuringAPassIsSkippedAndNotDeleted) {
    TLogTask* c = nullptr;
    TLogTask* a = Add("a");
    Add("b");
    c = Add("c");
    // a removes c and deletes it at once, as a window's owner would.
    a->action = [&] {
        EXPECT_TRUE(mList.RemoveTask(c));
        EXPECT_FALSE(mList.RemoveTask(c));
        delete c;
        return true;
    };
    EXPECT_EQ(Pass(), (Log{"a", "~c", "b"}));
    a->action = nullptr;
    EXPECT_EQ(Pass(), (Log{"a", "b"}));
}

TEST_F(TaskListTest, TaskThatRemovesAndDeletesItselfIsNotDeletedAgain) {
    TLogTask* a = Add("a");
    Add("b");
    a->action = [&] {
        mList.RemoveTask(a);
        delete a;
        // A false result normally makes the list delete the task. This one is already gone, so the
        // list must go by its removal and not touch the pointer again.
        return false;
    };
    EXPECT_EQ(Pass(), (Log{"a", "~a", "b"}));
    EXPECT_EQ(Pass(), (Log{"b"}));
}

TEST_F(TaskListTest, TaskThatRemovesItselfBelongsToItsRemover) {
    TLogTask* a = Add("a");
    a->action = [&] {
        mList.RemoveTask(a);
        return false;
    };
    EXPECT_EQ(Pass(), (Log{"a"}));
    EXPECT_EQ(Pass(), (Log{}));
    delete a;
}

TEST_F(TaskListTest, DeleteAllDuringAPassDeletesEveryTaskExactlyOnce) {
    TLogTask* a = Add("a");
    Add("b");
    TLogTask* late = nullptr;
    a->action = [&] {
        mList.DeleteAll();
        late = Add("late");
        // Both DeleteAll and this false result ask for the deletion of a, which must happen once.
        // The task added after DeleteAll is not swept up with the others and runs in the next
        // pass.
        return false;
    };
    EXPECT_EQ(Pass(), (Log{"a", "~a", "~b"}));
    EXPECT_EQ(Pass(), (Log{"late"}));
    EXPECT_TRUE(mList.RemoveTask(late));
    delete late;
}

TEST_F(TaskListTest, TasksAddedDuringAPassFirstRunInTheNextPass) {
    TLogTask* a = Add("a");
    TLogTask* b = Add("b");
    a->action = [&] {
        Add("from-a");
        return true;
    };
    b->action = [&] {
        Add("from-b");
        return true;
    };
    EXPECT_EQ(Pass(), (Log{"a", "b"}));
    a->action = b->action = nullptr;
    EXPECT_EQ(Pass(), (Log{"a", "b", "from-a", "from-b"}));
}

TEST_F(TaskListTest, TasksThatReplaceThemselvesEveryPassDoNotHoldThePass) {
    std::function<bool()> respawn;
    int made = 0;
    respawn = [&] {
        // Each task adds its successor and then finishes. If a pass also ran what was added during
        // it, it would never end. The successors left after the second pass are only destroyed, so
        // they do not call respawn again.
        Add("next" + std::to_string(made++))->action = respawn;
        return false;
    };
    Add("a")->action = respawn;
    Add("b")->action = respawn;
    EXPECT_EQ(Pass(), (Log{"a", "~a", "b", "~b"}));
    EXPECT_EQ(Pass(), (Log{"next0", "~next0", "next1", "~next1"}));
}

TEST_F(TaskListTest, TaskRemovedAndAddedAgainDuringAPassStays) {
    TLogTask* a = Add("a");
    TLogTask* b = Add("b");
    b->action = [&] {
        mList.RemoveTask(a);
        // The earlier removal must not count against the new entry. It goes to the end of the
        // list, which makes the next pass run b before a.
        mList.AddTask(a);
        b->action = nullptr;
        return true;
    };
    EXPECT_EQ(Pass(), (Log{"a", "b"}));
    EXPECT_EQ(Pass(), (Log{"b", "a"}));
}

TEST_F(TaskListTest, NestedPassLeavesTheOuterPassIntact) {
    TLogTask* a = Add("a");
    Add("b")->action = [] { return false; };
    a->action = [&] {
        a->action = nullptr;
        mList.Run(0);
        return true;
    };
    // The second a, b and ~b come from the inner pass. The outer pass then reaches the place of b
    // and must neither run nor delete it again.
    EXPECT_EQ(Pass(), (Log{"a", "a", "b", "~b"}));
    EXPECT_EQ(Pass(), (Log{"a"}));
}

TEST_F(TaskListTest, DeleteAllAndTheDestructorDeleteTheTasksTheListHolds) {
    TLogTask* a = Add("a");
    Add("b");
    // Once removed, a is out of reach of DeleteAll; the second list takes it over later and
    // deletes it in its destructor.
    mList.RemoveTask(a);
    mLog.clear();
    mList.DeleteAll();
    EXPECT_EQ(mLog, (Log{"~b"}));
    EXPECT_EQ(Pass(), (Log{}));

    mLog.clear();
    {
        TTaskList list;
        list.AddTask(a);
        list.AddTask(new TLogTask("c", mLog));
    }
    EXPECT_EQ(mLog, (Log{"~a", "~c"}));
}

}  // namespace
}  // namespace TS50
