/*
 * Keeps the set of playing instances, works out how loud each group is heard, and drives streaming
 * from a thread of its own. Instances enter mActive through AddInstance and leave it in
 * UpdateStreams when done, or in StopGroup when killed. The set and the group volumes are changed
 * under mLock, and methods holding it call others that take it, as ApplyVolumes calls
 * GetGroupVolume, so the same thread must be able to lock it again. UpdateStreams takes mPassLock
 * before mLock; keep that order.
 */
#include "core/sound/soundmanager.h"

#include <algorithm>
#include <vector>

#include "core/base/settings.h"
#include "core/prefs/prefsdb.h"
#include "core/sound/sound.h"
#include "core/sound/soundmanagerdata.h"
#include "host/os/clock.h"

namespace TS50 {

namespace {

constexpr std::uint32_t kSoundThreadPeriodMs = 30;

// Each source has its own bit (value 2 gives 4), so sound returns only when the last source that
// muted it is cleared.
std::uint32_t MuteBit(TSoundMute source) { return 1u << static_cast<unsigned>(source); }

}  // namespace

// Refills the stream buffers every 30 ms until stopped.
class TSoundThread final : public TThread {
public:
    explicit TSoundThread(TSoundManager& manager) : mManager(manager) {}
    // Stopped here, because by the time the base destructor runs this class's part, which Run
    // uses, is already gone.
    ~TSoundThread() override { Stop(); }

    void Run(const std::atomic<bool>* stopFlag) override {
        while (!stopFlag->load()) {
            host::SleepMs(kSoundThreadPeriodMs);
            // A stop requested during the sleep is noticed before another pass begins.
            if (stopFlag->load()) break;
            mManager.UpdateStreams();
        }
    }

private:
    TSoundManager& mManager;
};

std::atomic<TSoundManager*> TSoundManager::sInstance{nullptr};

TSoundManager::TSoundManager(bool startThread) : mWarnOnDeadSound(GetSettingBool("warnondeadsound")) {
    sInstance = this;
    mData = CreateSoundManagerData();
    if (startThread) {
        // Started last, so that its first pass finds mData in place. Without the thread something
        // else has to call UpdateStreams, or finished instances stay in mActive and fades stand
        // still.
        mThread = std::make_unique<TSoundThread>(*this);
        mThread->Start(0);
    }
}

TSoundManager::~TSoundManager() {
    // The thread goes first so that it runs no pass while the set is taken apart; mData goes after
    // the set has let go of its instances.
    mThread.reset();
    StopGroup(-1);
    {
        TMutexLock hold(mLock, -1);
        mActive.clear();
        mGroupVolumes.clear();
    }
    mData.reset();
    TSoundManager* self = this;
    // Clears the pointer only if it still names this manager, so a manager created later stays
    // registered.
    sInstance.compare_exchange_strong(self, nullptr);
}

TSoundManager* TSoundManager::Instance() { return sInstance; }

void TSoundManager::AddInstance(const std::shared_ptr<TSoundInstance>& instance) {
    TMutexLock hold(mLock, -1);
    mActive.insert(instance);
}

// The volume as set, ignoring mutes: a master of 0.5 and a group at 0.5 give 0.25. A group of -1
// asks for the master alone, and a group never set counts as 1. GetGroupVolume gives the one that
// is heard.
float TSoundManager::GetVolume(int group) const {
    if (group == -1) return mMasterVolume;
    const auto entry = mGroupVolumes.find(group);
    return mMasterVolume * (entry == mGroupVolumes.end() ? 1.0f : entry->second);
}

// Muting leaves mMasterVolume untouched, so unmuting brings back the old level.
float TSoundManager::HeardMasterVolume() const { return mMuteFlags ? 0.0f : mMasterVolume.load(); }

float TSoundManager::GetGroupVolume(int group) {
    TMutexLock hold(mLock, -1);
    const auto entry = mGroupVolumes.find(group);
    return HeardMasterVolume() * (entry == mGroupVolumes.end() ? 1.0f : entry->second);
}

void TSoundManager::SetMasterVolume(float volume) {
    mMasterVolume = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolumes();
}

void TSoundManager::SetGroupVolume(int group, float volume) {
    {
        TMutexLock hold(mLock, -1);
        mGroupVolumes[group] = std::clamp(volume, 0.0f, 1.0f);
    }
    ApplyVolumes();
}

void TSoundManager::SetMuted(TSoundMute source, bool muted) {
    if (muted) {
        mMuteFlags |= MuteBit(source);
    } else {
        mMuteFlags &= ~MuteBit(source);
    }
    ApplyVolumes();
}

bool TSoundManager::IsMuted(TSoundMute source) const { return (mMuteFlags & MuteBit(source)) != 0; }

void TSoundManager::ApplyVolumes() {
    TMutexLock hold(mLock, -1);
    for (const std::shared_ptr<TSoundInstance>& instance : mActive) {
        if (instance) instance->SetMixVolume(GetGroupVolume(instance->GetGroup()));
    }
}

void TSoundManager::SetPaused(bool paused) {
    if (paused == mPaused) return;
    // An instance started during the pause reads this flag in its own Play and waits; the walk
    // below starts it on resume.
    mPaused = paused;
    TMutexLock hold(mLock, -1);
    for (const std::shared_ptr<TSoundInstance>& instance : mActive) {
        if (instance) instance->SetPaused(paused);
    }
}

void TSoundManager::StopGroup(int group) {
    // Declared outside the locked block, so the references it holds are dropped after mLock is
    // released, and an instance destroyed by that does not run its destructor under the lock.
    std::vector<std::shared_ptr<TSoundInstance>> stopped;
    {
        TMutexLock hold(mLock, -1);
        for (auto it = mActive.begin(); it != mActive.end();) {
            if (*it && (group == -1 || (*it)->GetGroup() == group)) {
                (*it)->Kill(0.0f);
                stopped.push_back(*it);
                it = mActive.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void TSoundManager::ApplyPreferences(TPrefsDB& prefs) {
    // Levels are stored in thousandths: the default 750 becomes 0.75, and 1500 is clamped to 1 by
    // SetGroupVolume.
    SetGroupVolume(0, static_cast<float>(prefs.GetInt("soundlevel", 750, TPrefsDB::kCurrentUser)) / 1000.0f);
    SetGroupVolume(1, static_cast<float>(prefs.GetInt("musiclevel", 750, TPrefsDB::kCurrentUser)) / 1000.0f);
    SetMuted(TSoundMute::kSoundOff, prefs.GetInt("soundoff", 0, TPrefsDB::kCurrentUser) != 0);
}

void TSoundManager::UpdateStreams() {
    // Held for the whole pass, refills included, so two callers cannot refill the same instance at
    // once.
    std::lock_guard<std::mutex> pass(mPassLock);
    std::vector<std::shared_ptr<TSoundInstance>> playing;
    std::vector<std::shared_ptr<TSoundInstance>> finished;
    {
        TMutexLock hold(mLock, -1);
        playing.reserve(mActive.size());
        for (auto it = mActive.begin(); it != mActive.end();) {
            const std::shared_ptr<TSoundInstance>& instance = *it;
            if (!instance) {
                ++it;
            } else if (instance->IsDonePlaying()) {
                // Copied before the erase, since instance refers to the set's own element, which
                // the erase destroys.
                finished.push_back(instance);
                it = mActive.erase(it);
            } else {
                // Repeated on each pass even when no volume has changed, because this call is also
                // what advances a running fade.
                instance->SetMixVolume(GetGroupVolume(instance->GetGroup()));
                playing.push_back(instance);
                ++it;
            }
        }
    }
    // Decoding happens outside the manager lock, and the last references to finished instances (and so perhaps
    // to their sounds) go with no lock held.
    for (const std::shared_ptr<TSoundInstance>& instance : playing) instance->Refill();
}

void TSoundManager::Update() { TMutexLock hold(mLock, -1); }

void TSoundManager::OnFrame() {
    // Update runs on odd counts only, so on every second frame.
    if (mFrameCounter++ % 2 == 1) Update();
}

std::size_t TSoundManager::GetActiveCount() {
    TMutexLock hold(mLock, -1);
    return mActive.size();
}

std::unique_ptr<TSoundInstanceData> MakeSoundInstanceData(TClockPtr clock, std::shared_ptr<TSoundDataSource> source,
                                                          std::shared_ptr<TSound> sound, bool loop) {
    // Without a manager, or with one that has no data, the instance gets the silent base class,
    // whose one-shots end by their clock. The arguments are moved only on the path that returns,
    // so they are still intact for the fallback.
    if (TSoundManager* manager = TSoundManager::Instance()) {
        if (TSoundManagerData* data = manager->GetData()) {
            return data->CreateInstanceData(std::move(clock), std::move(source), std::move(sound), loop);
        }
    }
    return std::make_unique<TSoundInstanceData>(std::move(clock), std::move(source), std::move(sound), loop);
}

}  // namespace TS50
