/*
 * Turns a sound name into a shared, loadable TSound, and a loaded TSound into playing instances.
 * Get parses the options in the name, asks the asset manager for a cached sound and otherwise
 * registers a new one; Process attaches the data source, which Play and GetDuration use only once
 * the load state says loaded. Each TSoundInstance forwards its work to mData and keeps the state
 * that decides between starting, resuming and staying stopped. An instance must already be held by
 * a shared pointer when its Play runs, because Play calls shared_from_this.
 */
#include "core/sound/sound.h"

#include <cstdlib>

#include "core/asset/assetmanager.h"
#include "core/base/debuglog.h"
#include "core/sound/soundinstancedata.h"
#include "core/sound/soundmanager.h"

namespace TS50 {

TSound::TSound(const TString& fileName, int group, bool inMemory)
    : mGroup(group), mFileName(fileName), mInMemory(inMemory) {}

std::shared_ptr<TSound> TSound::Get(const TString& name, bool loadNow, TAssetNameSource source) {
    if (name.IsEmpty()) return nullptr;
    // Checked before the cache lookup and the file search, so a refused name reaches neither.
    if (source == TAssetNameSource::kData && !IsAssetTreePath(name.CStr(), "/\\?,=")) {
        DebugOut(TString::Format("TSound::Get: refused %s: names from data stay inside the asset tree", name));
        return nullptr;
    }
    int group = 0;
    bool inMemory = false;
    TString plain = name;
    // For "music/theme?group=1,inmemory" the mark is at 11: atoi reads "1,inmemory" and stops at
    // the comma, giving group 1, inMemory becomes true and plain is "music/theme". A group that is
    // not a number gives 0.
    const std::int32_t mark = name.FindChar('?');
    if (mark != TString::kNotFound) {
        const TString options = name.Substring(mark + 1);
        const std::int32_t groupAt = options.Find("group=");
        if (groupAt != TString::kNotFound) group = std::atoi(options.Substring(groupAt + 6).CStr());
        inMemory = options.Find("inmemory") != TString::kNotFound;
        plain = name.Substring(0, mark);
    }
    TAssetManager* manager = GetAssetManager();
    if (manager) {
        // The key is the full name, so one file asked for with different options gives separate
        // sounds, each with its own fixed group. A cached sound is returned without starting a
        // load here, even with loadNow; Play and GetDuration load it when needed.
        if (std::shared_ptr<TSound> cached = AssetCast<TSound>(manager->FindAsset(name))) return cached;
    }
    const TString fileName = FindSoundFile(plain);
    if (fileName.IsEmpty()) return nullptr;
    auto sound = std::make_shared<TSound>(fileName, group, inMemory);
    if (manager) manager->AddAsset(name, sound, false);
    if (loadNow) {
        if (sound->GetLoadState() == kAssetNotLoaded) sound->LoadNow();
    } else {
        sound->RequestLoad(false);
    }
    return sound;
}

bool TSound::Process() {
    mDataSource = CreateSoundDataSource(mFileName, !mInMemory);
    if (!mDataSource) {
        DebugOut(TString::Format("TSound Loader: No valid sound file found: %s", mFileName));
        // LoadIfNeeded loads only from the not-loaded state, so a failed sound is not tried again
        // by it: Play then returns null and GetDuration 0.
        SetLoadState(kAssetFailed);
        return false;
    }
    SetLoadState(kAssetLoaded);
    return true;
}

void TSound::LoadIfNeeded() {
    // The loader thread sets the data source before it marks the sound loaded: the source is read only after.
    if (GetLoadState() == kAssetNotLoaded) LoadNow();
}

std::shared_ptr<TSoundInstance> TSound::Play(bool loop, float fadeIn) {
    LoadIfNeeded();
    if (GetLoadState() != kAssetLoaded || !mDataSource) return nullptr;
    auto instance = std::make_shared<TSoundInstance>(std::static_pointer_cast<TSound>(shared_from_this()), loop);
    TSoundManager* manager = TSoundManager::Instance();
    // The mix volume goes in before the start, and AddInstance comes after it, so the sound thread
    // cannot meet an instance that has not been through Play.
    if (manager) instance->SetMixVolume(manager->GetGroupVolume(mGroup));
    instance->Play(fadeIn);
    if (manager) manager->AddInstance(instance);
    return instance;
}

float TSound::GetDuration() {
    LoadIfNeeded();
    if (GetLoadState() != kAssetLoaded || !mDataSource) return 0.0f;
    return static_cast<float>(mDataSource->GetDuration());
}

TSoundInstance::TSoundInstance(const std::shared_ptr<TSound>& owner, bool loop)
    : mLoop(loop),
      mWatchOwner(TSoundManager::Instance() ? TSoundManager::Instance()->WarnsOnDeadSound() : false),
      mGroup(owner->GetGroup()),
      mOwnerName(owner->GetFileName()) {
    if (mWatchOwner) {
        mWeakOwner = owner;
    } else {
        mOwner = owner;
    }
    // When the owner is only watched, the data must not get the sound either: its spooler would
    // hold a strong reference and mWeakOwner would never expire.
    mData = MakeSoundInstanceData(MakeClock(), owner->GetDataSource(), mWatchOwner ? nullptr : owner, loop);
}

TSoundInstance::~TSoundInstance() { mData->Stop(0.0f); }

void TSoundInstance::Play(float fadeIn) {
    mData->SetOwner(shared_from_this());
    const TSoundManager* manager = TSoundManager::Instance();
    // Takes over a pause of the manager before anything starts. The clock then stands at 0, so
    // time spent waiting does not count towards the length of the sound.
    SetPaused(manager && manager->IsPaused());
    mData->RestartClock(false);
    if (mPaused) {
        // Started on resume, from its beginning.
        mStartPending = true;
        mPendingFade = fadeIn;
        return;
    }
    StartData(fadeIn);
}

void TSoundInstance::StartData(float fadeIn) {
    // Cleared so that the next resume goes on from the current place instead of starting again.
    mStartPending = false;
    mData->Play(true, fadeIn);
    mData->RestartClock(true);
}

void TSoundInstance::SetVolume(float volume) { mData->SetVolume(volume); }

void TSoundInstance::SetMixVolume(float volume) { mData->ApplyVolume(volume); }

void TSoundInstance::SetPan(float pan) { mData->SetPan(pan); }

void TSoundInstance::SetPaused(bool paused) {
    if (mKilled) {
        if (paused) Kill(0.0f);
        return;
    }
    if (paused == mPaused) return;
    mPaused = paused;
    if (paused) {
        mData->SetPaused(true);
        mData->PauseClock(true);
    } else if (mStartPending) {
        // The fade asked for in Play runs from the real start, not from the moment Play was
        // called.
        StartData(mPendingFade);
    } else {
        mData->SetPaused(false);
        mData->PauseClock(false);
    }
}

void TSoundInstance::Kill(float fadeOut) {
    mKilled = true;
    mData->Stop(fadeOut);
}

bool TSoundInstance::IsDonePlaying() {
    // A one-shot in group 0 may outlive its sound unreported. Anything looping or in another group
    // is killed once its watched sound is gone, and the true result lets UpdateStreams drop it in
    // the same pass.
    if ((mGroup != 0 || mLoop) && mWatchOwner && mWeakOwner.expired()) {
        DebugOut(TString::Format("TSoundInstance[%p:%s]::IsDonePlaying() notices no owner - calls Kill.",
                                 static_cast<const void*>(this), mOwnerName));
        Kill(0.0f);
        return true;
    }
    return mData->IsDone();
}

int TSoundInstance::GetGroup() const { return mGroup; }

bool TSoundInstance::Refill() { return mData->Refill(); }

void RegisterSoundFactories(TAssetManager& manager) {
    // With loadNow false the factory only requests the load, so it does not call LoadNow itself.
    const TAssetFactory factory = [](const TString& fileName) -> TAssetPtr { return TSound::Get(fileName, false); };
    for (const char* extension : {"ogg", "spx"}) manager.RegisterFactory(extension, factory);
}

}  // namespace TS50
