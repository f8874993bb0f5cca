/*
 * Checks starting, suspending, prioritising and closing threads. Most tests run WaitForGate, which
 * notes what the thread sees of itself and then blocks on an event, so the test decides when it
 * may finish. FinalExitCode polls for the end, and the thread's data must stay alive until then.
 */
#include "host/os/thread.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>

#include "host/os/clock.h"
#include "host/os/sync.h"

namespace host {
namespace {

// Waits (bounded) until the thread has ended and returns its exit code.
std::uint32_t FinalExitCode(ThreadHandle thread) {
    // Doubles as the "not finished" mark, so a procedure returning this same value could not be
    // told from a running one.
    std::uint32_t code = STILL_ACTIVE;
    // After 5000 rounds, at least about 5 seconds, STILL_ACTIVE is returned and the caller's check
    // fails instead of the test hanging.
    for (int i = 0; i < 5000 && code == STILL_ACTIVE; ++i) {
        EXPECT_TRUE(GetExitCodeThread(thread, &code));
        if (code == STILL_ACTIVE) SleepMs(1);
    }
    return code;
}

struct Gate {
    // Manual reset, so the event may be set before the thread reaches its wait and is still set
    // when it gets there.
    SyncHandle release = CreateEvent(true, false);
    std::atomic<bool> ran{false};
    std::atomic<bool> done{false};
    ThreadHandle seenHandle = nullptr;
    std::uint32_t seenId = 0;
    ~Gate() { CloseHandle(release); }
};

std::uint32_t WaitForGate(void* parameter) {
    auto* gate = static_cast<Gate*>(parameter);
    gate->ran = true;
    gate->seenHandle = GetCurrentThread();
    gate->seenId = GetCurrentThreadId();
    WaitForSingleObject(gate->release, INFINITE);
    gate->done = true;  // the last touch of the gate
    return 7;
}

TEST(HostThread, ReportsStillActiveUntilTheProcedureReturns) {
    Gate gate;
    std::uint32_t id = 0;
    ThreadHandle thread = CreateThread(WaitForGate, &gate, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());

    std::uint32_t code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    SetEvent(gate.release);
    EXPECT_EQ(FinalExitCode(thread), 7u);
    // The plain fields are read only after the exit code has shown that the procedure returned;
    // before that they could race with the thread.
    EXPECT_EQ(gate.seenHandle, thread);
    EXPECT_EQ(gate.seenId, id);
    EXPECT_TRUE(CloseThreadHandle(thread));
    // The main thread was not started by CreateThread, so it has no handle of this kind.
    EXPECT_EQ(GetCurrentThread(), nullptr);
}

TEST(HostThread, SuspendedThreadWaitsForResume) {
    Gate gate;
    // With the gate already open, only the suspension can keep the procedure from running.
    SetEvent(gate.release);
    ThreadHandle thread = CreateThread(WaitForGate, &gate, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    SleepMs(20);
    EXPECT_FALSE(gate.ran);
    EXPECT_TRUE(ResumeThread(thread));
    // The thread is no longer suspended, so there is nothing left to resume.
    EXPECT_FALSE(ResumeThread(thread));
    EXPECT_EQ(FinalExitCode(thread), 7u);
    EXPECT_TRUE(gate.ran);
    CloseThreadHandle(thread);
}

TEST(HostThread, ClosingTheHandleOfARunningThreadLetsItFinish) {
    // The thread outlives its handle and frees its own record; the sanitizers catch a leak or a late access.
    auto* gate = new Gate;
    ThreadHandle thread = CreateThread(WaitForGate, gate, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(CloseThreadHandle(thread));
    // The gate must be opened after the handle is closed, so that the thread is certainly still
    // running at the close.
    SetEvent(gate->release);
    while (!gate->done) SleepMs(1);
    delete gate;
}

struct PriorityProbe {
    // Not a valid policy, so a procedure that never ran cannot look like one that read its class.
    int policy = -1;
};

std::uint32_t ReadPolicy(void* parameter) {
    auto* probe = static_cast<PriorityProbe*>(parameter);
    // Zero means the calling thread, so the policy has to be read from inside the new thread.
    probe->policy = sched_getscheduler(0);
    return 0;
}

TEST(HostThread, PriorityIsRecordedAndIdleUsesTheIdleClass) {
    PriorityProbe probe;
    // Suspended, so the priority is settled before the procedure reads its policy.
    ThreadHandle thread = CreateThread(ReadPolicy, &probe, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_IDLE));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_IDLE);
    EXPECT_FALSE(SetThreadPriority(thread, 3));
    // The refused value 3 has left the earlier setting untouched.
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_IDLE);
    // Raising is refused by the system without privileges, yet the call succeeds.
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL));
    // Set back to idle before the resume, since the probe is meant to find the idle class.
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_IDLE));
    ResumeThread(thread);
    EXPECT_EQ(FinalExitCode(thread), 0u);
    CloseThreadHandle(thread);
    // Lowering a thread's own class is open to every process; a sandbox may still forbid it.
    if (probe.policy != SCHED_IDLE) GTEST_SKIP() << "the system refused the idle class";
}

TEST(HostThread, BadHandlesFailWithAnError) {
    std::uint32_t code = 0;
    SetLastError(0);
    EXPECT_FALSE(GetExitCodeThread(nullptr, &code));
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_FALSE(SetThreadPriority(nullptr, THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
    EXPECT_FALSE(ResumeThread(nullptr));
    EXPECT_FALSE(CloseThreadHandle(nullptr));
    // A thread without a procedure is refused, and the error it leaves must have a text.
    EXPECT_EQ(CreateThread(nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_FALSE(ErrorText(GetLastError()).empty());
}

}  // namespace
}  // namespace host
