#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/render/vertexset.h"

namespace TS50 {

class TRendererData;
class TRendererImpl;
class TTexture;

// Collects consecutive draws that share a vertex kind, a texture and the render settings into one triangle list
// sent in one device call. 2D quads (four-vertex fans of kind 2) join the batch as two triangles; draws that
// cannot be batched go out at once. The facade flushes it before anything the batched vertices depend on
// changes. Texture coordinates are remapped into the pending texture's page.
class TDrawCache {
public:
    static constexpr std::uint32_t kMaxVertices = 65535;
    static constexpr std::uint32_t kMaxIndices = 65535;
    static constexpr std::uint32_t kMaxBytes = 2097152;

    TDrawCache(TRendererData* rendererData, TRendererImpl* impl);
    virtual ~TDrawCache();
    TDrawCache(const TDrawCache&) = delete;
    TDrawCache& operator=(const TDrawCache&) = delete;

    // Sizes the vertex array for the current device (28 bytes per primitive, capped at 2 MiB) and makes the
    // index array once. Outside drawing only.
    void InitCache();
    void AddVertices(int type, const TVertexSet& set);
    void AddIndexedVertices(int type, const TVertexSet& set, const std::uint16_t* indices, std::int32_t count);
    void Flush();

    std::uint32_t GetVertexCapacity() const { return mVertexCapacity; }
    std::uint32_t GetBatchedVertexCount() const { return mVertexCount; }

private:
    void SetKind(std::int32_t kind);
    // The pending texture's rectangle of its page (u, v offset, then u, v scale), or null when it draws whole;
    // looked up once per texture of a batch, not per draw.
    const float* SourceRect();
    void RemapUv(const TVertexSet& set, std::uint8_t* at);
    bool Fits(const TVertexSet& set);
    // Whether a batch can hold that many vertices at all; logs the first refusal.
    bool FitsCount(std::int32_t count);
    // Ends an indexed batch and flushes when count more vertices would not fit, so that they can be appended.
    void MakeUnindexedRoom(std::uint32_t count);
    // Copies the set's vertices to the end of the batch; the caller has made room.
    void Append(const TVertexSet& set, std::uint32_t count);
    // Writes a 2D quad (a fan of four kind-2 vertices) at the end of the batch as two triangles; the caller has
    // made room for six vertices.
    void AppendQuad(const TVertexColored* quad);
    void DrawNow(int type, const TVertexSet& set, const std::uint16_t* indices, std::int32_t count);

    TRendererImpl* mImpl;
    std::vector<std::uint8_t> mVertexArray;
    std::uint32_t mStride = 0;
    std::uint32_t mVertexCapacity = 0;
    std::uint32_t mUsedBytes = 0;
    bool mDirty = false;
    std::uint32_t mVertexCount = 0;
    std::vector<std::uint16_t> mIndexArray;
    std::uint32_t mIndexCount = 0;
    bool mIndexed = false;
    std::int32_t mKind = 4;  // no vertex set has it, so the first set switches
    bool mOversizeLogged = false;
    std::shared_ptr<TTexture> mRectTexture;  // the texture mRect was read from
    bool mHasRect = false;
    float mRect[4] = {};
};

}  // namespace TS50
