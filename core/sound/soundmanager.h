#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "core/base/mutex.h"
#include "core/base/thread.h"
#include "core/sound/soundinstancedata.h"

namespace TS50 {

class TPrefsDB;
class TSoundInstance;
class TSoundManagerData;
class TSoundThread;

// Who silences the sound. The master volume heard is the user's master volume while no source mutes it, else 0.
enum class TSoundMute { kSoundOff, kGameState, kPortal };

// The sound singleton: owns the device side, keeps every playing instance until it has finished, holds the master
// volume, one volume per group (0 effects, 1 music; a group without one counts 1.0), the mute flags and the
// global pause, and runs the sound thread that refills the stream buffers every 30 ms.
//
// Threads: the main thread makes every public call except UpdateStreams, which is the sound thread's. The manager
// lock guards the active set and the group volumes; the sound thread holds it only to take stock of the set and
// set mix volumes, never while it decodes, and lets finished instances go after releasing it. Lock order: the
// manager lock, then an instance's mutex.
class TSoundManager {
public:
    // startThread false leaves the passes to the caller (tests drive UpdateStreams by hand).
    explicit TSoundManager(bool startThread = true);
    // Stops the thread, kills every instance at once and releases the device.
    virtual ~TSoundManager();
    TSoundManager(const TSoundManager&) = delete;
    TSoundManager& operator=(const TSoundManager&) = delete;

    static TSoundManager* Instance();

    void AddInstance(const std::shared_ptr<TSoundInstance>& instance);
    // -1: the user's master volume; else that times the group's volume.
    float GetVolume(int group) const;
    // The mix volume of a group's instances: the heard master volume times the group's volume.
    float GetGroupVolume(int group);
    // Volumes are clamped to 0..1 and applied to every playing instance at once.
    void SetMasterVolume(float volume);
    void SetGroupVolume(int group, float volume);
    void SetMuted(TSoundMute source, bool muted);
    bool IsMuted(TSoundMute source) const;
    void ApplyVolumes();
    // Pauses or resumes every instance; instances started while paused start on resume.
    void SetPaused(bool paused);
    bool IsPaused() const { return mPaused; }
    // Kills the group's instances (-1: all) at once and forgets them.
    void StopGroup(int group);
    // The player's volumes: groups 0 and 1 from "soundlevel" and "musiclevel" (thousandths, default 750), and
    // the mute "soundoff", of the current player.
    void ApplyPreferences(TPrefsDB& prefs);

    // The sound thread's pass: drops finished instances, sets mix volumes and refills the others.
    void UpdateStreams();
    // The main-thread pass; nothing is queued for the main thread.
    void Update();
    // Called every frame; runs Update on every second call.
    void OnFrame();

    TSoundManagerData* GetData() const { return mData.get(); }
    TMutex& GetLock() { return mLock; }
    // The setting "warnondeadsound", read once when the manager was made.
    bool WarnsOnDeadSound() const { return mWarnOnDeadSound; }
    std::size_t GetActiveCount();

private:
    float HeardMasterVolume() const;

    static std::atomic<TSoundManager*> sInstance;

    std::atomic<float> mMasterVolume{1.0f};
    std::atomic<std::uint32_t> mMuteFlags{0};
    std::atomic<bool> mPaused{false};
    const bool mWarnOnDeadSound;
    std::map<int, float> mGroupVolumes;
    std::set<std::shared_ptr<TSoundInstance>> mActive;
    TMutex mLock;
    // Keeps two passes (the thread's and a caller's) from overlapping; taken before the manager lock.
    std::mutex mPassLock;
    std::unique_ptr<TSoundManagerData> mData;
    std::unique_ptr<TSoundThread> mThread;
    std::uint32_t mFrameCounter = 0;
};

// The playing side for a new instance: the sound manager's device when there is one, else a silent one.
std::unique_ptr<TSoundInstanceData> MakeSoundInstanceData(TClockPtr clock, std::shared_ptr<TSoundDataSource> source,
                                                          std::shared_ptr<TSound> sound, bool loop);

}  // namespace TS50
