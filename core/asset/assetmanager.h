#pragma once

#include <functional>
#include <map>
#include <memory>

#include "core/asset/asset.h"
#include "core/base/tstring.h"
#include "core/file/filenames.h"

namespace TS50 {

class TLoader;

// The device and loader side of the asset manager, as the platform and the assets see it.
class TAssetManagerBase {
public:
    virtual void RestoreAll() = 0;
    virtual void ReleaseAll() = 0;
    virtual void QueueLoad(const TAssetPtr& asset, bool wait) = 0;
    virtual void DeferRelease(const TAssetPtr& asset) = 0;
    virtual ~TAssetManagerBase() = default;
};

// Where an asset name came from. Names read from data files (scripts, window styles, scene descriptions) may
// name only files inside the asset tree: no "::" disk paths or other "prefix:" forms, no absolute paths and no
// ".." steps.
enum class TAssetNameSource { kEngine, kData };

// Makes the asset of one kind for a resolved file name with its options appended ("pics/a.png?nomip").
using TAssetFactory = std::function<TAssetPtr(const TString& fileName)>;

// The one way to get an asset by name. Keeps a cache of weak references (under one process-wide lock, so the
// loader thread may load too), finds the file by probing the standard extensions, makes the asset with the
// factory registered for its extension, and caches it under its name and shorter aliases. Owns the background
// loader. One instance, made and owned by the platform object; GetAssetManager reaches it.
class TAssetManager : public TAssetManagerBase {
public:
    TAssetManager();
    // Releases every live asset's device resources, stops and deletes the loader, and frees the cache.
    ~TAssetManager() override;
    TAssetManager(const TAssetManager&) = delete;
    TAssetManager& operator=(const TAssetManager&) = delete;

    // Registers the factory for the extensions (without "." , compared without regard to ASCII case); a later
    // registration for the same extension replaces the earlier one. Done at start-up by each asset kind.
    void RegisterFactory(const TString& extension, TAssetFactory factory);

    // The asset for the name, from the cache or newly made (then cached); empty when the name is refused, names no
    // file or no known kind, or its element selector finds nothing (each logged unless quiet). With loadNow an
    // asset that has not loaded is loaded before the call returns. A name with a selector ("m.p3d<mesh>") returns
    // the element, now and on later calls; the container is cached under the name without the selector.
    TAssetPtr LoadAsset(const TString& name, bool loadNow, bool quiet,
                        TAssetNameSource source = TAssetNameSource::kEngine);
    // The live cached asset, else empty; an entry whose asset has expired is dropped. Never returns an asset that
    // is being destroyed.
    TAssetPtr FindAsset(const TString& name);
    // Caches the asset under the name and, with aliases, under the name without options and, unless that ends
    // with "]", also without its extension. Entries of expired assets are dropped on the way.
    void AddAsset(const TString& name, const TAssetPtr& asset, bool aliases);
    void RemoveAsset(const TString& name);
    // Live cache entries (used by tests and diagnostics).
    std::size_t GetCacheSize();

    // Restore on every live asset, called outside the cache lock so a restore may use the cache.
    void RestoreAll() override;
    // Release on every live asset under the cache lock; drops expired entries.
    void ReleaseAll() override;
    // Hands the asset to the loader (made on first use).
    void QueueLoad(const TAssetPtr& asset, bool wait) override;
    // Parks the reference with the loader so that the last release happens on the main thread.
    void DeferRelease(const TAssetPtr& asset) override;
    // Makes the loader on first use (starting its thread), then drops the references it has finished with.
    void ServiceLoader();

    TLoader* GetLoader() const { return mLoader.get(); }

private:
    TLoader& EnsureLoader();
    void PruneExpiredLocked();

    std::map<TString, std::weak_ptr<TAsset>, TByteOrder> mCache;
    std::map<TString, TAssetFactory, TByteOrder> mFactories;
    std::unique_ptr<TLoader> mLoader;
};

// The live asset manager, or null when none exists.
TAssetManager* GetAssetManager();

// What a typed TAssetMap lookup logs for a missing name: a format with the name and, when showsAutoLoad, the
// auto-load switch as "true" or "false".
struct TAssetLookupMessage {
    const char* format;
    bool showsAutoLoad;
};
constexpr TAssetLookupMessage kTextureLookup{"Texture asset not found: %s (auto load set to %s)", true};
constexpr TAssetLookupMessage kAnimatedTextureLookup{"Animated texture asset not found: %s (auto load set to %s)",
                                                     true};
constexpr TAssetLookupMessage kSoundLookup{"Sound asset not found: %s", false};

// Named strong references that a window or game object keeps for the assets it uses. Names use "/" (a "\" is
// turned into "/"). Used on its owner's thread only.
class TAssetMap {
public:
    TAssetMap() = default;
    virtual ~TAssetMap() = default;

    // Stores the given asset under the name; without one, loads the name (not waiting) and stores the result.
    // A failed load is logged unless quiet and stores nothing.
    void AddAsset(const TString& name, const TAssetPtr& asset, bool quiet);
    // AddAsset for each name of a null-terminated list, loading each, not quiet.
    void AddAssets(const char* const* names);

    // The stored asset as a T; empty, silently, when it is of another kind. A missing name is loaded first when
    // auto-load is on; one that stays missing is logged with the message given.
    template <class T>
    std::shared_ptr<T> Get(const TString& name, const TAssetLookupMessage& message) {
        return AssetCast<T>(Lookup(name, message));
    }
    // The stored asset whatever its kind, with the same loading and logging as Get.
    TAssetPtr Lookup(const TString& name, const TAssetLookupMessage& message);

    void SetAutoLoad(bool autoLoad) { mAutoLoad = autoLoad; }
    bool GetAutoLoad() const { return mAutoLoad; }
    // Marks the names this map loads as read from data files (see TAssetNameSource).
    void SetNamesFromData(bool fromData) { mNamesFromData = fromData; }

private:
    std::map<TString, TAssetPtr, TByteOrder> mAssets;
    bool mAutoLoad = false;
    bool mNamesFromData = false;
};

}  // namespace TS50
