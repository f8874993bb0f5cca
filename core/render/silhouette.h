#pragma once

#include <cstddef>
#include <cstdint>

#include "core/base/color.h"
#include "core/base/mat.h"
#include "core/render/vertexset.h"

namespace TS50 {

// The outline of a lit mesh as seen from one camera, as screen-space ribbons of a fixed pixel width. The outline
// runs where the cosine between a vertex normal and the line of sight from the eye changes sign: every triangle
// whose vertices disagree in sign gives one segment between the zero crossings on its edges, and every segment
// becomes two triangles (six kind-2 vertices) of the given width and colour.
//
// Ribbon vertices are in pixels of the viewport, origin top left, y down, z the projected depth 0..1: draw them
// as a triangle list under identity world and view and an orthographic projection over the viewport (left 0,
// right width, bottom height, top 0, near 0, far 1). Segments are cut at the camera's near plane, so a mesh that
// reaches behind the eye gives no ribbon thrown across the screen.
//
// A silhouette lives for one draw. Its scratch storage (a cosine per vertex and the ribbon vertices) is shared by
// every silhouette and kept for reuse, so the class belongs to the drawing thread alone.
class TSilhouette {
public:
    // What the mesh is seen through: its transforms and the viewport's size in pixels.
    struct TCamera {
        TMat4 world, view, projection;
        float viewportWidth = 0.0f, viewportHeight = 0.0f;

        // The renderer's current transforms and viewport.
        static TCamera Current();
    };

    // Takes the camera as it is now; lineWidth is in pixels.
    TSilhouette(float lineWidth, const TColor& color, const TCamera& camera);
    virtual ~TSilhouette() = default;

    // The ribbons of one mesh: vertexCount 32-byte vertices and, when indices is not null, indexCount 16-bit
    // indices, three per triangle; without indices consecutive vertices form the triangles. A trailing partial
    // triangle is ignored. vertexOut receives the number of ribbon vertices (six per segment); the result points
    // at them and stays valid until the next Build. Null with vertexOut 0 for no vertices, and for an index past
    // the vertices (with a log line: the mesh is not read).
    const TVertexColored* Build(const TVertex3d* vertices, std::uint32_t vertexCount, const std::uint16_t* indices,
                                std::uint32_t indexCount, std::uint32_t& vertexOut);

    // Frees the shared scratch storage; the next Build starts it afresh.
    static void ReleaseBuffers();
    // Vertices the shared ribbon storage holds now (0 before first use).
    static std::size_t RibbonCapacity();

private:
    // Writes the six ribbon vertices of the segment from a to b (model space) at position at of the ribbon
    // storage. False when nothing of the segment lies beyond the camera's near plane.
    bool AddSegment(const TVec3& a, const TVec3& b, std::size_t at) const;

    float mLineWidth;
    TMat4 mTransform;  // world x view x projection
    TColor32 mColor;
    TVec3 mEye;  // the camera's position in model space
    float mViewportWidth, mViewportHeight;
};

}  // namespace TS50
