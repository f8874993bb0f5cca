#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "core/base/rtti.h"
#include "core/base/tstring.h"

namespace TS50 {

// Load states of an asset.
constexpr std::int32_t kAssetNotLoaded = 0;
constexpr std::int32_t kAssetLoaded = 1;
constexpr std::int32_t kAssetFailed = 2;

// Base of everything the engine loads from a file. Always held through std::shared_ptr: the asset cache keeps
// only weak references, holders keep the strong ones. The load work (Process) may run on the loader thread; the
// load state is safe to read from any thread.
class TAsset : public std::enable_shared_from_this<TAsset> {
    TS_DECLARE_ROOT_CLASS(TAsset)

    TAsset() = default;
    virtual ~TAsset() = default;
    TAsset(const TAsset&) = delete;
    TAsset& operator=(const TAsset&) = delete;

    // Gives up device resources (device lost); nothing in the base.
    virtual void Release() {}
    // Re-creates them (device reset); nothing in the base.
    virtual void Restore() {}
    // The load work; true when the asset is now usable. The base has nothing to load and answers false.
    virtual bool Process() { return false; }
    // The element a selector such as "<name>" (angle brackets included) names inside this asset; empty for kinds
    // without elements.
    virtual std::shared_ptr<TAsset> FindAnyElement(const TString& selector);

    std::int32_t GetLoadState() const { return mLoadState.load(); }
    void SetLoadState(std::int32_t state) { mLoadState.store(state); }

    // Sets the state to not loaded and hands the asset to the asset manager's loader; with wait the call returns
    // once the asset has loaded or failed (see TLoader::QueueAsset for when a wait ends early). An asset that no
    // shared pointer holds, or a call without an asset manager, is logged and changes nothing.
    void RequestLoad(bool wait);
    void LoadNow() { RequestLoad(true); }

private:
    std::atomic<std::int32_t> mLoadState{kAssetNotLoaded};
};

using TAssetPtr = std::shared_ptr<TAsset>;

// A shared pointer of type T to the asset, empty unless the asset IsKindOf T or is being destroyed.
template <class T>
std::shared_ptr<T> AssetCast(TAsset* asset) {
    if (!asset || !asset->IsKindOf(T::ClassId())) return nullptr;
    return std::static_pointer_cast<T>(asset->weak_from_this().lock());
}

template <class T>
std::shared_ptr<T> AssetCast(const TAssetPtr& asset) {
    return AssetCast<T>(asset.get());
}

// Asset names: "path/name.ext", optionally an element selector "<element>", optionally options after the first
// "?". Options are separated by "," or "?" and form a set without duplicates in the engine string's order, written
// back after one "?" joined by ",", so equal sets give equal names.
using TAssetOptions = std::set<TString>;

// The name up to, not including, the first "?".
TString StripAssetOptions(const TString& name);
// A name read from data stays inside the asset tree: no "prefix:" form ("::" disk paths, "user:"), no absolute
// path and no ".." step between any two of the separators.
bool IsAssetTreePath(const std::string& path, const char* separators = "/\\");
// Adds the options of the name (everything after its first "?", split at every "," and "?") to the set. Two
// separators in a row give the empty option, which is kept.
void ParseAssetOptions(const TString& name, TAssetOptions& options);
// "" for an empty set, else "?" and the options joined by ",".
TString JoinAssetOptions(const TAssetOptions& options);
// The name with its option set extended by the "," or "?" separated options.
TString AddAssetOptions(const TString& name, const TString& options);
// The name with those options taken out of its set; no "?" remains when the set becomes empty.
TString RemoveAssetOptions(const TString& name, const TString& options);
// The name with its options in canonical form (sorted, without duplicates).
TString CanonicalAssetName(const TString& name);

// The name itself when the file exists, else the name plus the first standard extension (".xml", ".anm",
// ".jpg", ".jp2", ".png", ".spx", ".ogg", ".mesh", ".lua", ".p3d", ".dae", ".pvr") that exists; else empty.
TString ResolveAssetFileName(const TString& name);

// A cache name for an asset that has no file, made from the prefix and the object's whole address, so that two
// live objects never share one ("atlas:" + hexadecimal digits).
TString AddressAssetName(const char* prefix, const void* address);

}  // namespace TS50
