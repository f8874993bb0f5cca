/*
 * Packs named pictures into shared page textures, in stages that can stop and resume. AddImage
 * fills two queues until FinishAdding closes them and requests the load that runs Process. There
 * BuildTextures turns the queues into records, PackPages consumes the records page by page, and
 * the animated textures are settled last. Progress through the work is held in the queues, the
 * records and an index, so a later Process call carries on from that point. Process, Release and
 * Restore take the same lock, while the getters for pages and proxies use a separate mutex. A
 * small adapter offers the atlas to the scripted loader.
 */
#include "core/render/textureatlas.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "core/asset/assetmanager.h"
#include "core/asset/loader.h"
#include "core/base/debuglog.h"
#include "core/render/animatedtexture.h"
#include "core/render/texturedata.h"
#include "core/script/assetloader.h"

namespace TS50 {

namespace {

// The animated texture of a name, or empty when the name is no sprite animation.
std::shared_ptr<TAnimatedTexture> FindAnimated(const TString& name) { return TAnimatedTexture::Get(name, false); }

// Pictures that did not load or cannot fit a page would give records no page can take (or 0 x 0 proxies).
bool FitsAPage(const TString& name, std::int32_t width, std::int32_t height) {
    const auto maxSide = static_cast<std::int32_t>(TTexture::GetMaxTextureSize());
    if (width <= 0 || height <= 0) {
        DebugOut(TString::Format("TTextureAtlasData::BuildTextures: %s did not load; left out of the atlas", name));
        return false;
    }
    // A side equal to the limit still passes: with a maximum of 2048, a 2048x2048 picture is
    // accepted and one 2049 wide is left out.
    if (width > maxSide || height > maxSide) {
        DebugOut(
            TString::Format("TTextureAtlasData::BuildTextures: %s is %dx%d, larger than an atlas page (%d); "
                            "left out of the atlas",
                            name, width, height, maxSide));
        return false;
    }
    return true;
}

}  // namespace

bool IsAtlasBuildStopped() {
    // Without a loader instance the answer is false, so a build run then is not taken for a
    // stopped one.
    TLoader* loader = TLoader::GetInstance();
    return loader && loader->IsStopRequested();
}

TTextureAtlasData::~TTextureAtlasData() {
    // Process holds this lock for its whole run, so the containers are not cleared in the middle
    // of a build step.
    TMutexLock hold(lock, -1);
    records.clear();
    sharedFrames.clear();
    savedPixels.clear();
}

void TTextureAtlasData::Advance(std::int32_t step, std::int32_t margin) {
    // Keeps the bar short of full until Process sets done to total. With total 10, Advance(1, 2)
    // moves 7 to 8 and then stands still, and Advance(2, 3) moves 6 to 8 and no further.
    if (done.load() < total.load() - margin) done += step;
}

void TTextureAtlasData::BuildTextures() {
    while (!textureQueue.empty()) {
        // Giving way comes before the pop, so the picture at the front stays queued for the next
        // run.
        if (!TLoader::YieldPoint()) return;
        std::shared_ptr<TTexture> texture = textureQueue.front();
        textureQueue.pop_front();
        // A picture not loaded yet is packed by the size in its file's header and decoded only when its page is
        // composed, so the build never holds more than one decoded picture of its own.
        std::uint32_t w = 0, h = 0;
        if (texture->GetLoadState() == kAssetNotLoaded) {
            ProbeTextureSize(texture->GetName(), &w, &h);
        } else if (texture->GetLoadState() == kAssetLoaded) {
            w = texture->GetWidth();
            h = texture->GetHeight();
        }
        // In any other load state both sizes are still 0, and FitsAPage then logs the picture and
        // drops it.
        const auto width = static_cast<std::int32_t>(w), height = static_cast<std::int32_t>(h);
        if (FitsAPage(texture->GetName(), width, height)) {
            auto record = std::make_unique<TTextureImageInfo>();
            record->placed = TRect(0, 0, width, height);
            record->source = texture;
            record->name = texture->GetName();
            record->noRotate = texture->IsNoRotate();
            records.push_back(std::move(record));
        }
        if (IsAtlasBuildStopped()) {
            DebugOut("TTextureAtlasData::BuildTextures: Aborting the build!");
            return;
        }
    }
    // The queue is walked by index instead of being emptied, because Process needs the same
    // animated textures again after the pages are packed. The index is a member so that a resumed
    // build skips those already turned into records.
    for (; animatedBuilt < animatedQueue.size(); ++animatedBuilt) {
        if (!TLoader::YieldPoint()) return;
        const std::shared_ptr<TAnimatedTexture>& animated = animatedQueue[animatedBuilt];
        std::shared_ptr<TAsset> asset = animated;
        if (asset->GetLoadState() == kAssetNotLoaded) {
            const bool loaded = asset->Process();
            // Leaving here keeps the state at not loaded, so the next run calls Process on this
            // texture again instead of finding it marked as failed.
            if (!TLoader::YieldPoint()) return;
            asset->SetLoadState(loaded ? kAssetLoaded : kAssetFailed);
        }
        if (asset->GetLoadState() == kAssetLoaded) {
            // Replaces one unit of the animation's share by one per frame: an unloaded animation
            // was counted as 2 by AddImage, and with 8 frames its share becomes 9.
            total += animated->GetFrameCount() - 1;
            AddFrameRecords(*animated);
            // The frame records have taken their own shared pointers to the sheet by now, so
            // dropping it from the animation does not take the pixels away from the packing still
            // to come.
            if (!animated->KeepsSurface()) {
                TAssetManager* manager = GetAssetManager();
                if (std::shared_ptr<TTexture> sheet = animated->GetSheet(); manager && sheet)
                    manager->DeferRelease(sheet);
                animated->DropSheet();
            }
        }
        Advance(1, 2);
        if (IsAtlasBuildStopped()) {
            DebugOut("TTextureAtlasData::BuildTextures: Aborting the build (second loop)!");
            // The return skips the loop's own increment. Without this one a resumed build would
            // add the same animation's frame records a second time.
            ++animatedBuilt;
            return;
        }
    }
}

void TTextureAtlasData::AddFrameRecords(TAnimatedTexture& animated) {
    const std::shared_ptr<TTexture> sheet = animated.GetSheet();
    const TString baseName = animated.GetBaseName();
    std::vector<TTextureImageInfo*> packed;  // this texture's frames that get a place of their own
    for (std::int32_t i = 0; i < animated.GetFrameCount(); ++i) {
        const TRect frame = animated.GetFrameRect(i);
        const TString name = baseName + TString::Format("[%d]", i);
        // A skipped frame still uses up its number, so the names of the later frames keep matching
        // their frame index.
        if (!sheet || !FitsAPage(name, frame.right - frame.left, frame.bottom - frame.top)) continue;
        auto record = std::make_unique<TTextureImageInfo>();
        record->placed = TRect(0, 0, frame.right - frame.left, frame.bottom - frame.top);
        record->sourceRect = frame;
        record->source = sheet;
        record->noRotate = animated.IsNoRotate();
        record->name = name;
        record->Validate();
        TTextureImageInfo* first = nullptr;
        // Searches only the frames of this animation, after Validate has clamped the rectangle.
        // Frames with the rectangles A, B, A give two records and one shared pair that ties frame
        // [2] to the record of frame [0].
        for (TTextureImageInfo* earlier : packed) {
            if (earlier->sourceRect == record->sourceRect) {
                first = earlier;
                break;
            }
        }
        if (first) {
            // The raw pointer to the earlier record stays good when the records vector grows,
            // since the vector moves the owning pointers and not the records themselves.
            sharedFrames.emplace_back(std::move(record), first);
        } else {
            packed.push_back(record.get());
            records.push_back(std::move(record));
        }
    }
}

// Each stage must be finished before the next begins, and a false return leaves the remaining work
// in the members for the next call. Holding the lock throughout also makes Release and Restore
// wait until the build returns.
bool TTextureAtlasData::Process() {
    TMutexLock hold(lock, -1);
    BuildTextures();
    if (IsAtlasBuildStopped()) {
        DebugOut("TTextureAtlasData::Process: Error! Aborting the build!");
        return false;
    }
    // BuildTextures returns nothing, so work left in its queues is the sign that it gave way.
    // Packing starts only when the records of all pictures are known.
    if (!textureQueue.empty() || animatedBuilt < animatedQueue.size()) return false;  // gave way
    // PackPages removes the records it placed, so the loop ends once they have all been dealt
    // with.
    while (!records.empty()) {
        if (!TLoader::YieldPoint()) return false;
        const bool packed = PackPages();
        if (IsAtlasBuildStopped()) {
            DebugOut("TTextureAtlasData::Process: Error! Aborting the build!");
            return false;
        }
        if (!packed) return false;
        Advance(2, 3);
    }
    // Runs after the last page, when the frames have their places. If it is stopped after one of
    // three animations, animatedBuilt is 3 and the queue holds 2, so the next run passes over the
    // record building and continues here.
    while (!animatedQueue.empty()) {
        std::shared_ptr<TAnimatedTexture> animated = std::move(animatedQueue.front());
        animatedQueue.pop_front();
        animated->GetAtlasFrameTextures();
        if (animated->HoldsAtlas()) {
            if (TAssetManager* manager = GetAssetManager()) manager->DeferRelease(animated);
        } else {
            keptAnimated.push_back(std::move(animated));
        }
        if (IsAtlasBuildStopped()) return false;
    }
    // The queue is empty now, and an index left at its old value would make BuildTextures skip
    // entries queued later.
    animatedBuilt = 0;
    done = total.load();
    return true;
}

TTextureAtlas::TTextureAtlas() : mData(std::make_unique<TTextureAtlasData>()) {}

TTextureAtlas::~TTextureAtlas() {
    // A later object may get the same address, so an entry filed under this one must not outlive
    // it.
    if (TAssetManager* manager = GetAssetManager()) manager->RemoveAsset(AddressAssetName("atlas:", this));
}

std::shared_ptr<TTextureAtlas> TTextureAtlas::Create(const TString& name) {
    auto atlas = std::make_shared<TTextureAtlas>();
    // Live atlases have different addresses, so several nameless ones do not collide in the cache.
    if (TAssetManager* manager = GetAssetManager())
        manager->AddAsset(name.IsEmpty() ? AddressAssetName("atlas:", atlas.get()) : name, atlas, false);
    return atlas;
}

void TTextureAtlas::AddImage(const TString& fileName) {
    // The queues belong to the build once the atlas is closed.
    if (mData->closed.load()) {
        DebugOut(TString::Format("TTextureAtlas::AddImage: %s added after the atlas was closed; not packed", fileName));
        return;
    }
    // The animated lookup goes first, and a name it answers never reaches the plain texture queue.
    if (std::shared_ptr<TAnimatedTexture> animated =
            FindAnimated(AddAssetOptions(fileName, "slow,alpha,proxyload,keepsurface"))) {
        mData->animatedQueue.push_back(animated);
        mData->total += animated->GetLoadState() == kAssetNotLoaded ? 2 : 1;
        return;
    }
    if (std::shared_ptr<TTexture> texture = TTexture::Get(AddAssetOptions(fileName, kAtlasSourceOptions))) {
        // An unloaded picture weighs 2 and any other 1, so two unloaded pictures and a loaded one
        // make a total of 5.
        mData->total += texture->GetLoadState() == kAssetNotLoaded ? 2 : 1;
        mData->textureQueue.push_back(texture);
    }
}

void TTextureAtlas::FinishAdding(bool load) {
    // The exchange lets one caller through even if two arrive together. It also closes the queues
    // before the build is requested, so AddImage no longer changes what the build is reading.
    if (mData->closed.exchange(true)) return;
    if (load) {
        for (const std::shared_ptr<TTexture>& texture : mData->textureQueue)
            if (texture->GetLoadState() == kAssetNotLoaded) texture->LoadNow();
        for (const std::shared_ptr<TAnimatedTexture>& animated : mData->animatedQueue) animated->EnsureLoaded();
    }
    RequestLoad(load);
}

float TTextureAtlas::GetProgress() const {
    const std::int32_t total = mData->total.load();
    // The test for zero guards the division, and an atlas without pictures therefore stays at 0.
    // With total 5 and done 2 the answer is 0.4.
    if (!mData->closed.load() || total == 0) return 0.0f;
    return static_cast<float>(mData->done.load()) / static_cast<float>(total);
}

void TTextureAtlas::Release() {
    TMutexLock hold(mData->lock, -1);
    // The copies are matched to the pages by index, so the two vectors need the same length.
    mData->savedPixels.resize(mData->pages.size());
    for (std::size_t i = 0; i < mData->pages.size(); ++i) {
        TTexture& page = *mData->pages[i];
        std::vector<std::uint32_t>& saved = mData->savedPixels[i];
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        // A page without storage has no pixels to save; a copy kept from its build stays.
        if (saved.empty() && page.Lock(&pixels, &pitch, 1)) {
            const std::uint32_t width = page.GetWidth(), height = page.GetHeight();
            // The copy is stored without the padding of the pitch. With width 100 and pitch 128,
            // row 2 is read from offset 256 and saved at offset 200.
            saved.resize(std::size_t{width} * height);
            for (std::uint32_t y = 0; y < height; ++y)
                std::copy(pixels + std::size_t(y) * pitch, pixels + std::size_t(y) * pitch + width,
                          saved.data() + std::size_t(y) * width);
            page.Unlock();
        }
        page.Release();
    }
}

void TTextureAtlas::Restore() {
    TMutexLock hold(mData->lock, -1);
    for (std::size_t i = 0; i < mData->pages.size(); ++i) {
        TTexture& page = *mData->pages[i];
        // The page has to get its storage back before it can be locked for writing.
        page.Restore();
        // A page may have no copy, for instance when Restore runs without an earlier Release; it
        // is restored without pixels being written.
        if (i >= mData->savedPixels.size() || mData->savedPixels[i].empty()) continue;
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        if (!page.Lock(&pixels, &pitch, 2)) continue;  // still lost: the copy waits for the next restore
        const std::uint32_t width = page.GetWidth();
        const std::uint32_t* saved = mData->savedPixels[i].data();
        for (std::uint32_t y = 0; y < page.GetHeight(); ++y)
            std::copy(saved + std::size_t(y) * width, saved + std::size_t(y + 1) * width,
                      pixels + std::size_t(y) * pitch);
        page.Unlock();
        // Swapping with an empty vector gives the memory back, which clear would not promise.
        std::vector<std::uint32_t>().swap(mData->savedPixels[i]);
    }
}

bool TTextureAtlas::Process() { return mData->Process(); }

std::vector<std::shared_ptr<TTexture>> TTextureAtlas::GetPages() const {
    // Takes the publishing mutex and not the build lock, so a caller need not wait for a whole
    // build. The returned vector is a copy that later pages do not change.
    std::lock_guard<std::mutex> guard(mData->published);
    return mData->pages;
}

std::vector<std::shared_ptr<TTexture>> TTextureAtlas::GetProxies() const {
    std::lock_guard<std::mutex> guard(mData->published);
    return mData->proxies;
}

namespace {

// The scripted loader's view of an atlas; holding it keeps the atlas alive.
class TLoaderTextureAtlas : public TLoaderAtlas {
public:
    explicit TLoaderTextureAtlas(std::shared_ptr<TTextureAtlas> atlas) : mAtlas(std::move(atlas)) {}
    void AddImage(const TString& fileName) override { mAtlas->AddImage(fileName); }
    void FinishAdding(bool load) override { mAtlas->FinishAdding(load); }
    float GetLoadingProgress() override { return mAtlas->GetProgress(); }

private:
    std::shared_ptr<TTextureAtlas> mAtlas;
};

}  // namespace

void RegisterAtlasBuilder() {
    // Each call makes a new atlas, and the adapter returned holds the shared pointer to it.
    SetAtlasBuilder([](const TString& atlasName) -> std::shared_ptr<TLoaderAtlas> {
        std::shared_ptr<TTextureAtlas> atlas = TTextureAtlas::Create(atlasName);
        if (!atlas) return nullptr;
        return std::make_shared<TLoaderTextureAtlas>(std::move(atlas));
    });
}

}  // namespace TS50
