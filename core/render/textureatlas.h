#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/asset/asset.h"
#include "core/base/mutex.h"
#include "core/base/rect.h"
#include "core/base/tstring.h"
#include "core/render/rectpacker.h"
#include "core/render/texture.h"

namespace TS50 {

class TAnimatedTexture;

// The options of an atlas's own source textures: never drawn, and not queued on their own, since the build
// decodes each when its page is composed ("noqueue"). Proxies carry the names without them.
constexpr const char* kAtlasSourceOptions = "slow,proxyload,noqueue";

// One picture waiting to be packed into an atlas page: where it comes from and the name its proxy will carry.
class TTextureImageInfo : public TImageInfo {
public:
    std::shared_ptr<TTexture> source;
    TRect sourceRect;  // all zero: the whole source
    TString name;
    bool left = false;  // its picture did not load when its page was composed: no proxy

    // Clamps a source rectangle that reaches outside the source picture, with a log line.
    void Validate();
};

// Makes the scripted asset loader's atlas groups into texture atlases (its atlas builder).
void RegisterAtlasBuilder();

// The build state of an atlas: queued pictures, records to pack, the pages made so far and their proxies. The
// build (Process) runs on the asset loader thread under the lock; the progress counters may be read from any
// thread. The build gives way between pictures (TLoader::YieldPoint): a stopped build keeps its state and
// carries on where it stopped when the loader handles it again.
class TTextureAtlasData {
public:
    TTextureAtlasData() = default;
    ~TTextureAtlasData();
    TTextureAtlasData(const TTextureAtlasData&) = delete;
    TTextureAtlasData& operator=(const TTextureAtlasData&) = delete;

    // Turns the queues into records and packs them into pages. False when the build was stopped, gave way or
    // failed; what was packed before stays valid.
    bool Process();
    // Loads the queued pictures and makes their records. Pictures that do not load, or that are larger than a
    // page, are left out with a log line, so that no empty or unpackable record is made. Returns early, with
    // the rest still queued, when the build gives way.
    void BuildTextures();
    // Makes one page from the waiting records and removes the ones it placed. The page is composed in memory,
    // cut to the rectangle its pictures use, written to its texture in one go, and only then are its proxies
    // made, so no proxy shows a page before its pixels. False when the build must stop (stop request, giving
    // way, or no page storage after a bounded number of attempts); records not yet published stay waiting.
    bool PackPages();
    // Copies the source rectangle turned a quarter turn anticlockwise to (x, y) of the page: the source's top row
    // becomes the left column, read from bottom to top. Rectangles outside source or page are logged and clipped.
    static void CopyPixelsRotated(std::int32_t x, std::int32_t y, const std::shared_ptr<TTexture>& page,
                                  const TRect& sourceRect, const std::shared_ptr<TTexture>& source);
    // The first page size tried for the records (see PackPages).
    static void ChoosePageSize(const std::vector<TImageInfo*>& records, std::uint32_t* width, std::uint32_t* height);

    std::deque<std::shared_ptr<TTexture>> textureQueue;
    std::deque<std::shared_ptr<TAnimatedTexture>> animatedQueue;
    std::vector<std::shared_ptr<TAnimatedTexture>> keptAnimated;
    // Pages and proxies grow on the loader thread while other threads may read them: both only under published.
    std::mutex published;
    std::vector<std::shared_ptr<TTexture>> proxies;
    std::vector<std::unique_ptr<TTextureImageInfo>> records;
    // A frame that repeats an earlier frame's rectangle, paired with that earlier frame's record.
    std::list<std::pair<std::unique_ptr<TTextureImageInfo>, TTextureImageInfo*>> sharedFrames;
    std::vector<std::shared_ptr<TTexture>> pages;
    // Per page, a copy of its pixels only while a device reset needs one: taken when the page is released and
    // given back by Restore (or kept from the build when the device was lost as the page was made).
    std::vector<std::vector<std::uint32_t>> savedPixels;
    std::size_t animatedBuilt = 0;  // animated textures of the queue whose records are made
    TMutex lock;
    std::atomic<std::int32_t> total{0};
    std::atomic<std::int32_t> done{0};
    std::atomic<bool> closed{false};

private:
    void AddFrameRecords(TAnimatedTexture& animated);
    void Advance(std::int32_t step, std::int32_t margin);
};

// A texture atlas: pictures added by name are packed at run time into a few page textures, and each picture is
// then drawn through a proxy registered under its own name, so TTexture::Get of that name answers the proxy.
// Pictures are loaded and packed on the asset loader thread; the pages keep their pixels in memory and reach the
// device when first drawn.
class TTextureAtlas : public TAsset {
    TS_DECLARE_CLASS(TTextureAtlas, TAsset)
public:
    TTextureAtlas();
    ~TTextureAtlas() override;

    // A new atlas cached under the name, or under "atlas:" and its address when the name is empty.
    static std::shared_ptr<TTextureAtlas> Create(const TString& name);

    // Queues a picture (plain or animated). Unknown names are ignored; names added after FinishAdding are
    // ignored with a log line.
    void AddImage(const TString& fileName);
    // Closes the atlas and queues its build; with load the pictures are loaded first and the call waits for the
    // build. A second call does nothing.
    void FinishAdding(bool load);
    // done / total once adding is finished, else 0.
    float GetProgress() const;

    // Saves each page's pixels, then releases the page.
    void Release() override;
    // Restores the pages and writes their saved pixels back, so they survive a device reset without a rebuild;
    // the copies are dropped once written.
    void Restore() override;
    bool Process() override;

    // What the build has published so far, from any thread.
    std::vector<std::shared_ptr<TTexture>> GetPages() const;
    std::vector<std::shared_ptr<TTexture>> GetProxies() const;

private:
    std::unique_ptr<TTextureAtlasData> mData;
};

// True once the asset loader thread has been asked to stop; every loop of an atlas build tests it.
bool IsAtlasBuildStopped();

}  // namespace TS50
