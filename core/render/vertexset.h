#pragma once

#include <cstdint>

#include "core/base/color.h"
#include "core/base/mat.h"
#include "core/base/vec.h"

namespace TS50 {

// Vertex layouts the renderer draws, by TVertexSet kind.
struct TVertex3d {  // kind 0: lit 3D meshes
    TVec3 position;
    TVec3 normal;
    TVec2 uv;
};
struct TVertexColored {  // kinds 1 and 2: coloured meshes, 2D quads and sprites
    float x, y, z;
    std::uint32_t color;  // 0xAARRGGBB
    float u, v;
};
struct TVertexScreen {  // kind 3: pre-transformed vertices in target pixels
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(TVertex3d) == 32 && sizeof(TVertexColored) == 24 && sizeof(TVertexScreen) == 28,
              "vertex layouts are fixed");

// Describes vertices handed to the renderer: their layout (kind 0..3), where they are (not owned) and how many.
// Not copyable; CopyWithData makes a second descriptor of the same kind and count over other data.
class TVertexSet {
public:
    TVertexSet() = default;
    TVertexSet(TVertexSet&&) = default;
    TVertexSet& operator=(TVertexSet&&) = default;
    TVertexSet(const TVertexSet&) = delete;
    TVertexSet& operator=(const TVertexSet&) = delete;

    void InitKind0(const void* data, std::int32_t count) { Init(0, data, count); }
    void InitKind1(const void* data, std::int32_t count) { Init(1, data, count); }
    void InitKind2(const void* data, std::int32_t count) { Init(2, data, count); }
    void InitKind3(const void* data, std::int32_t count) { Init(3, data, count); }
    static TVertexSet CopyWithData(const TVertexSet& other, const void* data);

    std::int32_t GetKind() const { return mKind; }
    const void* GetData() const { return mData; }
    std::int32_t GetCount() const { return mCount; }
    void SetCount(std::int32_t count) { mCount = count; }

    // Bytes per vertex of a kind: 32 for kind 0 and any unknown kind, 24 for kinds 1 and 2, 28 for kind 3.
    static std::uint32_t Stride(std::int32_t kind);

private:
    void Init(std::int32_t kind, const void* data, std::int32_t count) {
        mKind = kind;
        mData = data;
        mCount = count;
    }

    std::int32_t mKind = 0;
    const void* mData = nullptr;
    std::int32_t mCount = 0;
};

// Both write four kind-2 vertices forming a triangle fan 0, 1, 2, 3 at z 0.1, with the texture coordinates
// (min u, min v), (max u, min v), (max u, max v), (min u, max v). Alpha and tint are clamped to 0..1 before they
// are packed. uv[0] is the minimum corner, uv[1] the maximum.
void MakeQuadVertices(TVertexColored* out, const TVec2 corners[4], const TVec2 uv[2], float alpha, const TColor& tint);
// Transforms the caller's corners in place by the transform, then adds the offset.
void MakeTransformedQuadVertices(const TVec2& offset, TVertexColored* out, TVec2 corners[4], const TVec2 uv[2],
                                 const TMat3& transform, float alpha, const TColor& tint);

}  // namespace TS50
