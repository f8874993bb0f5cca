#pragma once

#include <atomic>
#include <memory>

#include "core/asset/asset.h"
#include "core/asset/assetmanager.h"
#include "core/base/clock.h"
#include "core/sound/sounddatasource.h"

namespace TS50 {

class TAssetManager;
class TSoundInstance;
class TSoundInstanceData;

// A named sound file, found and loaded through the asset manager. Options after the first "?" of its name:
// "group=<n>" sets its volume group (0 effects, 1 music), "inmemory" holds it in memory instead of streaming it
// from its file. The load (Process) may run on the asset loader thread.
class TSound : public TAsset {
    TS_DECLARE_CLASS(TSound, TAsset)

    TSound(const TString& fileName, int group, bool inMemory);

    // The cached sound of that full name, else a new one for the file found for the plain name (registered with
    // the asset manager under the full name), loaded now or queued; empty for an empty name or no file. Names from
    // data are refused unless they stay inside the asset tree.
    static std::shared_ptr<TSound> Get(const TString& name, bool loadNow,
                                       TAssetNameSource source = TAssetNameSource::kEngine);

    bool Process() override;
    // A new playing instance; empty when the sound failed to load. A sound not yet loaded is loaded first.
    std::shared_ptr<TSoundInstance> Play(bool loop, float fadeIn);
    // Seconds; loads the sound first when needed; 0 without data.
    float GetDuration();

    int GetGroup() const { return mGroup; }
    const TString& GetFileName() const { return mFileName; }
    bool IsInMemory() const { return mInMemory; }
    // Set by the load, read by Play after it (the load state orders the two).
    std::shared_ptr<TSoundDataSource> GetDataSource() const { return mDataSource; }

private:
    void LoadIfNeeded();

    const int mGroup;
    const TString mFileName;
    const bool mInMemory;
    std::shared_ptr<TSoundDataSource> mDataSource;
};

// One playing sound. Made by TSound::Play, which hands it to the sound manager; the manager keeps it until it has
// finished, and callers keep their shared pointer only as long as they want to control it. Main-thread calls:
// Play, SetVolume, SetPan, SetPaused, Kill; the sound thread calls IsDonePlaying, GetGroup, SetMixVolume and
// Refill under the manager's lock.
class TSoundInstance : public std::enable_shared_from_this<TSoundInstance> {
public:
    // Keeps the sound alive, or only watches it when the setting "warnondeadsound" is on, so that code which lets
    // go of a sound while it still plays is reported.
    TSoundInstance(const std::shared_ptr<TSound>& owner, bool loop);
    virtual ~TSoundInstance();
    TSoundInstance(const TSoundInstance&) = delete;
    TSoundInstance& operator=(const TSoundInstance&) = delete;

    // Starts from the beginning, or waits for the manager's pause to end when it is paused.
    void Play(float fadeIn);
    void SetVolume(float volume);
    void SetMixVolume(float volume);
    void SetPan(float pan);
    // Pausing stops the sound where it is; resuming goes on from there, or starts a sound that was started during
    // the pause. A killed instance is stopped by a pause and not resumed.
    void SetPaused(bool paused);
    void Kill(float fadeOut);
    bool IsDonePlaying();
    int GetGroup() const;
    bool IsLooping() const { return mLoop; }
    bool IsPaused() const { return mPaused; }
    bool Refill();

private:
    void StartData(float fadeIn);

    bool mPaused = false;
    std::atomic<bool> mKilled{false};
    const bool mLoop;
    const bool mWatchOwner;
    const int mGroup;
    bool mStartPending = false;
    float mPendingFade = 0.0f;
    std::shared_ptr<TSound> mOwner;
    std::weak_ptr<TSound> mWeakOwner;
    TString mOwnerName;
    std::unique_ptr<TSoundInstanceData> mData;
};

// Registers the sound kinds ("ogg", "spx") with the asset manager.
void RegisterSoundFactories(TAssetManager& manager);

}  // namespace TS50
