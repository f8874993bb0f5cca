/*
 * Runs procedures on detached system threads and tracks each in an object shared by its handle and
 * the thread itself. CreateThread returns only once the new thread has published its id; the
 * thread then waits, if asked to, for ResumeThread, runs the procedure and stores the exit code.
 * One lock per object guards the start flag, priority and result. The current handle and the last
 * error are kept per thread.
 */
#include "host/os/thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace host {

// Shared by the handle and the running thread; whichever lets go last frees it.
class ThreadObject {
public:
    ThreadProc proc = nullptr;
    void* parameter = nullptr;

    std::mutex lock;
    std::condition_variable changed;
    pid_t tid = 0;  // set by the thread before anything else
    bool waitingToStart = false;
    bool finished = false;
    std::uint32_t exitCode = STILL_ACTIVE;
    int priority = THREAD_PRIORITY_NORMAL;

    // One reference for the handle and one for the thread, so closing the handle and ending the
    // thread may come in either order.
    std::atomic<int> references{2};

    void Release() {
        // The release half publishes this side's writes and the acquire half lets the last one see
        // them before deleting.
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
};

namespace {

thread_local ThreadObject* tCurrent = nullptr;
thread_local std::uint32_t tLastError = 0;

pid_t CurrentTid() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// Accepts only the seven named priorities. Other values, such as 3, give false and leave *offset
// alone.
bool NiceOffset(int priority, int* offset) {
    switch (priority) {
        case THREAD_PRIORITY_IDLE:
            *offset = 19;
            return true;
        case THREAD_PRIORITY_LOWEST:
            *offset = 10;
            return true;
        case THREAD_PRIORITY_BELOW_NORMAL:
            *offset = 5;
            return true;
        case THREAD_PRIORITY_NORMAL:
            *offset = 0;
            return true;
        case THREAD_PRIORITY_ABOVE_NORMAL:
            *offset = -5;
            return true;
        case THREAD_PRIORITY_HIGHEST:
            *offset = -10;
            return true;
        case THREAD_PRIORITY_TIME_CRITICAL:
            *offset = -20;
            return true;
        default:
            return false;
    }
}

// Best effort: an unprivileged process may lower a thread's priority but usually not raise it again.
void ApplyPriority(pid_t tid, int priority, int offset) {
    // getpriority can return -1 as a real nice value, so only errno tells a failure.
    errno = 0;
    // On Linux the process id names the main thread here. Measuring from it rather than from the
    // target keeps repeated calls from adding up.
    const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    // With base 5, HIGHEST gives 5 - 10 = -5; with base 15, LOWEST gives 25, held to 19.
    const int nice = std::max(-20, std::min(19, (errno == 0 ? base : 0) + offset));
    sched_param param{};
    param.sched_priority = 0;
    const int policy = sched_getscheduler(tid);
    // The idle class is entered and left only here; a thread under another policy keeps it unless
    // idle is asked for.
    if (priority == THREAD_PRIORITY_IDLE) {
        if (policy != SCHED_IDLE) sched_setscheduler(tid, SCHED_IDLE, &param);
    } else if (policy == SCHED_IDLE) {
        sched_setscheduler(tid, SCHED_OTHER, &param);
    }
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice);
}

void* ThreadEntry(void* argument) {
    auto* thread = static_cast<ThreadObject*>(argument);
    tCurrent = thread;
    {
        std::unique_lock<std::mutex> guard(thread->lock);
        // The id must be published before the wait for the start: CreateThread sleeps until it is
        // set and would otherwise never return for a suspended thread.
        thread->tid = CurrentTid();
        thread->changed.notify_all();
        thread->changed.wait(guard, [thread] { return !thread->waitingToStart; });
    }
    const std::uint32_t code = thread->proc(thread->parameter);
    {
        // SetThreadPriority checks finished under this lock, so it either acts while the thread
        // still exists or leaves the id alone.
        std::lock_guard<std::mutex> guard(thread->lock);
        thread->exitCode = code;
        thread->finished = true;
    }
    tCurrent = nullptr;
    // May delete the object, so nothing can touch it afterwards.
    thread->Release();
    return nullptr;
}

}  // namespace

ThreadHandle CreateThread(ThreadProc proc, void* parameter, std::uint32_t flags, std::uint32_t* threadId) {
    if (!proc) {
        SetLastError(EINVAL);
        return nullptr;
    }
    auto* thread = new ThreadObject;
    thread->proc = proc;
    thread->parameter = parameter;
    thread->waitingToStart = (flags & CREATE_SUSPENDED) != 0;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Nobody joins these threads; detaching lets the system reclaim each one when it ends.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t system;
    const int result = pthread_create(&system, &attributes, ThreadEntry, thread);
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        // Deleted directly, not through Release, because no thread exists to give back the second
        // reference.
        delete thread;
        SetLastError(static_cast<std::uint32_t>(result));
        return nullptr;
    }
    // Wait for the id, so that the caller can set the priority of the real thread at once.
    std::unique_lock<std::mutex> guard(thread->lock);
    thread->changed.wait(guard, [thread] { return thread->tid != 0; });
    if (threadId) *threadId = static_cast<std::uint32_t>(thread->tid);
    return thread;
}

bool ResumeThread(ThreadHandle thread) {
    if (!thread) {
        SetLastError(EINVAL);
        return false;
    }
    std::lock_guard<std::mutex> guard(thread->lock);
    if (!thread->waitingToStart) return false;
    thread->waitingToStart = false;
    thread->changed.notify_all();
    return true;
}

bool SetThreadPriority(ThreadHandle thread, int priority) {
    int offset = 0;
    if (!thread || !NiceOffset(priority, &offset)) {
        SetLastError(EINVAL);
        return false;
    }
    // Holding the lock keeps the thread from finishing, so its id cannot be reused meanwhile.
    std::lock_guard<std::mutex> guard(thread->lock);
    // Stored even when the system refuses the change or the thread has ended, so GetThreadPriority
    // reports the request, not the nice value in force.
    thread->priority = priority;
    if (!thread->finished) ApplyPriority(thread->tid, priority, offset);
    return true;
}

int GetThreadPriority(ThreadHandle thread) {
    if (!thread) {
        SetLastError(EINVAL);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    std::lock_guard<std::mutex> guard(thread->lock);
    return thread->priority;
}

// A procedure that itself returns 259 cannot be told from one still running.
bool GetExitCodeThread(ThreadHandle thread, std::uint32_t* exitCode) {
    if (!thread || !exitCode) {
        SetLastError(EINVAL);
        return false;
    }
    std::lock_guard<std::mutex> guard(thread->lock);
    *exitCode = thread->exitCode;
    return true;
}

bool CloseThreadHandle(ThreadHandle thread) {
    if (!thread) {
        SetLastError(EINVAL);
        return false;
    }
    // A thread still held back at its start would never end: let it run so that it can clean up.
    ResumeThread(thread);
    // Gives up only the handle's reference. The handle must not be used again, as the object may
    // already be gone.
    thread->Release();
    return true;
}

// Adds no reference, so the result must not be closed on its own account; that would use up the
// creator's share.
ThreadHandle GetCurrentThread() { return tCurrent; }

std::uint32_t GetCurrentThreadId() { return static_cast<std::uint32_t>(CurrentTid()); }

std::uint32_t GetLastError() { return tLastError; }

void SetLastError(std::uint32_t code) { tLastError = code; }

std::string ErrorText(std::uint32_t code) {
    char buffer[256] = {};
    // The GNU strerror_r may return a static text instead of filling the buffer.
    const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    return text ? std::string(text) : std::string();
}

}  // namespace host
