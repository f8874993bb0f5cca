/*
 * Estimates per-frame texture uploads by simulating a video memory of limited size. BeginFrame
 * sets the budget and zeroes the frame's count, then each Touch either refreshes a listed texture
 * or charges a new one. The list holds the order of use, and the index maps each texture to its
 * list node, so both must change together.
 */
#include "core/render/texturetracker.h"

#include "core/base/settings.h"
#include "core/render/surfacetexture.h"

namespace TS50 {

TTextureTracker* TTextureTracker::Instance() {
    static TTextureTracker instance;
    return &instance;
}

void TTextureTracker::BeginFrame() {
    const std::int32_t budget = GetSetting("virtualvram").ToInt();
    if (budget != mBudget) {
        mBudget = budget;
        Reset();
    }
    mFrameBytes = 0;
}

std::shared_ptr<TSurfaceTexture> TTextureTracker::ResolveSurfaceTexture(const std::shared_ptr<TTexture>& texture) {
    // Without the qualifier the name would find this member and recurse.
    return TS50::ResolveSurfaceTexture(texture);
}

std::int32_t TTextureTracker::TextureBytes(const std::shared_ptr<TSurfaceTexture>& texture) {
    if (!texture) return 0;
    const TTextureData* data = texture->GetData();
    return static_cast<std::int32_t>(data->storageWidth * data->storageHeight * 4);
}

void TTextureTracker::Touch(const std::shared_ptr<TTexture>& texture) {
    if (!texture) return;
    const std::shared_ptr<TSurfaceTexture> t = ResolveSurfaceTexture(texture);
    if (!t) return;
    // Ordered by owner, so an entry whose texture has expired can still be found and erased.
    const std::weak_ptr<TSurfaceTexture> key = t;
    const auto found = mIndex.find(key);
    if (found != mIndex.end()) {
        if (std::next(found->second) != mLru.end()) {
            // Splicing keeps iterators valid, so the index needs no update.
            mLru.splice(mLru.end(), mLru, found->second);
            // A texture re-created at another size keeps the sum true.
            const std::int32_t size = TextureBytes(t);
            mUsedBytes += size - found->second->bytes;
            found->second->bytes = size;
        }
        return;
    }
    const std::int32_t size = TextureBytes(t);
    mLru.push_back({key, size});
    mIndex[key] = std::prev(mLru.end());
    mUsedBytes += size;
    mFrameBytes += size;
    // With budget 100 and entries 50 and 30, adding 40 makes 120; dropping the 50 leaves 70. A
    // texture larger than the budget drops itself too, so its next draw is charged again.
    while (mUsedBytes > mBudget && !mLru.empty()) {
        mUsedBytes -= mLru.front().bytes;
        // Must precede pop_front, which destroys the key read here.
        mIndex.erase(mLru.front().texture);
        mLru.pop_front();
    }
}

void TTextureTracker::Reset() {
    mUsedBytes = 0;
    mLru.clear();
    mIndex.clear();
}

}  // namespace TS50
