/*
 * Lets a rectangle of a larger page texture be used as a texture of its own. Create ties the
 * rectangle to its page and works out its place in texture coordinates; Draw and BuildVertices
 * translate a request on the picture into one on the page. A picture stored turned swaps its axes
 * on the way.
 */
#include <utility>

#include "core/base/debuglog.h"
#include "core/render/surfacetexture.h"
#include "core/render/texture.h"

namespace TS50 {

std::shared_ptr<TTexture> TProxyTexture::Create(const TString& name, const TRect& rectangle,
                                                const std::shared_ptr<TTexture>& source, bool rotated) {
    if (!source) return nullptr;
    std::uint32_t width = 0, height = 0;
    if (auto* surface = CheckedCast<TSurfaceTexture>(source.get())) surface->GetStorageSize(&width, &height);
    // A source that is not a surface texture leaves both sizes at zero and is refused here, which
    // also keeps the divisions below from dividing by zero.
    if (width == 0 || height == 0) {
        DebugOut(TString::Format("TProxyTexture::Create: %s has no page storage to stand in", name));
        return nullptr;
    }
    auto proxy = std::make_shared<TProxyTexture>();
    const std::int32_t mark = name.FindChar('?');
    // The search starts at the question mark, so the word in the path before it does not count.
    proxy->mNoRotate = mark >= 0 && name.Find("norotate", TStringFlags(), mark) >= 0;
    proxy->mSource = source;
    proxy->mRect = rectangle;
    proxy->mU = static_cast<float>(rectangle.left) / static_cast<float>(width);
    proxy->mV = static_cast<float>(rectangle.top) / static_cast<float>(height);
    // Extents, not far corners: a 64 pixel wide rectangle at 64 on a 256 page gives mU 0.25 and
    // mDu 0.25.
    proxy->mDu = static_cast<float>(rectangle.right - rectangle.left) / static_cast<float>(width);
    proxy->mDv = static_cast<float>(rectangle.bottom - rectangle.top) / static_cast<float>(height);
    proxy->mRotated = rotated;
    proxy->mName = name;
    if (TAssetManager* manager = GetAssetManager()) manager->AddAsset(name, proxy, true);
    proxy->SetLoadState(kAssetLoaded);
    return proxy;
}

// Size of the picture as seen upright: a turned one stored 10 wide and 30 high answers 30 here.
std::uint32_t TProxyTexture::GetWidth() const {
    return static_cast<std::uint32_t>(mRotated ? mRect.bottom - mRect.top : mRect.right - mRect.left);
}

std::uint32_t TProxyTexture::GetHeight() const {
    return static_cast<std::uint32_t>(mRotated ? mRect.right - mRect.left : mRect.bottom - mRect.top);
}

void TProxyTexture::Draw(const TDrawSpec& spec) {
    TDrawSpec copy = spec;
    if (copy.flags & TDrawSpec::kSourceRect) {
        // The request is in upright coordinates, the page holds it turned. For a page rectangle
        // starting at (100, 50), a request of (0, 0, 30, 10) becomes (0, 0, 10, 30), then (100,
        // 50, 110, 80).
        if (mRotated) {
            std::swap(copy.sourceLeft, copy.sourceTop);
            std::swap(copy.sourceRight, copy.sourceBottom);
        }
        copy.sourceLeft += mRect.left;
        copy.sourceRight += mRect.left;
        copy.sourceTop += mRect.top;
        copy.sourceBottom += mRect.top;
    } else {
        copy.sourceLeft = mRect.left;
        copy.sourceTop = mRect.top;
        copy.sourceRight = mRect.right;
        copy.sourceBottom = mRect.bottom;
    }
    copy.flags |= TDrawSpec::kSourceRect;
    if (mRotated) copy.flags |= TDrawSpec::kRotatedSource;
    mSource->Draw(copy);
}

void TProxyTexture::BuildVertices(const TDrawSpec& spec, TVec2 corners[4], TVec2* uv) const {
    if (!mRotated) {
        TTexture::BuildVertices(spec, corners, uv);
        return;
    }
    TDrawSpec copy = spec;
    copy.flags |= TDrawSpec::kRotatedSource;
    TTexture::BuildVertices(copy, corners, uv);
}

bool TProxyTexture::GetSourceRect(float uvRect[4], bool* rotated) const {
    uvRect[0] = mU;
    uvRect[1] = mV;
    uvRect[2] = mDu;
    uvRect[3] = mDv;
    *rotated = mRotated;
    return true;
}

}  // namespace TS50
