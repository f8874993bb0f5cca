#pragma once

#include <cstdint>

// Stand-in for the sound manager until the sound subsystem lands: it mixes nothing.
namespace TS50 {

// Who holds the sound muted. Each source has its own flag, so one source lifting its mute never undoes another's.
enum class TSoundMute { kSoundOff, kGameState, kPortal };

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
    void SetMuted(TSoundMute source, bool muted) { mMuted[static_cast<int>(source)] = muted; }
    bool IsMuted(TSoundMute source) const { return mMuted[static_cast<int>(source)]; }

private:
    static TSoundManager*& Current() {
        static TSoundManager* current = nullptr;
        return current;
    }

    bool mPaused = false;
    std::uint32_t mFrames = 0;
    bool mMuted[3] = {};
};

}  // namespace TS50
