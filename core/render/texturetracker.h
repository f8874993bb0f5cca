#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>

namespace TS50 {

class TTexture;
class TSurfaceTexture;

// Counts how many texture bytes a frame would move into video memory if video memory held only the budget (the
// setting "virtualvram", in bytes): a least-recently-used list of the textures drawn with, charging a texture's
// storage size whenever it is drawn while not in the list. Only counts; never evicts or reloads anything, and
// keeps no texture alive. Main thread only.
class TTextureTracker {
public:
    static TTextureTracker* Instance();

    virtual ~TTextureTracker() = default;
    // Start of a frame: reads the budget (a change empties the list) and zeroes the frame's count.
    virtual void BeginFrame();
    // A draw with the texture; proxies charge their page.
    virtual void Touch(const std::shared_ptr<TTexture>& texture);
    virtual std::int32_t GetFrameBytes() const { return mFrameBytes; }
    // Empties the list; the budget and the frame's count stay.
    virtual void Reset();

    // The surface texture behind a texture (itself, or a proxy's page), or empty.
    static std::shared_ptr<TSurfaceTexture> ResolveSurfaceTexture(const std::shared_ptr<TTexture>& texture);
    // Storage width x height x 4 for a surface texture, else 0.
    static std::int32_t TextureBytes(const std::shared_ptr<TSurfaceTexture>& texture);

private:
    struct Entry {
        std::weak_ptr<TSurfaceTexture> texture;
        std::int32_t bytes;
    };
    using TEntries = std::list<Entry>;

    TEntries mLru;  // front least, back most recently used
    std::map<std::weak_ptr<TSurfaceTexture>, TEntries::iterator, std::owner_less<std::weak_ptr<TSurfaceTexture>>>
        mIndex;
    std::int32_t mUsedBytes = 0;
    std::int32_t mBudget = 0;
    std::int32_t mFrameBytes = 0;
};

}  // namespace TS50
