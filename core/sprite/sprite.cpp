/*
 * Draws, measures and hit-tests a tree of sprites by walking down from one node, combining each
 * sprite's own spec with the one its parent passes. HitTest rejects points outside the box from
 * GetBounds, then PixelHit walks the tree in the reverse of Draw's order and reads the alpha under
 * the point through PictureAlphaAt. Parents hold children by shared pointer while the pointer back
 * is raw, so AddChild, RemoveChild and the destructor have to keep the two in step. Construction
 * and destruction maintain one live count for all sprites.
 */
#include "core/sprite/sprite.h"

#include <algorithm>
#include <cmath>

#include "core/base/settings.h"
#include "core/render/renderer.h"
#include "core/render/surfacetexture.h"

namespace TS50 {

namespace {

std::int32_t gLiveSprites = 0;

void PublishCount() { SetSetting("current_sprite_count", TString::Format("%d", gLiveSprites)); }

// Inside out, so HitTest's range checks reject every point: x is either below left or at least
// right.
const TRect kEmptyBounds(10000000, 10000000, -10000000, -10000000);

// The threshold the renderer's 16-bit mode can reach: four bits of alpha.
std::int32_t EffectiveThreshold(std::int32_t threshold) {
    TRenderer* renderer = GetRendererData() ? TRenderer::Instance() : nullptr;
    // Clears the low four bits, so 241 to 255 all become 240, the highest alpha of the form 16 *
    // n. Thresholds up to 240 stay as they are.
    if (renderer && renderer->GetOption("16bitmode").ToInt() != 0 && threshold > 240) threshold &= ~0xf;
    return threshold;
}

// Zero when the vectors are parallel; its sign tells which way b turns from a.
float Cross(const TVec2& a, const TVec2& b) { return a.x * b.y - a.y * b.x; }

}  // namespace

std::shared_ptr<TSprite> TSprite::Create(std::int32_t order, const std::shared_ptr<TTexture>& texture) {
    auto sprite = std::make_shared<TSprite>(order);
    if (texture) sprite->SetTexture(texture);
    return sprite;
}

TSprite::TSprite(std::int32_t order) : spec(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0), mOrder(order) {
    ++gLiveSprites;
    PublishCount();
}

TSprite::~TSprite() {
    // A child can outlive its parent when someone else shares it, and its raw back pointer would
    // then dangle.
    for (const std::shared_ptr<TSprite>& child : mChildren) child->mParent = nullptr;
    mChildren.clear();
    --gLiveSprites;
    PublishCount();
}

std::int32_t TSprite::GetLiveCount() { return gLiveSprites; }

bool TSprite::AddChild(const std::shared_ptr<TSprite>& child, bool doNotSort) {
    // A sprite that is already a child here keeps its place: the list is not sorted again.
    if (!child || child->mParent == this) return true;
    // Runs before anything changes, so a refused child stays with its old parent. A cycle would
    // make the walks through the tree endless.
    for (const TSprite* ancestor = this; ancestor; ancestor = ancestor->mParent)
        if (ancestor == child.get()) return false;
    std::shared_ptr<TSprite> keep = child;  // the old parent may hold the only other reference
    if (child->mParent) child->mParent->RemoveChild(child);
    mChildren.push_back(child);
    // Draw and PixelHit split the list at the first change of sign in the order, so a caller that
    // passes doNotSort has to call SortChildren before the tree is used.
    if (!doNotSort) SortChildren();
    child->mParent = this;
    return true;
}

bool TSprite::RemoveChild(const std::shared_ptr<TSprite>& child) {
    const auto found = std::find(mChildren.begin(), mChildren.end(), child);
    if (found == mChildren.end()) return false;
    child->mParent = nullptr;
    mChildren.erase(found);
    return true;
}

void TSprite::SortChildren() {
    // Stable, so children of equal order keep the sequence they were added in and later ones draw
    // on top.
    std::stable_sort(
        mChildren.begin(), mChildren.end(),
        [](const std::shared_ptr<TSprite>& a, const std::shared_ptr<TSprite>& b) { return a->mOrder < b->mOrder; });
}

void TSprite::Render(const TDrawSpec& drawSpec) {
    if (mTexture) mTexture->Draw(drawSpec);
}

void TSprite::Draw(const TDrawSpec& parentSpec, std::int32_t levels) {
    // Hides the whole subtree, since the children are reached only from here.
    if (!mVisible) return;
    const TDrawSpec combined = TDrawSpec::Combine(spec, parentSpec);
    // A copy, so a child that changes the tree while drawing does not upset the walk.
    const std::vector<std::shared_ptr<TSprite>> children =
        levels != 0 ? mChildren : std::vector<std::shared_ptr<TSprite>>();
    // One iterator serves both loops. With orders -2, -1, 0, 3 the first loop draws -2 and -1,
    // then comes this sprite's own texture, then 0 and 3 on top.
    auto front = children.begin();
    for (; front != children.end() && (*front)->mOrder < 0; ++front) (*front)->Draw(combined, levels - 1);
    Render(combined);
    for (; front != children.end(); ++front) (*front)->Draw(combined, levels - 1);
}

TRect TSprite::GetBounds(const TDrawSpec& parentSpec, std::int32_t levels) {
    const TDrawSpec combined = TDrawSpec::Combine(spec, parentSpec);
    TRect bounds = kEmptyBounds;
    if (mTexture) {
        TVec2 corners[4];
        mTexture->BuildVertices(combined, corners, nullptr);
        float left = corners[0].x, top = corners[0].y, right = corners[0].x, bottom = corners[0].y;
        // Scaling and rotation can put any corner outermost, so all four are compared.
        for (const TVec2& c : corners) {
            left = std::min(left, c.x);
            top = std::min(top, c.y);
            right = std::max(right, c.x);
            bottom = std::max(bottom, c.y);
        }
        bounds = TRect(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                       static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom));
    }
    if (levels != 0)
        for (const std::shared_ptr<TSprite>& child : mChildren)
            bounds.Union(bounds, child->GetBounds(combined, levels - 1));
    return bounds;
}

bool TSprite::HitTest(std::int32_t x, std::int32_t y, const TDrawSpec& parentSpec, std::int32_t alphaThreshold,
                      std::int32_t levels) {
    if (!mVisible) return false;
    // Hidden children count in this box; PixelHit leaves them out later.
    const TRect bounds = GetBounds(parentSpec, levels);
    if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom) return false;
    if (alphaThreshold < 0) return true;
    // The centre of the pixel, as the rasteriser samples it.
    return PixelHit(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, parentSpec,
                    EffectiveThreshold(alphaThreshold), levels);
}

bool TSprite::PixelHit(float x, float y, const TDrawSpec& parentSpec, std::int32_t threshold, std::int32_t levels) {
    if (!mVisible) return false;
    const TDrawSpec combined = TDrawSpec::Combine(spec, parentSpec);
    const std::vector<std::shared_ptr<TSprite>> children =
        levels != 0 ? mChildren : std::vector<std::shared_ptr<TSprite>>();
    // Topmost first: with orders -2, -1, 0, 3 it asks 3 and 0, then this sprite's own picture,
    // then -1 and -2.
    auto front = children.rbegin();
    for (; front != children.rend() && (*front)->mOrder >= 0; ++front)
        if ((*front)->PixelHit(x, y, combined, threshold, levels - 1)) return true;
    const std::int32_t alpha = TextureAlphaAt(x, y, combined);
    // A miss is -1, so even threshold 0 accepts only points on the picture, where it also accepts
    // fully transparent pixels.
    if (alpha >= 0 && alpha >= threshold) return true;
    for (; front != children.rend(); ++front)
        if ((*front)->PixelHit(x, y, combined, threshold, levels - 1)) return true;
    return false;
}

// Virtual, so a subclass can have a different picture tested while PixelHit's walk stays the same.
std::int32_t TSprite::TextureAlphaAt(float x, float y, const TDrawSpec& drawSpec) {
    return PictureAlphaAt(mTexture, x, y, drawSpec);
}

std::int32_t TSprite::PictureAlphaAt(const std::shared_ptr<TTexture>& texture, float x, float y,
                                     const TDrawSpec& drawSpec) {
    if (!texture) return -1;
    // Follow the texture to the picture whose pixels it draws, the way its Draw does.
    TDrawSpec s = drawSpec;
    std::shared_ptr<TTexture> picture = texture;
    // A proxy shows a part of another texture, so its rectangle and rotation go into the copied
    // spec and the target's pixels are read instead.
    if (auto* proxy = CheckedCast<TProxyTexture>(texture.get())) {
        const TRect& r = proxy->GetRect();
        s.flags |= TDrawSpec::kSourceRect;
        s.sourceLeft = r.left;
        s.sourceTop = r.top;
        s.sourceRight = r.right;
        s.sourceBottom = r.bottom;
        if (proxy->IsRotated()) s.flags |= TDrawSpec::kRotatedSource;
        picture = proxy->GetTarget();
    }
    std::shared_ptr<TSurfaceTexture> surface = ResolveSurfaceTexture(picture);
    if (!surface) return -1;
    TVec2 c[4];
    surface->BuildVertices(s, c, nullptr);
    // Corner 0 shows the source's top left, 1 its top right and 3 its bottom left.
    const TVec2 e1(c[1].x - c[0].x, c[1].y - c[0].y), e3(c[3].x - c[0].x, c[3].y - c[0].y);
    const float det = Cross(e1, e3);
    // A quad scaled to nothing has no area to hit, and det is the divisor below.
    if (std::fabs(det) < 1e-6f) return -1;
    const TVec2 p(x - c[0].x, y - c[0].y);
    // Solves p = u * e1 + v * e3. For a quad 100 by 50 at (10, 20) and the point (60.5, 30.5), p
    // is (50.5, 10.5) and det 5000, so u = 2525 / 5000 = 0.505 and v = 1050 / 5000 = 0.21.
    const float u = Cross(p, e3) / det, v = Cross(e1, p) / det;
    if (u < 0.0f || u >= 1.0f || v < 0.0f || v >= 1.0f) return -1;
    float left = 0.0f, top = 0.0f;
    float right = static_cast<float>(surface->GetWidth()), bottom = static_cast<float>(surface->GetHeight());
    if (s.flags & TDrawSpec::kSourceRect) {
        left = static_cast<float>(s.sourceLeft);
        top = static_cast<float>(s.sourceTop);
        right = static_cast<float>(s.sourceRight);
        bottom = static_cast<float>(s.sourceBottom);
    }
    // With a source from 64 to 128, u = 0.505 gives 64 + 32.32, so column 96.
    const auto px = static_cast<std::int32_t>(left + u * (right - left));
    const auto py = static_cast<std::int32_t>(top + v * (bottom - top));
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (!surface->Lock(&pixels, &pitch, 1)) return -1;
    std::int32_t alpha = -1;
    // The source rectangle may reach past the surface. Such a point keeps alpha at -1 and still
    // passes Unlock, which an early return would skip. Alpha is the top byte: 0xC0102030 gives
    // 192.
    if (px >= 0 && py >= 0 && px < static_cast<std::int32_t>(surface->GetWidth()) &&
        py < static_cast<std::int32_t>(surface->GetHeight()))
        alpha = static_cast<std::int32_t>(pixels[static_cast<std::size_t>(py) * pitch + px] >> 24);
    surface->Unlock();
    return alpha;
}

}  // namespace TS50
