#pragma once

#include <cstdint>

// Stand-in for the sound manager until the sound subsystem lands: it mixes nothing.
namespace TS50 {

// The mixing singleton. Frame() counts calls; the main-thread sound pass would run on every second one.
class TSoundManager {
public:
    TSoundManager() { Current() = this; }
    ~TSoundManager() {
        if (Current() == this) Current() = nullptr;
    }
    TSoundManager(const TSoundManager&) = delete;
    TSoundManager& operator=(const TSoundManager&) = delete;

    static TSoundManager* Instance() { return Current(); }
    void SetPaused(bool paused) { mPaused = paused; }
    bool IsPaused() const { return mPaused; }
    void Frame() { ++mFrames; }

private:
    static TSoundManager*& Current() {
        static TSoundManager* current = nullptr;
        return current;
    }

    bool mPaused = false;
    std::uint32_t mFrames = 0;
};

}  // namespace TS50
