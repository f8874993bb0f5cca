#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/tstring.h"

namespace TS50 {

class TScript;

// What a loader group needs of a texture atlas: the atlas work makes one per atlas group through the builder it
// registers with SetAtlasBuilder. The object keeps the atlas (an asset) alive for as long as the loader holds it.
class TLoaderAtlas {
public:
    virtual ~TLoaderAtlas() = default;
    // Queues an image file (options allowed) as a source of the atlas.
    virtual void AddImage(const TString& fileName) = 0;
    // Closes the atlas to further images and queues it for packing; with load the sources are loaded first.
    virtual void FinishAdding(bool load) = 0;
    // The share of the atlas's sources already loaded, 0..1. Read on the main thread while the loader thread
    // builds the atlas, so it must be safe against that.
    virtual float GetLoadingProgress() = 0;
};

// Makes the atlas for a group name (empty: the atlas names itself), registered with the asset manager; empty
// when it cannot be made.
using TAtlasBuilder = std::function<std::shared_ptr<TLoaderAtlas>(const TString& atlasName)>;
// Registers the atlas builder (an empty one removes it). Without a builder the members of atlas groups are
// loaded as separate assets, and that is logged.
void SetAtlasBuilder(TAtlasBuilder builder);

// Preloads a group of assets described by a loader script. Setup runs the script in a Lua state of its own (or a
// given one), with the built-in support chunk "assetloadersupport.lua", and walks the script's global table of the
// group: file masks (a folder path ending in "*" takes the folder with its sub-folders; a leading "-" excludes), nested
// tables, functions (called) and atlas groups (AsAtlas). "SetFlags" appends asset options to the names under a
// folder prefix. Start hands the collected names to the asset manager, which loads them in the background;
// GetProgress tells how much of it (by file size) has finished. Main thread only.
class TAssetLoader {
public:
    TAssetLoader();
    virtual ~TAssetLoader();
    TAssetLoader(const TAssetLoader&) = delete;
    TAssetLoader& operator=(const TAssetLoader&) = delete;

    // Runs the loader script, then Load on its global table of that name (when the name is not empty). False
    // when the script fails or the group is not a table (script errors are logged by "_ALERT"). A group that
    // collects nothing is logged.
    bool Setup(const TString& scriptName, const TString& tableName);
    // The same in the caller's script instead of a state of its own, for a caller that runs many loaders and
    // would otherwise pay for a state each time. Afterwards the globals are as they were before (what the loader
    // and its script set or changed is put back; library tables a script changed in place stay changed), so the
    // next Setup finds the state as a fresh one. A function the loader script returns runs as the script's
    // coroutine, as in any script.
    bool Setup(TScript& script, const TString& scriptName, const TString& tableName);
    // Queues what has been collected (closing an atlas group left open). Names the asset manager cannot load are
    // logged and left out of the progress.
    void Start();
    // Finished share of everything started, weighted by file size, in 0..1; 1 when nothing was started. While
    // loads are outstanding it sleeps "assetloaderdelay" milliseconds (default 25), to leave time to the loader,
    // unless yieldToLoader is false (a caller that must keep its frame rate).
    float GetProgress(bool yieldToLoader = true);

    // The registered name after previous in the folder ("" starts), or "" at the end. A folder text that names a
    // registered file gives that file first. Sub-folders only with withSubfolders.
    virtual TString GetNextFile(const TString& folder, const TString& previous, bool withSubfolders);
    // Adds (or with exclude removes) every name GetNextFile gives for the name, in the current atlas group or
    // else in the plain set. An added name gets the options of the flags whose prefix it starts with; an
    // excluded name goes whatever options it was added with. Answers 0.
    int AddFiles(const TString& name, bool exclude, bool withSubfolders);
    // Names starting with the prefix get the options; a longer prefix's options come first.
    void SetFlags(const TString& prefix, const TString& options);
    // Atlas groups nest: an inner group joins the outer one (its name is used when the outer one has none).
    void StartAtlas(const TString& name);
    void EndAtlas();

private:
    struct TState;
    bool RunSetup(TScript& script, const TString& scriptName, const TString& tableName);

    std::unique_ptr<TState> mState;
};

// The size of the file opened for reading, 0 when it does not open (clamped to the int32 range).
std::int32_t GetFileSize(const TString& name);

}  // namespace TS50
