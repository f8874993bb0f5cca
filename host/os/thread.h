#pragma once

#include <cstdint>
#include <string>

namespace host {

// Threads of the process, shaped like the Windows calls the engine was written against: a thread runs a
// procedure with one argument, is known by a handle and a 32-bit id, has a priority and leaves an exit code.
// Priorities are best effort: they map onto nice values (and the idle scheduling class) where the system allows
// it; a refusal never fails the call.

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// Exit code of a thread that has not ended yet.
constexpr std::uint32_t STILL_ACTIVE = 259;

// Creation flag: the thread waits before its procedure until ResumeThread.
constexpr std::uint32_t CREATE_SUSPENDED = 0x4;

using ThreadProc = std::uint32_t (*)(void* parameter);

class ThreadObject;
using ThreadHandle = ThreadObject*;

// Starts a thread running proc(parameter). Returns null (and sets GetLastError) when the system refuses.
// The thread's id goes to *threadId when given.
ThreadHandle CreateThread(ThreadProc proc, void* parameter, std::uint32_t flags, std::uint32_t* threadId);
// Lets a thread made with CREATE_SUSPENDED run. False for a thread that is not waiting to start.
bool ResumeThread(ThreadHandle thread);

// Records the priority and applies it as far as the system lets this process. False only for a bad handle or an
// unknown priority value.
bool SetThreadPriority(ThreadHandle thread, int priority);
// The priority last set (THREAD_PRIORITY_NORMAL at start); THREAD_PRIORITY_ERROR_RETURN for a bad handle.
int GetThreadPriority(ThreadHandle thread);

// STILL_ACTIVE while the thread runs, then the procedure's result. False for a bad handle.
bool GetExitCodeThread(ThreadHandle thread, std::uint32_t* exitCode);
// Gives the handle up. A thread still running goes on and cleans up after itself when it ends.
bool CloseThreadHandle(ThreadHandle thread);

// The calling thread's handle when host made it, else null.
ThreadHandle GetCurrentThread();
// The calling thread's system id.
std::uint32_t GetCurrentThreadId();

// The last system error of a failed host call on this thread, and a readable text for such a number.
std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);
std::string ErrorText(std::uint32_t code);

}  // namespace host
