/*
 * Vertices are copied into one byte array, with indices beside it for indexed draws, and handed to
 * the renderer implementation when the batch ends. An add first switches the kind, which may
 * flush, then checks the capacity, makes room and appends. A batch is either indexed or unindexed,
 * and changing between the two flushes it. Nothing fits until InitCache has given the array its
 * bytes. Texture coordinates are remapped in the copy, so the caller's vertices stay as they were.
 */
#include "core/render/drawcache.h"

#include <algorithm>
#include <cstring>

#include "core/base/debuglog.h"
#include "core/render/renderer.h"
#include "core/render/rendererimpl.h"
#include "core/render/texture.h"
#include "core/render/texturetracker.h"

namespace TS50 {

TDrawCache::TDrawCache(TRendererData* rendererData, TRendererImpl* impl) : mImpl(impl) {
    (void)rendererData;  // kept by the facade, not needed here
}

TDrawCache::~TDrawCache() = default;

void TDrawCache::InitCache() {
    // The product is taken in 64 bits so that it cannot wrap before the cap applies: 10000
    // primitives need 280000 bytes, and from 74899 primitives on the cap decides.
    const std::uint32_t bytes = std::min<std::uint64_t>(std::uint64_t(mImpl->GetMaxPrimitiveCount()) * 28, kMaxBytes);
    // The array only grows. Growing overwrites it with zeros, so no batch may be pending here.
    if (mVertexArray.size() < bytes) {
        mVertexArray.assign(bytes, 0);
        // The capacity follows at once, so a cache made before the first kind change is usable.
        if (mStride) mVertexCapacity = std::min<std::uint32_t>(bytes / mStride, kMaxVertices);
    }
    if (mIndexArray.empty()) {
        mIndexArray.assign(kMaxIndices, 0);
        mIndexCount = 0;
    }
}

void TDrawCache::SetKind(std::int32_t kind) {
    if (kind == mKind) return;
    // The pending vertices must go out under the old kind, because Flush chooses their layout by
    // mKind.
    Flush();
    mKind = kind;
    if (kind >= 0 && kind <= 3) {
        mStride = TVertexSet::Stride(kind);
        // The cap keeps batch positions within 16-bit indices: a full array at a stride of 32
        // would hold 65536 vertices and is limited to 65535.
        mVertexCapacity =
            std::min<std::uint32_t>(static_cast<std::uint32_t>(mVertexArray.size()) / mStride, kMaxVertices);
    }
}

void TDrawCache::Flush() {
    // The texture's rectangle is looked up again after a flush, which every frame ends with, so a texture that
    // changes it between frames is followed, and none is held past the batch.
    mRectTexture.reset();
    mHasRect = false;
    if (!mDirty) return;
    // Cleared before drawing, so a Flush reached from within the draw would return at once.
    mDirty = false;
    TTextureTracker::Instance()->Touch(mImpl->GetTexture());
    const auto count = static_cast<std::int32_t>(mVertexCount);
    TVertexSet typed;
    switch (mKind) {
        case 1:
            typed.InitKind1(mVertexArray.data(), count);
            break;
        case 2:
            typed.InitKind2(mVertexArray.data(), count);
            break;
        case 3:
            typed.InitKind3(mVertexArray.data(), count);
            break;
        default:
            typed.InitKind0(mVertexArray.data(), count);
            break;
    }
    if (mIndexed) {
        mImpl->DrawIndexedVertices(kPrimTriangleList, typed, mIndexArray.data(),
                                   static_cast<std::int32_t>(mIndexCount));
        // mIndexed stays set, so the next indexed set starts a batch without switching modes
        // again.
        mIndexCount = 0;
    } else {
        mImpl->DrawVertices(kPrimTriangleList, typed);
    }
    mUsedBytes = 0;
    mVertexCount = 0;
}

const float* TDrawCache::SourceRect() {
    const std::shared_ptr<TTexture>& texture = mImpl->GetTexture();
    // After a flush the remembered texture is null and mHasRect is false, so drawing without a
    // texture yields null and looks nothing up.
    if (texture != mRectTexture) {
        mRectTexture = texture;
        bool rotated = false;
        mHasRect = texture && texture->GetSourceRect(mRect, &rotated);
    }
    return mHasRect ? mRect : nullptr;
}

void TDrawCache::RemapUv(const TVertexSet& set, std::uint8_t* at) {
    const float* rect = SourceRect();
    if (!rect) return;
    std::uint32_t offset;
    // The offset is where u and v lie within a vertex of that kind, in bytes.
    switch (set.GetKind()) {
        case 0:
            offset = 24;
            break;
        case 1:
        case 2:
            offset = 16;
            break;
        case 3:
            offset = 20;
            break;
        default:
            return;
    }
    const std::uint32_t stride = TVertexSet::Stride(set.GetKind());
    for (std::int32_t i = 0; i < set.GetCount(); ++i) {
        float uv[2];
        // Going through memcpy avoids reading floats from a byte position that may not be aligned
        // for them.
        std::memcpy(uv, at + i * stride + offset, sizeof uv);
        // With offset (0.25, 0.5) and scale (0.5, 0.25), the coordinates (0.5, 1) become (0.5,
        // 0.75).
        uv[0] = rect[2] * uv[0] + rect[0];
        uv[1] = rect[3] * uv[1] + rect[1];
        std::memcpy(at + i * stride + offset, uv, sizeof uv);
    }
}

// Empty and negative counts are turned away here without a log entry, before FitsCount casts to
// unsigned.
bool TDrawCache::Fits(const TVertexSet& set) { return set.GetCount() > 0 && FitsCount(set.GetCount()); }

bool TDrawCache::FitsCount(std::int32_t count) {
    if (static_cast<std::uint32_t>(count) <= mVertexCapacity) return true;
    if (!mOversizeLogged) {
        mOversizeLogged = true;
        DebugOut(TString::Format("Draw cache: a set of %d vertices exceeds the capacity of %d and is not drawn", count,
                                 static_cast<std::int32_t>(mVertexCapacity)));
    }
    return false;
}

void TDrawCache::DrawNow(int type, const TVertexSet& set, const std::uint16_t* indices, std::int32_t count) {
    // Earlier draws must reach the device first to keep the drawing order, and the array must be
    // free because it serves as scratch space below. The caller has set the kind and checked that
    // the set fits.
    Flush();
    TTextureTracker::Instance()->Touch(mImpl->GetTexture());
    const std::uint32_t bytes = static_cast<std::uint32_t>(set.GetCount()) * mStride;
    std::memcpy(mVertexArray.data(), set.GetData(), bytes);
    RemapUv(set, mVertexArray.data());
    TVertexSet copy = TVertexSet::CopyWithData(set, mVertexArray.data());
    if (indices)
        mImpl->DrawIndexedVertices(type, copy, indices, count);
    else
        mImpl->DrawVertices(type, copy);
}

void TDrawCache::AddVertices(int type, const TVertexSet& set) {
    // The capacity depends on the stride, so the kind is switched before the size is checked.
    SetKind(set.GetKind());
    if (!Fits(set)) return;
    const auto count = static_cast<std::uint32_t>(set.GetCount());
    if (type == kPrimTriangleList) {
        MakeUnindexedRoom(count);
        Append(set, count);
    } else if (type == kPrimTriangleFan && count == 4 && set.GetKind() == 2) {
        // A quad joins the batch as two triangles.
        if (!FitsCount(6)) return;
        // Six vertices are reserved although the set has four, because two corners are written
        // twice.
        MakeUnindexedRoom(6);
        AppendQuad(static_cast<const TVertexColored*>(set.GetData()));
    } else {
        DrawNow(type, set, nullptr, 0);
    }
}

void TDrawCache::MakeUnindexedRoom(std::uint32_t count) {
    if (mIndexed) {
        Flush();
        mIndexed = false;
    }
    // With 65532 vertices batched and a capacity of 65535, a quad would reach 65538, so the batch
    // goes out and the quad starts the next one.
    if (mVertexCount + count > mVertexCapacity) Flush();
}

void TDrawCache::AppendQuad(const TVertexColored* quad) {
    TVertexColored corners[4];
    std::memcpy(corners, quad, sizeof corners);
    // The four corners are remapped once in the local copy, before two of them are duplicated.
    if (const float* rect = SourceRect()) {
        for (TVertexColored& corner : corners) {
            corner.u = rect[2] * corner.u + rect[0];
            corner.v = rect[3] * corner.v + rect[1];
        }
    }
    // Two triangles, 0 1 2 and 0 2 3, written straight into the batch.
    std::uint8_t* at = mVertexArray.data() + mUsedBytes;
    for (int index : {0, 1, 2, 0, 2, 3}) {
        std::memcpy(at, &corners[index], sizeof(TVertexColored));
        at += sizeof(TVertexColored);
    }
    // The vertex size used here must equal the stride of kind 2, since Flush hands the bytes over
    // as that kind.
    mUsedBytes += 6 * sizeof(TVertexColored);
    mVertexCount += 6;
    mDirty = true;
}

void TDrawCache::Append(const TVertexSet& set, std::uint32_t count) {
    std::uint8_t* at = mVertexArray.data() + mUsedBytes;
    std::memcpy(at, set.GetData(), count * mStride);
    RemapUv(set, at);
    mUsedBytes += count * mStride;
    mVertexCount += count;
    mDirty = true;
}

void TDrawCache::AddIndexedVertices(int type, const TVertexSet& set, const std::uint16_t* indices, std::int32_t m) {
    SetKind(set.GetKind());
    if (!Fits(set) || m <= 0 || !indices) return;
    const auto count = static_cast<std::uint32_t>(set.GetCount());
    // Such a set is drawn alone with its own indices, which need no shift because its vertices
    // start at the front of the array.
    if (type != kPrimTriangleList || static_cast<std::uint32_t>(m) > mIndexArray.size()) {
        DrawNow(type, set, indices, m);
        return;
    }
    if (!mIndexed) {
        Flush();
        mIndexed = true;
    }
    if (mVertexCount + count > mVertexCapacity || mIndexCount + m > mIndexArray.size()) Flush();
    // Indices count from the start of their own set and are shifted past the vertices already
    // batched: after 8 vertices, 0 1 2 becomes 8 9 10. This must precede Append, which raises
    // mVertexCount.
    for (std::int32_t i = 0; i < m; ++i)
        mIndexArray[mIndexCount + i] = static_cast<std::uint16_t>(indices[i] + mVertexCount);
    mIndexCount += m;
    Append(set, count);
}

}  // namespace TS50
