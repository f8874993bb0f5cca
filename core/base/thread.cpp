#include "core/base/thread.h"

#include <cstdint>
#include <memory>

#include "core/base/threadnumber.h"
#include "host/os/clock.h"
#include "host/os/thread.h"

namespace TS50 {

class TThreadData {
public:
    std::uint32_t mThreadId = 0;
    host::ThreadHandle mThread = nullptr;
    // Shared with the running thread so that the flag lives as long as either needs it.
    std::shared_ptr<std::atomic<bool>> mStopFlag = std::make_shared<std::atomic<bool>>(false);
};

namespace {

constexpr std::uint32_t kStopPollMs = 20;

// What a started thread receives: its object and its own share of the stop flag.
struct TThreadStart {
    TThread* thread;
    std::shared_ptr<std::atomic<bool>> stopFlag;
};

std::uint32_t ThreadEntry(void* parameter) {
    AssignThreadNumber();
    std::unique_ptr<TThreadStart> start(static_cast<TThreadStart*>(parameter));
    start->thread->Run(start->stopFlag.get());
    return 0;
}

int AppliedPriority(int priority) {
    switch (priority) {
        case host::THREAD_PRIORITY_ABOVE_NORMAL:
            return host::THREAD_PRIORITY_ABOVE_NORMAL;
        case host::THREAD_PRIORITY_BELOW_NORMAL:
            return host::THREAD_PRIORITY_BELOW_NORMAL;
        case host::THREAD_PRIORITY_LOWEST:
            return host::THREAD_PRIORITY_IDLE;
        default:
            return host::THREAD_PRIORITY_NORMAL;
    }
}

}  // namespace

TThread::TThread() : mData(new TThreadData) {}

TThread::~TThread() {
    Stop();
    if (mData->mThread) host::CloseThreadHandle(mData->mThread);
    delete mData;
}

void TThread::RequestStop() {
    if (mData) mData->mStopFlag->store(true);
}

void TThread::Start(int priority) {
    if (mData->mThread) host::CloseThreadHandle(mData->mThread);
    // Held back until its priority is in place, so the body never runs at the wrong one.
    auto* start = new TThreadStart{this, mData->mStopFlag};
    mData->mThread = host::CreateThread(ThreadEntry, start, host::CREATE_SUSPENDED, &mData->mThreadId);
    if (!mData->mThread) {
        delete start;
        return;
    }
    host::SetThreadPriority(mData->mThread, AppliedPriority(priority));
    host::ResumeThread(mData->mThread);
}

void TThread::Stop() {
    if (!mData) return;
    RequestStop();
    if (mData->mThread) {
        std::uint32_t code = host::STILL_ACTIVE;
        bool queried = true;
        do {
            queried = host::GetExitCodeThread(mData->mThread, &code);
            host::SleepMs(kStopPollMs);
        } while (queried && code == host::STILL_ACTIVE);
    }
    mData->mStopFlag->store(false);
}

bool TThread::IsStopRequested() const { return !mData || mData->mStopFlag->load(); }

}  // namespace TS50
