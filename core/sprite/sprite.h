#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/rect.h"
#include "core/base/rtti.h"
#include "core/render/drawspec.h"
#include "core/render/texture.h"

namespace TS50 {

// A node of the 2D scene graph: a textured quad with its own draw parameters, a visibility switch and children
// kept sorted by their order. Children with a negative order are drawn behind their parent, the others in front.
// Always held by shared pointers (Create); a child's parent pointer is cleared when it is removed or the parent
// dies. Main thread only.
//
// Draw, GetBounds and HitTest take the parent's draw spec (for a root, its placement on the target) and a level
// count: 0 is this sprite alone, each child gets one less, and a negative count takes the whole subtree.
class TSprite : public std::enable_shared_from_this<TSprite> {
    TS_DECLARE_ROOT_CLASS(TSprite)
public:
    static std::shared_ptr<TSprite> Create(std::int32_t order, const std::shared_ptr<TTexture>& texture = nullptr);
    explicit TSprite(std::int32_t order);
    virtual ~TSprite();
    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;

    virtual void Draw(const TDrawSpec& parentSpec, std::int32_t levels);
    virtual bool RemoveChild(const std::shared_ptr<TSprite>& child);
    // The screen rectangle covered; {10000000, 10000000, -10000000, -10000000} when nothing is. Ignores visibility.
    virtual TRect GetBounds(const TDrawSpec& parentSpec, std::int32_t levels);
    // Whether a visible pixel of the subtree with alpha at least the threshold lies under the point. A negative
    // threshold tests the bounds only. The alpha is read from the pictures' pixels in memory.
    virtual bool HitTest(std::int32_t x, std::int32_t y, const TDrawSpec& parentSpec, std::int32_t alphaThreshold,
                         std::int32_t levels);
    virtual void SetTexture(const std::shared_ptr<TTexture>& texture) { mTexture = texture; }
    virtual void SortChildren();
    virtual void Render(const TDrawSpec& spec);

    // Moves the child here from any other parent. False, changing nothing, for the sprite itself or one of its
    // ancestors (it would become its own descendant).
    bool AddChild(const std::shared_ptr<TSprite>& child, bool doNotSort = false);
    void SetVisible(bool visible) { mVisible = visible; }
    bool IsVisible() const { return mVisible; }
    const std::shared_ptr<TTexture>& GetTexture() const { return mTexture; }
    std::int32_t GetOrder() const { return mOrder; }
    TSprite* GetParent() const { return mParent; }
    const std::vector<std::shared_ptr<TSprite>>& GetChildren() const { return mChildren; }

    // What the owner places the sprite with: position, scale, rotation, alpha, tint and flags.
    TDrawSpec spec;

    // Live sprites, also published as the setting "current_sprite_count".
    static std::int32_t GetLiveCount();

protected:
    // The alpha (0..255) of the sprite's own picture under the point, -1 when the point misses it.
    virtual std::int32_t TextureAlphaAt(float x, float y, const TDrawSpec& spec);
    static std::int32_t PictureAlphaAt(const std::shared_ptr<TTexture>& texture, float x, float y,
                                       const TDrawSpec& spec);
    // Whether a visible pixel of this sprite or its children reaches the threshold, front to back.
    bool PixelHit(float x, float y, const TDrawSpec& parentSpec, std::int32_t threshold, std::int32_t levels);

private:
    TSprite* mParent = nullptr;
    bool mVisible = true;
    const std::int32_t mOrder;
    std::shared_ptr<TTexture> mTexture;
    std::vector<std::shared_ptr<TSprite>> mChildren;
};

}  // namespace TS50
