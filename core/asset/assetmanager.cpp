/*
 * Turns asset names into shared objects and remembers them through weak pointers, so the cache
 * alone keeps no asset alive. LoadAsset canonicalises the name, searches the cache, and otherwise
 * resolves a file and calls the factory for its extension; a name with "<" goes through its
 * container. One process-wide lock guards the cache and the making of the loader, which receives
 * queued loads and deferred releases. TAssetMap sits on top, holding strong references by name and
 * loading through GetAssetManager.
 */
#include "core/asset/assetmanager.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "core/asset/loader.h"
#include "core/base/debuglog.h"
#include "core/base/mutex.h"

namespace TS50 {

namespace {

std::atomic<TAssetManager*> gManager{nullptr};

// Process-wide: the loader thread and the main thread both use the cache.
TMutex& CacheLock() {
    static TMutex lock;
    return lock;
}

bool EndsWith(const std::string& text, char c) { return !text.empty() && text.back() == c; }

// The text up to the extension's "." of the last path step; the whole text when that step has none.
std::string WithoutExtension(const std::string& path) {
    const std::size_t step = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder: "v1.2/readme" has its dot at 2 and its
    // separator at 4, so it has no extension.
    if (dot == std::string::npos || (step != std::string::npos && dot < step)) return path;
    return path.substr(0, dot);
}

std::string ExtensionOf(const std::string& path) {
    const std::string stem = WithoutExtension(path);
    return stem.size() == path.size() ? std::string() : path.substr(stem.size() + 1);
}

// Options are not paths and are not looked at.
bool IsAssetTreeName(const TString& name) { return IsAssetTreePath(StripAssetOptions(name).CStr()); }

TString Slashed(const TString& name) {
    std::string text = name.CStr();
    std::replace(text.begin(), text.end(), '\\', '/');
    return TString(text.c_str());
}

}  // namespace

TAssetManager* GetAssetManager() { return gManager.load(); }

TAssetManager::TAssetManager() {
    // Constructs the static lock now. Statics are destroyed in reverse order, so a manager with
    // static lifetime can still take the lock in its destructor.
    CacheLock();
    TAssetManager* none = nullptr;
    if (!gManager.compare_exchange_strong(none, this)) {
        DebugOut("TAssetManager: a second asset manager was made; GetAssetManager keeps the first");
    }
}

TAssetManager::~TAssetManager() {
    // The loader stops first: releasing the device objects of an asset it is still loading would race with it.
    mLoader.reset();
    ReleaseAll();
    // A release may have handed the loader something again.
    mLoader.reset();
    {
        TMutexLock lock(CacheLock(), -1);
        mCache.clear();
    }
    TAssetManager* self = this;
    // Clears the global only if it points here, so destroying a second manager leaves the first
    // reachable.
    gManager.compare_exchange_strong(self, nullptr);
}

void TAssetManager::RegisterFactory(const TString& extension, TAssetFactory factory) {
    // Lowered here and in LoadAsset, so a file ending in ".PNG" finds the factory registered for
    // "png".
    mFactories[extension.Lowered()] = std::move(factory);
}

TAssetPtr TAssetManager::LoadAsset(const TString& name, bool loadNow, bool quiet, TAssetNameSource source) {
    // Checked before the cache lookup, so a name outside the tree is refused for data even when
    // engine code has already cached that asset.
    if (source == TAssetNameSource::kData && !IsAssetTreeName(name)) {
        DebugOut(
            TString::Format("TAssetManager::LoadAsset: refused %s: names from data stay inside the asset tree", name));
        return nullptr;
    }
    const TString fullName = CanonicalAssetName(name);
    if (TAssetPtr cached = FindAsset(fullName)) {
        // An asset whose load failed is returned as it is; only the not loaded state starts a load
        // here.
        if (loadNow && cached->GetLoadState() == kAssetNotLoaded) cached->LoadNow();
        return cached;
    }

    const std::string text = fullName.CStr();
    // "m.p3d<mesh>?nomip" splits into the options "?nomip", the path "m.p3d<mesh>" and the file
    // name "m.p3d". The container is then asked for as "m.p3d?nomip", which has no "<" in its
    // path, so the recursion goes one level deep.
    const std::size_t mark = text.find('?');
    const std::string options = mark == std::string::npos ? std::string() : text.substr(mark);
    const std::string path = text.substr(0, mark);
    const std::size_t open = path.find('<');
    const std::string fileName = path.substr(0, open);

    if (open != std::string::npos) {
        // The element is cached under the full name, the container under the name without the selector, so
        // that later lookups of either get what they got the first time.
        const TString selector(path.substr(open).c_str());
        TAssetPtr container = LoadAsset(TString((fileName + options).c_str()), loadNow, quiet);
        if (!container) return nullptr;
        TAssetPtr element = container->FindAnyElement(selector);
        if (!element) {
            if (!quiet) DebugOut(TString::Format("TAssetManager::LoadAsset: no element %s in %s", selector, fullName));
            return nullptr;
        }
        // Cached without aliases: cutting "m.p3d<mesh>" at its last dot gives "m", which would
        // then name the element instead of the container.
        AddAsset(fullName, element, false);
        return element;
    }

    const TString file = ResolveAssetFileName(TString(fileName.c_str()));
    if (file.IsEmpty()) {
        if (!quiet) {
            DebugOut(
                TString::Format("TAssetManager::LoadAsset: Failed to find assetName %s with any standard "
                                "extension (jpg/jp2/png/anm/xml/ogg/mod/p3d/dae)",
                                fullName));
        }
        return nullptr;
    }
    const TString extension = TString(ExtensionOf(file.CStr()).c_str()).Lowered();
    const auto factory = mFactories.find(extension);
    if (factory == mFactories.end()) {
        if (!quiet) {
            DebugOut(TString::Format("TAssetManager::LoadAsset: no asset kind for the extension \"%s\" of %s",
                                     extension, file));
        }
        return nullptr;
    }
    // The factory gets the resolved file, not the name asked for: "pics/a?nomip" found as
    // "pics/a.png" is passed as "pics/a.png?nomip". A null result is not cached, so the next call
    // tries again.
    TAssetPtr asset = factory->second(file + TString(options.c_str()));
    if (!asset) return nullptr;
    // Cached before a waiting load, so that loads made meanwhile find this asset instead of making another.
    AddAsset(fullName, asset, true);
    if (loadNow && asset->GetLoadState() == kAssetNotLoaded) asset->LoadNow();
    return asset;
}

TAssetPtr TAssetManager::FindAsset(const TString& name) {
    TMutexLock lock(CacheLock(), -1);
    const auto entry = mCache.find(CanonicalAssetName(name));
    if (entry == mCache.end()) return nullptr;
    // One lock() both tests and holds the asset; testing expired() first would leave a gap in
    // which the last holder could let go.
    TAssetPtr asset = entry->second.lock();
    if (!asset) mCache.erase(entry);
    return asset;
}

void TAssetManager::AddAsset(const TString& name, const TAssetPtr& asset, bool aliases) {
    const TString key = CanonicalAssetName(name);
    TMutexLock lock(CacheLock(), -1);
    PruneExpiredLocked();
    // With aliases, "pics/a.png?nomip" is stored under that key, "pics/a.png" and "pics/a". Each
    // assignment replaces what the key held, so the newest asset wins a shared alias.
    mCache[key] = asset;
    if (!aliases) return;
    const std::string shorter = StripAssetOptions(key).CStr();
    mCache[TString(shorter.c_str())] = asset;
    if (!EndsWith(shorter, ']')) mCache[TString(WithoutExtension(shorter).c_str())] = asset;
}

void TAssetManager::RemoveAsset(const TString& name) {
    TMutexLock lock(CacheLock(), -1);
    // Takes out this one key; aliases of the same asset stay until it expires or they are replaced
    // or removed.
    mCache.erase(CanonicalAssetName(name));
}

std::size_t TAssetManager::GetCacheSize() {
    TMutexLock lock(CacheLock(), -1);
    PruneExpiredLocked();
    return mCache.size();
}

// The caller must hold the cache lock. erase returns the next entry, which keeps the loop valid
// while entries go.
void TAssetManager::PruneExpiredLocked() {
    for (auto entry = mCache.begin(); entry != mCache.end();) {
        entry = entry->second.expired() ? mCache.erase(entry) : std::next(entry);
    }
}

void TAssetManager::RestoreAll() {
    std::vector<TAssetPtr> live;
    {
        TMutexLock lock(CacheLock(), -1);
        for (const auto& entry : mCache) {
            if (TAssetPtr asset = entry.second.lock()) live.push_back(std::move(asset));
        }
    }
    // An asset cached under three keys was collected three times and gets three Restore calls, so
    // Restore must tolerate repeats. The same holds for Release in ReleaseAll.
    for (const TAssetPtr& asset : live) asset->Restore();
}

void TAssetManager::ReleaseAll() {
    // Our references outlive the lock: a last release here would run a destructor that may use the cache.
    std::vector<TAssetPtr> live;
    TMutexLock lock(CacheLock(), -1);
    for (auto entry = mCache.begin(); entry != mCache.end();) {
        TAssetPtr asset = entry->second.lock();
        if (!asset) {
            entry = mCache.erase(entry);
            continue;
        }
        // Runs with the cache lock held, so other threads wait for the cache until the whole pass
        // ends.
        asset->Release();
        live.push_back(std::move(asset));
        ++entry;
    }
}

TLoader& TAssetManager::EnsureLoader() {
    TMutexLock lock(CacheLock(), -1);
    if (!mLoader) mLoader = std::make_unique<TLoader>();
    return *mLoader;
}

// EnsureLoader has let go of the cache lock by the time QueueAsset runs. Waiting with it held
// could deadlock, since the loader thread may need the cache to finish the load.
void TAssetManager::QueueLoad(const TAssetPtr& asset, bool wait) { EnsureLoader().QueueAsset(asset, wait); }

void TAssetManager::DeferRelease(const TAssetPtr& asset) { EnsureLoader().AddFinished(asset); }

void TAssetManager::ServiceLoader() { EnsureLoader().ReleaseFinished(); }

void TAssetMap::AddAsset(const TString& name, const TAssetPtr& asset, bool quiet) {
    const TString key = Slashed(name);
    if (asset) {
        mAssets[key] = asset;
        return;
    }
    TAssetManager* manager = GetAssetManager();
    TAssetPtr loaded = manager
                           ? manager->LoadAsset(key, false, false,
                                                mNamesFromData ? TAssetNameSource::kData : TAssetNameSource::kEngine)
                           : nullptr;
    if (loaded) {
        // Only success writes to the map; after a failed load, an asset stored earlier under this
        // name stays.
        mAssets[key] = std::move(loaded);
    } else if (!quiet) {
        DebugOut(TString::Format("TAssetMap::AddAsset: Error loading %s", key));
    }
}

void TAssetMap::AddAssets(const char* const* names) {
    // A null list counts as empty; any other list must end with a null pointer, or the loop runs
    // past it.
    for (; names && *names; ++names) AddAsset(TString(*names), nullptr, false);
}

TAssetPtr TAssetMap::Lookup(const TString& name, const TAssetLookupMessage& message) {
    const TString key = Slashed(name);
    auto entry = mAssets.find(key);
    if (entry != mAssets.end()) return entry->second;
    if (mAutoLoad) {
        // AddAsset reports no result, so the map is searched again. A failure is not remembered,
        // and the next lookup tries the load again.
        AddAsset(key, nullptr, false);
        entry = mAssets.find(key);
        if (entry != mAssets.end()) return entry->second;
    }
    // The arguments must match the format's placeholders: kTextureLookup has two, kSoundLookup
    // one.
    DebugOut(message.showsAutoLoad ? TString::Format(message.format, key, mAutoLoad ? "true" : "false")
                                   : TString::Format(message.format, key));
    return nullptr;
}

}  // namespace TS50
